// Kept apart from the Qt sources: GIO's headers use names that Qt's
// keyword macros (signals, slots) would rewrite.
#include "app/qt/gio_opener.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <gio/gio.h>

namespace corvanel::qt {

bool OpenWithDefaultHandler(std::string_view url) {
  const std::string address(url);
  // The browser finds its own session bus, or starts one: the address that
  // keeps this program from starting one is not handed on.
  GAppLaunchContext* context = g_app_launch_context_new();
  if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"); bus != nullptr && std::strcmp(bus, kNoSessionBus) == 0)
    g_app_launch_context_unsetenv(context, "DBUS_SESSION_BUS_ADDRESS");
  GError* error = nullptr;
  const gboolean started = g_app_info_launch_default_for_uri(address.c_str(), context, &error);
  if (error != nullptr) g_error_free(error);
  g_object_unref(context);
  return started != FALSE;
}

}  // namespace corvanel::qt
