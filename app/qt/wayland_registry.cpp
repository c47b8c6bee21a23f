/*
 * Collects a compositor's globals while the constructor blocks on one round trip, then answers Has
 * and BindFirst from that list. The listener is given the object's own address, so the object must
 * stay where it was built.
 */
#include "app/qt/wayland_registry.h"

#include <algorithm>

#include <wayland-client.h>

namespace corvanel::qt {
namespace {

// A removed global stays in globals_; the handler must still exist, as libwayland aborts on an
// event whose listener entry is null.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

}  // namespace

void WaylandRegistry::OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t) {
  // The interface name is copied into a string, since the event's text does not outlive this call.
  static_cast<WaylandRegistry*>(data)->globals_.push_back({name, interface});
}

WaylandRegistry::WaylandRegistry(wl_display* display, wl_event_queue* queue) {
  static constexpr wl_registry_listener kListener{OnGlobal, OnGlobalRemove};
  if (queue == nullptr) {
    registry_ = wl_display_get_registry(display);
  } else {
    // Made through a wrapper whose events go to `queue`, so that none of them
    // lands first on the display's own queue, which the toolkit may read.
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    registry_ = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
  }
  wl_registry_add_listener(registry_, &kListener, this);
  // The round trip returns the number of events dispatched, or -1 on failure, so 0 still counts as
  // answered.
  answered_ = (queue == nullptr ? wl_display_roundtrip(display) : wl_display_roundtrip_queue(display, queue)) >= 0;
}

WaylandRegistry::~WaylandRegistry() { wl_registry_destroy(registry_); }

bool WaylandRegistry::Has(std::string_view interface) const {
  return std::any_of(globals_.begin(), globals_.end(), [&](const Global& g) { return g.interface == interface; });
}

void* WaylandRegistry::BindFirst(const wl_interface& interface, uint32_t version) {
  for (const Global& global : globals_)
    if (global.interface == interface.name) return wl_registry_bind(registry_, global.name, &interface, version);
  return nullptr;
}

}  // namespace corvanel::qt
