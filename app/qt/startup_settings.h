#pragma once

#include <QByteArray>
#include <vector>

namespace corvanel::qt {

// What the toolkit reads once, while the application object is built, set
// before it in this one place. Settings that the site's browser would
// otherwise inherit are given back once the application object exists.
class StartupSettings {
 public:
  StartupSettings();
  StartupSettings(const StartupSettings&) = delete;
  StartupSettings& operator=(const StartupSettings&) = delete;

  // The user's own values again, for the programs the clock starts.
  void GiveBack();

 private:
  // Sets `name` to `value` for the start, over the user's own value only
  // when `overUsers`; remembers what to give back.
  void SetForStart(const char* name, const QByteArray& value, bool overUsers);

  struct Saved {
    const char* name;
    bool wasSet;
    QByteArray was;
  };
  std::vector<Saved> saved_;
};

}  // namespace corvanel::qt
