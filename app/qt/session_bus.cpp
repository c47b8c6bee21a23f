#include "app/qt/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace corvanel::qt {
namespace {

constexpr char kNoSessionBus[] = "disabled:";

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

void KeepFromStartingSessionBus() {
  if (!SessionBusKnown()) setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
}

bool SessionBusKeptAway() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return bus != nullptr && std::strcmp(bus, kNoSessionBus) == 0;
}

}  // namespace corvanel::qt
