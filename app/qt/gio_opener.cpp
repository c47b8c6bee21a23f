// Kept apart from the Qt sources: GIO's headers use names that Qt's
// keyword macros (signals, slots) would rewrite.
#include "app/qt/gio_opener.h"

#include <string>

#include <gio/gio.h>

namespace corvanel::qt {

bool OpenWithDefaultHandler(std::string_view url) {
  const std::string address(url);
  GError* error = nullptr;
  const gboolean started = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error);
  if (error != nullptr) g_error_free(error);
  return started != FALSE;
}

}  // namespace corvanel::qt
