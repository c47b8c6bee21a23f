#pragma once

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

}  // namespace corvanel::qt
