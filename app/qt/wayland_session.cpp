/*
 * Talks to the compositor in two stages. Before the toolkit starts, a brief connection of its own
 * asks what is offered; afterwards the code borrows the toolkit's objects and neither destroys nor
 * keeps them.
 */
#include "app/qt/wayland_session.h"

#include <cstdlib>

#include <wayland-client.h>
#include <xdg-shell-client-protocol.h>

#include <QGuiApplication>
#include <QMargins>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include "app/qt/wayland_registry.h"

namespace corvanel::qt {

WaylandCompositor AskWaylandCompositor() {
  WaylandCompositor compositor;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') return compositor;
  // A socket handed over in WAYLAND_SOCKET is the toolkit's to take: the
  // compositor that handed it answers, and is asked nothing more.
  if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket != nullptr && *socket != '\0') {
    // drawsFrames stays false here, as nothing was asked.
    compositor.answers = true;
    return compositor;
  }
  wl_display* display = wl_display_connect(name);
  if (display == nullptr) return compositor;
  {
    // The inner scope destroys the registry before the disconnect, because its destructor still
    // needs the connection.
    const WaylandRegistry registry(display, nullptr);
    compositor.answers = registry.Answered();
    compositor.drawsFrames = compositor.answers && registry.Has("zxdg_decoration_manager_v1");
  }
  wl_display_disconnect(display);
  return compositor;
}

QPlatformNativeInterface* ToolkitWayland() {
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return nullptr;
  return QGuiApplication::platformNativeInterface();
}

void WaylandSizeLimit::Ask(QWidget& window, const QSize& largest) {
  QPlatformNativeInterface* native = ToolkitWayland();
  QWindow* handle = window.windowHandle();
  // Leaving before width_ and height_ are recorded lets a later call, once the native window
  // exists, still send the limit.
  if (handle == nullptr || native == nullptr) return;
  auto* toplevel = static_cast<xdg_toplevel*>(native->nativeResourceForWindow("xdg_toplevel", handle));
  if (toplevel == nullptr) return;
  const QMargins frame = handle->frameMargins();
  // Content of 400 by 300 with margins of 4 left, right and bottom and 30 on top asks for 408 by
  // 334.
  const int width = largest.width() + frame.left() + frame.right();
  const int height = largest.height() + frame.top() + frame.bottom();
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // Pending state: it takes effect with the surface's next commit, which is not made here.
  xdg_toplevel_set_max_size(toplevel, width, height);
}

}  // namespace corvanel::qt
