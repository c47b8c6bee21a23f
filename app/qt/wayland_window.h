#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "render/frame.h"

class QPoint;
class QSize;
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

// The largest size asked of a Wayland compositor: xdg-shell measures a
// window with the frame the toolkit draws around it, which the toolkit's
// own request leaves out.
class WaylandSizeLimit {
 public:
  // At most `largest` (the content, in logical pixels) and the frame as it
  // is now; asked again only when that changed. Nothing off Wayland.
  void Ask(QWidget& window, const QSize& largest);

 private:
  int width_ = -1;
  int height_ = -1;
};

// The Wayland fast path beside the toolkit's paint cycle: the watch area is a
// subsurface of the window with pictures of its own, and a tick commits just
// its damage there, with no frame callback and no repaint of the window.
class WaylandFastPath {
 public:
  // Over `window`'s surface; null off Wayland, before the window has a
  // surface, or when the compositor lacks what it needs.
  static std::unique_ptr<WaylandFastPath> For(QWidget& window);
  ~WaylandFastPath();
  WaylandFastPath(const WaylandFastPath&) = delete;
  WaylandFastPath& operator=(const WaylandFastPath&) = delete;

  // The watch area's top-left in the window's surface, in logical pixels,
  // from the next Present on.
  void Place(const QPoint& topLeft);

  // Whether a frame of `size` device pixels at `scale` can be shown here.
  static bool Fits(render::Size size, int scale);

  // Draws what changed of `frame` (`scale` device pixels a logical one; it
  // fits) since the picture was last shown, `damaged` among it, into a free
  // picture, Label1 over it where `label` is drawn (`layLabel`, over that
  // part of the picture's words, XRGB as a 32-bit QImage), and commits it.
  void Present(const render::Frame& frame, render::Rect damaged, render::Rect label, int scale,
               const std::function<void(render::Surface& bmpWork, render::Rect area)>& layLabel);
  // `damaged` changed while the window could not be shown: the next Present draws it.
  void Missed(render::Rect damaged);
  // Takes the area off the screen, where the toolkit then shows it; false
  // if it was not on the screen.
  bool Hide();
  // Whether the compositor shows the area from here, over the window's own
  // picture of it.
  bool Showing() const { return shown_ != nullptr && firstCommits_ == 0; }

 private:
  struct Picture;
  WaylandFastPath(wl_display* display, wl_event_queue* queue, wl_compositor* compositor, wl_shm* shm,
                  wl_subcompositor* subcompositor, wl_surface* parent);
  // A picture of the frame's size no longer read by the compositor, made
  // if need be; null when there is none to be had.
  Picture* FreePicture(render::Size size);

  wl_display* display_;
  wl_event_queue* queue_;  // the pictures' releases, dispatched here
  wl_compositor* compositor_;
  wl_shm* shm_;
  wl_subcompositor* subcompositor_;
  wl_surface* parent_;
  wl_surface* surface_ = nullptr;
  wl_subsurface* subsurface_ = nullptr;
  int scale_ = 1;
  bool placeDue_ = false;
  static constexpr int kFirstCommits = 2;
  int firstCommits_ = kFirstCommits;
  render::Rect unsent_;  // changed since the last commit
  std::vector<std::unique_ptr<Picture>> pictures_;
  Picture* shown_ = nullptr;
};

}  // namespace corvanel::qt
