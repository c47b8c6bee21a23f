#pragma once

#include <string>
#include <vector>

#include <QObject>

namespace corvanel::qt {

// Follows the system's zone, /etc/localtime and the file it links to: when
// either is replaced or written, the C library reads the zone again, so the
// next tick shows the new zone without a restart and no tick pays for
// looking. A zone named by TZ is read once, as the C library always does.
class ZoneWatch final : public QObject {
 public:
  explicit ZoneWatch(QObject* parent);
  ~ZoneWatch() override;
  ZoneWatch(const ZoneWatch&) = delete;
  ZoneWatch& operator=(const ZoneWatch&) = delete;

 private:
  // Watches the folders holding /etc/localtime and its link target, for
  // events on those names.
  void Arm();
  void Disarm();
  void Changed();

  int fd_ = -1;
  struct Watched {
    int descriptor;
    std::string name;
  };
  std::vector<Watched> watched_;
};

}  // namespace corvanel::qt
