#include "app/qt/zone_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <QSocketNotifier>

namespace corvanel::qt {
namespace {

constexpr char kSystemZone[] = "/etc/localtime";

constexpr uint32_t kNameEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_ATTRIB;

}  // namespace

ZoneWatch::ZoneWatch(QObject* parent) : QObject(parent) {
  if (std::getenv("TZ") != nullptr) return;
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Changed(); });
  Arm();
}

ZoneWatch::~ZoneWatch() {
  if (fd_ >= 0) close(fd_);
}

void ZoneWatch::Arm() {
  const std::filesystem::path file = kSystemZone;
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(file, error);
  for (const std::filesystem::path& path : {file, error ? file : target}) {
    const int descriptor = inotify_add_watch(fd_, path.parent_path().c_str(), kNameEvents | IN_ONLYDIR);
    if (descriptor >= 0) watched_.push_back({descriptor, path.filename().string()});
  }
}

void ZoneWatch::Disarm() {
  for (const Watched& w : watched_) inotify_rm_watch(fd_, w.descriptor);
  watched_.clear();
}

void ZoneWatch::Changed() {
  alignas(inotify_event) std::array<char, 4096> buffer;
  bool zone = false;
  ssize_t got;
  while ((got = read(fd_, buffer.data(), buffer.size())) > 0) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if ((event->mask & (IN_Q_OVERFLOW | IN_IGNORED)) != 0) {
        zone = true;
        continue;
      }
      for (const Watched& w : watched_)
        if (w.descriptor == event->wd && event->len > 0 && w.name == event->name) zone = true;
    }
  }
  if (!zone) return;
  tzset();
  // The link may point elsewhere now.
  Disarm();
  Arm();
}

}  // namespace corvanel::qt
