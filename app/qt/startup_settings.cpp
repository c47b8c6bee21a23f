#include "app/qt/startup_settings.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include <QtGlobal>

#include "app/qt/gio_opener.h"

namespace corvanel::qt {
namespace {

// Whether a session bus is there to talk to: named, or where a desktop
// session's bus listens (and D-Bus looks).
bool SessionBusKnown() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

StartupSettings::StartupSettings() {
  // On a desktop with both, X11 as the program has always run, Wayland if
  // the X server does not answer; a platform the user names wins.
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) SetForStart("QT_QPA_PLATFORM", QByteArrayLiteral("xcb;wayland"));
  // With no session bus, none is started: D-Bus would launch one for Qt's
  // first request and leave its address in the home directory. Kept for the
  // process; the site's opener hands the browser no such address.
  if (!SessionBusKnown()) setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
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
