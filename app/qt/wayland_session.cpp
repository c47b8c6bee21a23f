#include "app/qt/wayland_session.h"

#include <cstdlib>
#include <string_view>

#include <wayland-client.h>

#include <QGuiApplication>
#include <QMargins>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

namespace corvanel::qt {
namespace {

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::string_view(interface) == "zxdg_decoration_manager_v1") static_cast<WaylandCompositor*>(data)->drawsFrames = true;
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

// xdg_toplevel.set_max_size, the eighth request of the stable xdg-shell;
// the toolkit holds the protocol's code.
constexpr uint32_t kSetMaxSize = 7;

}  // namespace

WaylandCompositor AskWaylandCompositor() {
  WaylandCompositor compositor;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') return compositor;
  // A socket handed over in WAYLAND_SOCKET is the toolkit's to take: the
  // compositor that handed it answers, and is asked nothing more.
  if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket != nullptr && *socket != '\0') {
    compositor.answers = true;
    return compositor;
  }
  wl_display* display = wl_display_connect(name);
  if (display == nullptr) return compositor;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &compositor);
  compositor.answers = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!compositor.answers) compositor.drawsFrames = false;
  return compositor;
}

QPlatformNativeInterface* ToolkitWayland() {
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return nullptr;
  return QGuiApplication::platformNativeInterface();
}

void WaylandSizeLimit::Ask(QWidget& window, const QSize& largest) {
  QPlatformNativeInterface* native = ToolkitWayland();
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

}  // namespace corvanel::qt
