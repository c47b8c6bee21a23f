#pragma once

#include <array>
#include <memory>

#include <QPoint>

#include "app/qt/watch_transport.h"

class QWidget;

struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;

namespace corvanel::qt {

// The watch area's way to a Wayland compositor: a subsurface of the window
// with pictures of its own, made once the window is first exposed, where a
// tick commits just its damage, with no frame callback and no repaint of the
// window. The toolkit's paints of the window's own surface do not reach it.
class WaylandTransport final : public WatchTransport {
 public:
  // For `area`, a part of its window; null off Wayland.
  static std::unique_ptr<WaylandTransport> For(QWidget& area);
  ~WaylandTransport() override;

  // A picture the compositor no longer reads, stale where the frame changed
  // since it was drawn. None before the surface is made, without what it needs
  // of the compositor, or at a scale it cannot show: the toolkit paints the area then.
  std::optional<LentPicture> Lend(render::Size size, render::Rect damaged) override;
  void Send(render::Rect changed) override;

  // `damaged` changed outside a tick: every picture has it stale, and the next commit carries it.
  void Missed(render::Rect damaged);
  // Whether the area has its own surface over the window's.
  bool HasSurface() const { return surface_ != nullptr; }
  // Whether the compositor shows the area from here, over the window's own
  // picture of it.
  bool Showing() const { return shown_ != nullptr && firstCommits_ == 0; }

 private:
  // One picture of the watch area: a buffer the compositor reads until it
  // says it is done with it, and the part of it older than the frame. None is
  // made before the area needs it; their records are kept here, so that a
  // tick that must make one while the compositor holds the others asks the
  // heap for nothing.
  struct Picture {
    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() { Drop(); }
    bool Made() const { return buffer != nullptr; }
    void Drop();
    wl_buffer* buffer = nullptr;
    void* memory = nullptr;
    size_t bytes = 0;
    render::Size size;
    bool busy = false;  // attached, and not yet released
    render::Rect stale;
  };
  explicit WaylandTransport(QWidget& area);
  // The subsurface over the window's surface; false where it cannot be had.
  bool Make();
  // Takes the area off the screen, where the toolkit then paints it all
  // again; false if it was not on the screen.
  bool Hide();
  // A picture of `size` no longer read by the compositor, made if need be;
  // null when there is none to be had.
  Picture* FreePicture(render::Size size);

  QWidget& area_;
  bool tried_ = false;  // to make the surface, for this native window
  wl_display* display_ = nullptr;
  wl_event_queue* queue_ = nullptr;  // the pictures' releases, dispatched here
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_subcompositor* subcompositor_ = nullptr;
  wl_surface* parent_ = nullptr;
  wl_surface* surface_ = nullptr;
  wl_subsurface* subsurface_ = nullptr;
  int scale_ = 1;
  QPoint placed_{-1, -1};  // in the window's surface
  bool placeDue_ = false;
  static constexpr int kFirstCommits = 2;
  int firstCommits_ = kFirstCommits;
  render::Rect unsent_;  // changed since the last commit
  // Two take turns; a third or fourth only while the compositor holds them.
  std::array<Picture, 4> pictures_;
  Picture* shown_ = nullptr;
  Picture* lent_ = nullptr;
};

}  // namespace corvanel::qt
