#pragma once

#include <vector>

#include <QByteArray>

namespace corvanel::qt {

// What the toolkit reads once, while the application object is built, set
// before it in this one place. Settings that the site's browser would
// otherwise inherit are given back once the application object exists.
class StartupSettings {
 public:
  StartupSettings();
  StartupSettings(const StartupSettings&) = delete;
  StartupSettings& operator=(const StartupSettings&) = delete;

  // Unset again what the user had not set, for the programs the clock starts.
  void GiveBack();

 private:
  // Sets `name` to `value` for the start unless the user set it.
  void SetForStart(const char* name, const QByteArray& value);

  std::vector<const char*> toUnset_;
};

}  // namespace corvanel::qt
