#pragma once

class QPlatformNativeInterface;
class QSize;
class QWidget;

namespace corvanel::qt {

// What the Wayland compositor named by WAYLAND_DISPLAY offers, asked before
// the toolkit starts; no compositor answers where that is unset.
struct WaylandCompositor {
  bool answers = false;
  // Draws the windows' frames itself (xdg-decoration), so the toolkit needs
  // to draw none.
  bool drawsFrames = false;
};
WaylandCompositor AskWaylandCompositor();

// The toolkit's Wayland objects once it has started; null off Wayland.
QPlatformNativeInterface* ToolkitWayland();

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

}  // namespace corvanel::qt
