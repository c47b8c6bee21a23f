#include "app/qt/wayland_window.h"

#include <sys/mman.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include <wayland-client.h>

#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

namespace corvanel::qt {

// One picture of the watch area: a buffer the compositor reads until it
// says it is done with it, and the part of it older than the frame.
struct WaylandFastPath::Picture {
  Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture() {
    if (buffer != nullptr) wl_buffer_destroy(buffer);
    if (memory != nullptr) munmap(memory, bytes);
  }
  wl_buffer* buffer = nullptr;
  void* memory = nullptr;
  size_t bytes = 0;
  render::Size size;
  bool busy = false;  // attached, and not yet released
  render::Rect stale;
};

namespace {

// What the pictures need from the compositor, bound on a queue of our own.
struct Globals {
  wl_shm* shm = nullptr;
  wl_subcompositor* subcompositor = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  const std::string_view kind(interface);
  if (kind == wl_shm_interface.name && globals->shm == nullptr)
    globals->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  if (kind == wl_subcompositor_interface.name && globals->subcompositor == nullptr)
    globals->subcompositor =
        static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void OnRelease(void* data, wl_buffer*) { *static_cast<bool*>(data) = false; }

constexpr wl_buffer_listener kBufferListener{OnRelease};

// The words of a picture: XRGB8888, the layout of a 32-bit QImage.
constexpr int32_t kBytesPerPixel = 4;

// xdg_toplevel.set_max_size, the eighth request of the stable xdg-shell;
// the toolkit holds the protocol's code.
constexpr uint32_t kSetMaxSize = 7;

// The toolkit's Wayland objects; null off Wayland.
QPlatformNativeInterface* WaylandNative() {
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return nullptr;
  return QGuiApplication::platformNativeInterface();
}

}  // namespace

void WaylandSizeLimit::Ask(QWidget& window, const QSize& largest) {
  QPlatformNativeInterface* native = WaylandNative();
  QWindow* handle = window.windowHandle();
  if (handle == nullptr || native == nullptr) return;
  auto* toplevel = static_cast<wl_proxy*>(native->nativeResourceForWindow("xdg_toplevel", handle));
  if (toplevel == nullptr) return;
  const QMargins frame = handle->frameMargins();
  const int width = largest.width() + frame.left() + frame.right();
  const int height = largest.height() + frame.top() + frame.bottom();
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  wl_proxy_marshal_flags(toplevel, kSetMaxSize, nullptr, wl_proxy_get_version(toplevel), 0, width, height);
}

std::unique_ptr<WaylandFastPath> WaylandFastPath::For(QWidget& window) {
  QPlatformNativeInterface* native = WaylandNative();
  QWindow* handle = window.windowHandle();
  if (native == nullptr || handle == nullptr) return nullptr;
  auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
  auto* compositor = static_cast<wl_compositor*>(native->nativeResourceForIntegration("compositor"));
  auto* parent = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", handle));
  if (display == nullptr || compositor == nullptr || parent == nullptr) return nullptr;

  wl_event_queue* queue = wl_display_create_queue(display);
  auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
  wl_registry* registry = wl_display_get_registry(wrapped);
  wl_proxy_wrapper_destroy(wrapped);
  Globals globals;
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip_queue(display, queue);
  wl_registry_destroy(registry);
  if (globals.shm == nullptr || globals.subcompositor == nullptr) {
    if (globals.shm != nullptr) wl_shm_destroy(globals.shm);
    if (globals.subcompositor != nullptr) wl_subcompositor_destroy(globals.subcompositor);
    wl_event_queue_destroy(queue);
    return nullptr;
  }
  return std::unique_ptr<WaylandFastPath>(
      new WaylandFastPath(display, queue, compositor, globals.shm, globals.subcompositor, parent));
}

WaylandFastPath::WaylandFastPath(wl_display* display, wl_event_queue* queue, wl_compositor* compositor, wl_shm* shm,
                                 wl_subcompositor* subcompositor, wl_surface* parent)
    : display_(display), queue_(queue), compositor_(compositor), shm_(shm), subcompositor_(subcompositor),
      parent_(parent) {
  surface_ = wl_compositor_create_surface(compositor);
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface_), queue_);
  subsurface_ = wl_subcompositor_get_subsurface(subcompositor_, surface_, parent_);
  // Its ticks show at once, not with the window's next commit.
  wl_subsurface_set_desync(subsurface_);
  // Clicks and the pointer go through to the window, where Label1 takes them.
  wl_region* none = wl_compositor_create_region(compositor);
  wl_surface_set_input_region(surface_, none);
  wl_region_destroy(none);
}

WaylandFastPath::~WaylandFastPath() {
  pictures_.clear();
  wl_subsurface_destroy(subsurface_);
  wl_surface_destroy(surface_);
  wl_subcompositor_destroy(subcompositor_);
  wl_shm_destroy(shm_);
  wl_display_flush(display_);
  wl_event_queue_destroy(queue_);
}

void WaylandFastPath::Place(const QPoint& topLeft) {
  wl_subsurface_set_position(subsurface_, topLeft.x(), topLeft.y());
  placeDue_ = true;
}

WaylandFastPath::Picture* WaylandFastPath::FreePicture(render::Size size) {
  // Releases the toolkit's reader has queued since the last tick.
  wl_display_dispatch_queue_pending(display_, queue_);
  Picture* free = nullptr;
  for (auto& picture : pictures_)
    if (!picture->busy && picture->size == size) free = picture.get();
  if (free != nullptr) return free;
  // Two take turns; a third or fourth only while the compositor holds them.
  constexpr size_t kMostPictures = 4;
  if (pictures_.size() >= kMostPictures) return nullptr;

  auto picture = std::make_unique<Picture>();
  const int32_t stride = size.width * kBytesPerPixel;
  picture->bytes = static_cast<size_t>(stride) * static_cast<size_t>(size.height);
  const int fd = memfd_create("corvanel-watch", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(picture->bytes)) != 0) {
    close(fd);
    return nullptr;
  }
  void* memory = mmap(nullptr, picture->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  picture->memory = memory;
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(picture->bytes));
  close(fd);
  picture->buffer = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  wl_buffer_add_listener(picture->buffer, &kBufferListener, &picture->busy);
  picture->size = size;
  picture->stale = {0, 0, size.width, size.height};
  pictures_.push_back(std::move(picture));
  return pictures_.back().get();
}

bool WaylandFastPath::Fits(render::Size size, int scale) {
  return size.width > 0 && size.height > 0 && size.width % scale == 0 && size.height % scale == 0;
}

void WaylandFastPath::Missed(render::Rect damaged) {
  for (auto& picture : pictures_) picture->stale = render::Union(picture->stale, damaged);
  unsent_ = render::Union(unsent_, damaged);
}

bool WaylandFastPath::Hide() {
  if (shown_ == nullptr) return false;
  wl_surface_attach(surface_, nullptr, 0, 0);
  wl_surface_commit(surface_);
  wl_display_flush(display_);
  // Shown again, it starts afresh: no picture knows what it missed meanwhile.
  pictures_.clear();
  shown_ = nullptr;
  unsent_ = {};
  firstCommits_ = kFirstCommits;
  return true;
}

void WaylandFastPath::Present(const render::Frame& frame, render::Rect damaged, render::Rect label, int scale,
                              const std::function<void(render::Surface&, render::Rect)>& layLabel) {
  const render::Size size = frame.GetSize();
  Missed(damaged);
  if (unsent_.Empty() && shown_ != nullptr && shown_->size == size) return;
  // With no picture free the compositor holds them all, and shows none of
  // this tick's frames; the next one that finds a picture carries it.
  Picture* picture = FreePicture(size);
  if (picture == nullptr) return;

  // Label1's text goes over a frame drawn afresh under all of it, never
  // over its own pixels, whose edges it would thicken.
  if (!render::Intersect(picture->stale, label).Empty()) picture->stale = render::Union(picture->stale, label);
  render::Rect sent = unsent_;
  if (!render::Intersect(sent, label).Empty()) sent = render::Union(sent, label);
  render::Surface bmpWork = render::Surface::Over(static_cast<render::Pixel*>(picture->memory), size.width,
                                                  size.height, size.width);
  const render::Rect drawn = frame.Draw(picture->stale, bmpWork);
  picture->stale = {};
  const render::Rect under = render::Intersect(drawn, label);
  if (!under.Empty()) layLabel(bmpWork, under);

  // A picture of a new size is new to the compositor in all of it. So are the
  // first two: a compositor may make the subsurface's view only in the repaint
  // after its first picture, and draw it then only where next damaged.
  const bool resized = shown_ == nullptr || shown_->size != size;
  if (scale != scale_ || resized) {
    scale_ = scale;
    wl_surface_set_buffer_scale(surface_, scale);
    // Opaque all over: the compositor draws nothing of the window under it.
    wl_region* opaque = wl_compositor_create_region(compositor_);
    wl_region_add(opaque, 0, 0, size.width / scale, size.height / scale);
    wl_surface_set_opaque_region(surface_, opaque);
    wl_region_destroy(opaque);
  }
  if (resized || firstCommits_ > 0) sent = {0, 0, size.width, size.height};
  if (firstCommits_ > 0) --firstCommits_;
  wl_surface_attach(surface_, picture->buffer, 0, 0);
  wl_surface_damage_buffer(surface_, sent.left, sent.top, sent.Width(), sent.Height());
  wl_surface_commit(surface_);
  // The place is the window's state, applied by its commit; and a compositor
  // shows a new subsurface only once the window is committed after it has a picture.
  if (placeDue_) {
    placeDue_ = false;
    wl_surface_commit(parent_);
  }
  wl_display_flush(display_);
  picture->busy = true;
  shown_ = picture;
  unsent_ = {};
  if (resized) std::erase_if(pictures_, [&](const auto& p) { return p->size != size; });
}

}  // namespace corvanel::qt
