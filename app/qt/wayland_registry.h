#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct wl_display;
struct wl_event_queue;
struct wl_interface;
struct wl_registry;

namespace corvanel::qt {

// The globals a Wayland compositor announces, listed in one round trip.
class WaylandRegistry {
 public:
  // Of `display`, its events on `queue` (null: the display's own), as are
  // those of whatever is bound from it.
  WaylandRegistry(wl_display* display, wl_event_queue* queue);
  ~WaylandRegistry();
  WaylandRegistry(const WaylandRegistry&) = delete;
  WaylandRegistry& operator=(const WaylandRegistry&) = delete;

  // Whether the compositor answered the round trip.
  bool Answered() const { return answered_; }
  bool Has(std::string_view interface) const;
  // The first global of `interface`, bound at `version`; null where none was announced.
  template <typename T>
  T* Bind(const wl_interface& interface, uint32_t version) {
    return static_cast<T*>(BindFirst(interface, version));
  }

 private:
  struct Global {
    uint32_t name;
    std::string interface;
  };
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  void* BindFirst(const wl_interface& interface, uint32_t version);

  wl_registry* registry_;
  std::vector<Global> globals_;
  bool answered_ = false;
};

}  // namespace corvanel::qt
