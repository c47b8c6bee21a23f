#include "app/qt/startup_settings.h"

#include <QtGlobal>

#include "app/qt/session_bus.h"
#include "app/qt/wayland_session.h"

namespace corvanel::qt {

StartupSettings::StartupSettings() {
  // Wayland where its compositor answers, X11 otherwise; a platform the user
  // names wins, and -platform wins over both.
  // A platform named without Wayland needs no question of the compositor.
  const QByteArray named = qgetenv("QT_QPA_PLATFORM");
  const WaylandCompositor wayland =
      named.isEmpty() || named.contains("wayland") ? AskWaylandCompositor() : WaylandCompositor{};
  if (wayland.answers) {
    SetForStart("QT_QPA_PLATFORM", QByteArrayLiteral("wayland;xcb"));
    // The toolkit's own frame loads its GL stack, for nothing where the
    // compositor draws the frame.
    if (wayland.drawsFrames) SetForStart("QT_WAYLAND_DISABLE_WINDOWDECORATION", QByteArrayLiteral("1"));
  } else if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
    SetForStart("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
  }
  KeepFromStartingSessionBus();
}

void StartupSettings::SetForStart(const char* name, const QByteArray& value) {
  if (!qEnvironmentVariableIsEmpty(name)) return;
  if (qputenv(name, value)) toUnset_.push_back(name);
}

void StartupSettings::GiveBack() {
  for (const char* name : toUnset_) qunsetenv(name);
  toUnset_.clear();
}

}  // namespace corvanel::qt
