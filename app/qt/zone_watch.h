#pragma once

#include <string>
#include <vector>

#include <QObject>

namespace corvanel::qt {

// Follows /etc/localtime and its link target: when either is replaced or written
// the C library reads the zone again, so the next tick shows it, with no restart
// and no tick paying to look. The C library reads a zone TZ names only once.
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
