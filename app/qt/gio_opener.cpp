// Kept apart from the Qt sources: GIO's headers use names that Qt's
// keyword macros (signals, slots) would rewrite.
#include "app/qt/gio_opener.h"

#include <dlfcn.h>

#include <string>

#include <gio/gio.h>

#include "app/qt/session_bus.h"

namespace corvanel::qt {
namespace {

// GIO is loaded the first time the site is opened, not at every start: a
// clock that is never asked to open it maps none of GIO's libraries. Only
// its types come from the headers; the calls are looked up in the library.
struct Gio {
  decltype(&g_app_launch_context_new) newContext = nullptr;
  decltype(&g_app_launch_context_unsetenv) unsetEnv = nullptr;
  decltype(&g_app_info_launch_default_for_uri) launchDefault = nullptr;
  decltype(&g_error_free) freeError = nullptr;
  decltype(&g_object_unref) unref = nullptr;

  bool Loaded() const { return newContext && unsetEnv && launchDefault && freeError && unref; }
};

template <typename Function>
void Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
}

const Gio& LoadGio() {
  static const Gio gio = [] {
    Gio loaded;
    // Never closed: GIO keeps threads and registered types for the
    // process's life.
    void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return loaded;
    Find(library, "g_app_launch_context_new", loaded.newContext);
    Find(library, "g_app_launch_context_unsetenv", loaded.unsetEnv);
    Find(library, "g_app_info_launch_default_for_uri", loaded.launchDefault);
    Find(library, "g_error_free", loaded.freeError);
    Find(library, "g_object_unref", loaded.unref);
    return loaded;
  }();
  return gio;
}

}  // namespace

bool OpenWithDefaultHandler(std::string_view url) {
  const Gio& gio = LoadGio();
  if (!gio.Loaded()) return false;
  const std::string address(url);
  GAppLaunchContext* context = gio.newContext();
  if (SessionBusKeptAway()) gio.unsetEnv(context, "DBUS_SESSION_BUS_ADDRESS");
  GError* error = nullptr;
  const gboolean started = gio.launchDefault(address.c_str(), context, &error);
  if (error != nullptr) gio.freeError(error);
  gio.unref(context);
  return started != FALSE;
}

}  // namespace corvanel::qt
