#include "app/qt/wayland_transport.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <utility>

#include <wayland-client.h>

#include <QMargins>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include "app/qt/wayland_registry.h"
#include "app/qt/wayland_session.h"

namespace corvanel::qt {

void WaylandTransport::Picture::Drop() {
  if (buffer != nullptr) wl_buffer_destroy(buffer);
  if (memory != nullptr) munmap(memory, bytes);
  buffer = nullptr;
  memory = nullptr;
  bytes = 0;
  size = {};
  busy = false;
  stale = {};
}

namespace {

void OnRelease(void* data, wl_buffer*) { *static_cast<bool*>(data) = false; }

constexpr wl_buffer_listener kBufferListener{OnRelease};

// The words of a picture: XRGB8888, the layout of a 32-bit QImage.
constexpr int32_t kBytesPerPixel = 4;

// Whether a frame of `size` device pixels is whole logical pixels at `scale`.
bool Fits(render::Size size, int scale) {
  return size.width > 0 && size.height > 0 && size.width % scale == 0 && size.height % scale == 0;
}

}  // namespace

std::unique_ptr<WaylandTransport> WaylandTransport::For(QWidget& area) {
  if (ToolkitWayland() == nullptr) return nullptr;
  return std::unique_ptr<WaylandTransport>(new WaylandTransport(area));
}

WaylandTransport::WaylandTransport(QWidget& area) : area_(area) {}

bool WaylandTransport::Make() {
  QPlatformNativeInterface* native = ToolkitWayland();
  QWindow* handle = area_.window()->windowHandle();
  if (native == nullptr || handle == nullptr) return false;
  auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
  auto* compositor = static_cast<wl_compositor*>(native->nativeResourceForIntegration("compositor"));
  auto* parent = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", handle));
  if (display == nullptr || compositor == nullptr || parent == nullptr) return false;

  // What the pictures need from the compositor, bound on a queue of our own.
  wl_event_queue* queue = wl_display_create_queue(display);
  WaylandRegistry registry(display, queue);
  auto* shm = registry.Bind<wl_shm>(wl_shm_interface, 1);
  auto* subcompositor = registry.Bind<wl_subcompositor>(wl_subcompositor_interface, 1);
  if (shm == nullptr || subcompositor == nullptr) {
    if (shm != nullptr) wl_shm_destroy(shm);
    if (subcompositor != nullptr) wl_subcompositor_destroy(subcompositor);
    wl_event_queue_destroy(queue);
    return false;
  }
  display_ = display;
  queue_ = queue;
  compositor_ = compositor;
  shm_ = shm;
  subcompositor_ = subcompositor;
  parent_ = parent;
  surface_ = wl_compositor_create_surface(compositor);
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface_), queue_);
  subsurface_ = wl_subcompositor_get_subsurface(subcompositor_, surface_, parent_);
  // Its ticks show at once, not with the window's next commit.
  wl_subsurface_set_desync(subsurface_);
  // Clicks and the pointer go through to the window, where Label1 takes them.
  wl_region* none = wl_compositor_create_region(compositor);
  wl_surface_set_input_region(surface_, none);
  wl_region_destroy(none);
  return true;
}

WaylandTransport::~WaylandTransport() {
  if (surface_ == nullptr) return;
  for (Picture& picture : pictures_) picture.Drop();
  wl_subsurface_destroy(subsurface_);
  wl_surface_destroy(surface_);
  wl_subcompositor_destroy(subcompositor_);
  wl_shm_destroy(shm_);
  wl_display_flush(display_);
  wl_event_queue_destroy(queue_);
}

std::optional<LentPicture> WaylandTransport::Lend(render::Size size, render::Rect damaged) {
  const QWindow* handle = area_.window()->windowHandle();
  if (handle == nullptr) return std::nullopt;
  if (!tried_ && handle->isExposed()) {
    tried_ = true;
    Make();
  }
  if (surface_ == nullptr) return std::nullopt;
  const qreal ratio = area_.devicePixelRatio();
  const int scale = static_cast<int>(ratio);
  if (ratio != std::floor(ratio) || !Fits(size, scale)) {
    // The toolkit's picture under it has not followed the ticks.
    if (Hide()) area_.update();
    return std::nullopt;
  }
  Missed(damaged);
  if (!handle->isExposed()) return LentPicture{};
  // The window's surface holds the frame the toolkit draws around the window.
  const QMargins frame = handle->frameMargins();
  const QPoint place = area_.mapTo(area_.window(), QPoint(0, 0)) + QPoint(frame.left(), frame.top());
  if (place != placed_) {
    placed_ = place;
    wl_subsurface_set_position(subsurface_, place.x(), place.y());
    placeDue_ = true;
  }
  if (unsent_.Empty() && shown_ != nullptr && shown_->size == size) return LentPicture{};
  // With no picture free the compositor holds them all, and shows none of
  // this tick's frames; the next one that finds a picture carries it.
  lent_ = FreePicture(size);
  if (lent_ == nullptr) return LentPicture{};
  if (scale != scale_ || shown_ == nullptr || shown_->size != size) {
    scale_ = scale;
    wl_surface_set_buffer_scale(surface_, scale);
    // Opaque all over: the compositor draws nothing of the window under it.
    wl_region* opaque = wl_compositor_create_region(compositor_);
    wl_region_add(opaque, 0, 0, size.width / scale, size.height / scale);
    wl_surface_set_opaque_region(surface_, opaque);
    wl_region_destroy(opaque);
  }
  return LentPicture{
      render::Surface::Over(static_cast<render::Pixel*>(lent_->memory), size.width, size.height, size.width),
      lent_->stale, unsent_, QImage::Format_RGB32, ratio};
}

void WaylandTransport::Send(render::Rect changed) {
  Picture* picture = std::exchange(lent_, nullptr);
  picture->stale = {};
  const render::Size size = picture->size;
  // A picture of a new size is new to the compositor in all of it. So are the
  // first two: a compositor may make the subsurface's view only in the repaint
  // after its first picture, and draw it then only where next damaged.
  const bool resized = shown_ == nullptr || shown_->size != size;
  if (resized || firstCommits_ > 0) changed = {0, 0, size.width, size.height};
  if (firstCommits_ > 0) --firstCommits_;
  wl_surface_attach(surface_, picture->buffer, 0, 0);
  wl_surface_damage_buffer(surface_, changed.left, changed.top, changed.Width(), changed.Height());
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
  if (resized)
    for (Picture& other : pictures_)
      if (other.size != size) other.Drop();
}

void WaylandTransport::Missed(render::Rect damaged) {
  for (Picture& picture : pictures_) picture.stale = render::Union(picture.stale, damaged);
  unsent_ = render::Union(unsent_, damaged);
}

bool WaylandTransport::Hide() {
  if (shown_ == nullptr) return false;
  wl_surface_attach(surface_, nullptr, 0, 0);
  wl_surface_commit(surface_);
  wl_display_flush(display_);
  // Shown again, it starts afresh: no picture knows what it missed meanwhile.
  for (Picture& picture : pictures_) picture.Drop();
  shown_ = nullptr;
  unsent_ = {};
  firstCommits_ = kFirstCommits;
  return true;
}

WaylandTransport::Picture* WaylandTransport::FreePicture(render::Size size) {
  // Releases the toolkit's reader has queued since the last tick.
  wl_display_dispatch_queue_pending(display_, queue_);
  Picture* free = nullptr;
  Picture* unmade = nullptr;
  for (Picture& picture : pictures_) {
    if (picture.Made() && !picture.busy && picture.size == size) free = &picture;
    if (!picture.Made()) unmade = &picture;
  }
  if (free != nullptr) return free;
  if (unmade == nullptr) return nullptr;

  Picture& picture = *unmade;
  const int32_t stride = size.width * kBytesPerPixel;
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(size.height);
  const int fd = memfd_create("corvanel-watch", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return nullptr;
  }
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  picture.memory = memory;
  picture.bytes = bytes;
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(bytes));
  close(fd);
  picture.buffer = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  wl_buffer_add_listener(picture.buffer, &kBufferListener, &picture.busy);
  picture.size = size;
  picture.stale = {0, 0, size.width, size.height};
  return &picture;
}

}  // namespace corvanel::qt
