#include "app/qt/startup_settings.h"

#include <QtGlobal>

#include "app/qt/session_bus.h"

namespace corvanel::qt {

StartupSettings::StartupSettings() {
  // X11 first on a desktop with both, where the window may centre itself and
  // ticks take the fast path; Wayland if the X server does not answer; a
  // platform the user names wins.
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) SetForStart("QT_QPA_PLATFORM", QByteArrayLiteral("xcb;wayland"));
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
