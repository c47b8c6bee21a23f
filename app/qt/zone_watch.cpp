#include "app/qt/zone_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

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
  auto* notifier = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] { Changed(); });
  Arm();
}

ZoneWatch::~ZoneWatch() {
  if (fd_ >= 0) close(fd_);
}

void ZoneWatch::Arm() {
  // realpath(), not std::filesystem: that would bring its pages of the
  // C++ library into memory for one call.
  char target[PATH_MAX];
  const std::string link = kSystemZone;
  const std::string file = realpath(kSystemZone, target) != nullptr ? std::string(target) : link;
  for (const std::string& path : {link, file}) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const int descriptor = inotify_add_watch(fd_, folder.c_str(), kNameEvents | IN_ONLYDIR);
    if (descriptor >= 0) watched_.push_back({descriptor, path.substr(slash + 1)});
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
      // A lost event may have been the zone's. A watch the re-arming below
      // removed reports IN_IGNORED once its descriptor has left watched_:
      // counting that would re-arm, and so wake, without end.
      if ((event->mask & IN_Q_OVERFLOW) != 0) zone = true;
      for (const Watched& w : watched_)
        if (w.descriptor == event->wd && ((event->mask & IN_IGNORED) != 0 || (event->len > 0 && w.name == event->name)))
          zone = true;
    }
  }
  if (!zone) return;
  tzset();
  // The link may point elsewhere now.
  Disarm();
  Arm();
}

}  // namespace corvanel::qt
