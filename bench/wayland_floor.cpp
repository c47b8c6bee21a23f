// What a tick costs a Wayland compositor when nothing but the watch's damage
// reaches it: one opaque window of the watch area on wl_shm, the frame drawn
// by the clock's own engine, and each second the rectangle the frame says
// changed, committed just after the wall-clock second on a picture the
// compositor has released. The desktop benchmark counts it beside the clock.
// With --subsurface the frame goes on an opaque subsurface over all of the
// window, as the clock's watch area does, and the window's own picture stays.
//   corvanel-wayland-floor [--subsurface]

#include <poll.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>

#include <wayland-client.h>

#include "assets/assets.h"
#include <xdg-shell-client-protocol.h>
#include "render/bmp.h"
#include "render/frame.h"

namespace {

namespace render = corvanel::render;

constexpr int32_t kSide = 320;
constexpr int32_t kStride = kSide * 4;
constexpr size_t kBytes = static_cast<size_t>(kStride) * kSide;

struct Globals {
  wl_compositor* compositor = nullptr;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* shell = nullptr;
};

void OnPing(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
constexpr xdg_wm_base_listener kShellListener{OnPing};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* globals = static_cast<Globals*>(data);
  const std::string_view kind(interface);
  // Version 4 has damage_buffer, which the clock damages its pictures with.
  if (kind == wl_compositor_interface.name && version >= 4)
    globals->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  else if (kind == wl_subcompositor_interface.name)
    globals->subcompositor =
        static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
  else if (kind == wl_shm_interface.name)
    globals->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  else if (kind == xdg_wm_base_interface.name)
    globals->shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  *static_cast<bool*>(data) = true;
}
constexpr xdg_surface_listener kSurfaceListener{OnSurfaceConfigure};

void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
constexpr xdg_toplevel_listener kToplevelListener{OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                                  OnToplevelCapabilities};

// A picture the compositor reads until it releases it, and the part of it
// older than the frame.
struct Picture {
  wl_buffer* buffer = nullptr;
  render::Surface bmpWork;
  bool busy = false;
  render::Rect stale{0, 0, kSide, kSide};
};

void OnRelease(void* data, wl_buffer*) { static_cast<Picture*>(data)->busy = false; }
constexpr wl_buffer_listener kBufferListener{OnRelease};

bool MakePicture(wl_shm* shm, Picture& picture) {
  const int fd = memfd_create("corvanel-floor", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(kBytes)) != 0) return false;
  void* memory = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) return false;
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(kBytes));
  close(fd);
  picture.buffer = wl_shm_pool_create_buffer(pool, 0, kSide, kSide, kStride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  wl_buffer_add_listener(picture.buffer, &kBufferListener, &picture);
  picture.bmpWork = render::Surface::Over(static_cast<render::Pixel*>(memory), kSide, kSide, kSide);
  return true;
}

render::WallTime Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return {static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
          static_cast<uint16_t>(local.tm_sec)};
}

// Just after the next wall-clock second, as the clock wakes.
void ArmForNextSecond(int timer) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const itimerspec next{{0, 0}, {now.tv_sec + 1, 2'000'000}};
  timerfd_settime(timer, TFD_TIMER_ABSTIME, &next, nullptr);
}

int Fail(const char* what) {
  std::fprintf(stderr, "corvanel-wayland-floor: %s\n", what);
  return 1;
}

// An opaque region of all of the picture.
void SetOpaque(wl_compositor* compositor, wl_surface* surface) {
  wl_region* opaque = wl_compositor_create_region(compositor);
  wl_region_add(opaque, 0, 0, kSide, kSide);
  wl_surface_set_opaque_region(surface, opaque);
  wl_region_destroy(opaque);
}

}  // namespace

int main(int argc, char** argv) {
  const bool onSubsurface = argc == 2 && std::string_view(argv[1]) == "--subsurface";
  if (argc > 2 || (argc == 2 && !onSubsurface)) {
    std::fprintf(stderr, "usage: corvanel-wayland-floor [--subsurface]\n");
    return 2;
  }
  render::BmpReadResult face = render::ReadBmp(corvanel::assets::FaceBmp());
  if (!face.ok) return Fail(face.error.c_str());
  // Opaque words, as the clock draws them: a compositor may read the top byte.
  render::Frame frame([&face] { return std::move(face.image); }, {}, render::kOpaque);
  frame.FormCreate({kSide, kSide});

  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return Fail("no Wayland display");
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  if (globals.compositor == nullptr || globals.shm == nullptr || globals.shell == nullptr ||
      globals.subcompositor == nullptr)
    return Fail("the compositor lacks wl_compositor 4, wl_subcompositor, wl_shm or xdg_wm_base");
  xdg_wm_base_add_listener(globals.shell, &kShellListener, nullptr);

  wl_surface* surface = wl_compositor_create_surface(globals.compositor);
  xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(globals.shell, surface);
  bool configured = false;
  xdg_surface_add_listener(shellSurface, &kSurfaceListener, &configured);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
  xdg_toplevel_add_listener(toplevel, &kToplevelListener, nullptr);
  xdg_toplevel_set_title(toplevel, "floor");
  // Opaque all over: nothing under it is drawn where it is damaged.
  SetOpaque(globals.compositor, surface);
  wl_surface_commit(surface);
  while (!configured)
    if (wl_display_dispatch(display) < 0) return Fail("the connection broke before the window was configured");

  std::array<Picture, 2> pictures;
  for (Picture& picture : pictures)
    if (!MakePicture(globals.shm, picture)) return Fail("no shared memory for a picture");
  const int timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
  if (timer < 0) return Fail("no timer");

  // The ticks' surface: the window's, or a subsurface over all of it.
  wl_surface* ticks = surface;
  Picture window;
  if (onSubsurface) {
    if (!MakePicture(globals.shm, window)) return Fail("no shared memory for a picture");
    window.bmpWork.Fill(window.bmpWork.Bounds(), render::kWhite | render::kOpaque);
    wl_surface_attach(surface, window.buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, kSide, kSide);
    wl_surface_commit(surface);
    ticks = wl_compositor_create_surface(globals.compositor);
    wl_subsurface* subsurface = wl_subcompositor_get_subsurface(globals.subcompositor, ticks, surface);
    wl_subsurface_set_desync(subsurface);
    SetOpaque(globals.compositor, ticks);
  }

  bool first = true;
  for (;;) {
    // A tick: what changed goes to every picture, and is drawn into a free one.
    const render::Rect damaged = frame.Tick(Now());
    for (Picture& picture : pictures) picture.stale = render::Union(picture.stale, damaged);
    wl_display_dispatch_pending(display);
    Picture* free = nullptr;
    for (Picture& picture : pictures)
      if (!picture.busy) free = &picture;
    if (free != nullptr && (!damaged.Empty() || first)) {
      frame.Draw(free->stale, free->bmpWork);
      free->stale = {};
      const render::Rect sent = first ? render::Rect{0, 0, kSide, kSide} : damaged;
      wl_surface_attach(ticks, free->buffer, 0, 0);
      wl_surface_damage_buffer(ticks, sent.left, sent.top, sent.Width(), sent.Height());
      wl_surface_commit(ticks);
      // A new subsurface shows once its window is committed after its first picture.
      if (first && ticks != surface) wl_surface_commit(surface);
      first = false;
      free->busy = true;
    }
    ArmForNextSecond(timer);

    // Until the timer: the compositor's events, each read as it comes.
    for (;;) {
      while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
      wl_display_flush(display);
      std::array<pollfd, 2> fds{{{wl_display_get_fd(display), POLLIN, 0}, {timer, POLLIN, 0}}};
      if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
        wl_display_cancel_read(display);
        return Fail("poll failed");
      }
      if ((fds[0].revents & POLLIN) != 0) {
        if (wl_display_read_events(display) < 0) return Fail("the connection broke");
      } else {
        wl_display_cancel_read(display);
      }
      if (wl_display_dispatch_pending(display) < 0) return Fail("the connection broke");
      if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) return Fail("the compositor went away");
      if ((fds[1].revents & POLLIN) != 0) {
        uint64_t expirations = 0;
        if (read(timer, &expirations, sizeof expirations) != sizeof expirations) return Fail("the timer broke");
        break;
      }
    }
  }
}
