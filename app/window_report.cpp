/*
 * Writes records to an optional file that the object owns and closes. Formatting methods build
 * their text and pass it to Line, which does the writing; with no file open they do nothing.
 */
#include "app/window_report.h"

#include <cstdlib>

namespace corvanel::app {

WindowReport WindowReport::FromEnvironment(const char* mode) {
  const char* path = std::getenv("CORVANEL_TEST_REPORT");
  // Unset and empty both mean off, and so does a failed fopen, since it leaves a null file.
  if (path == nullptr || *path == '\0') return {};
  return WindowReport(std::fopen(path, mode));
}

WindowReport& WindowReport::operator=(WindowReport&& other) noexcept {
  // Without this test, self-assignment would close the file and then keep the dead pointer.
  if (this != &other) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
  }
  return *this;
}

WindowReport::~WindowReport() {
  if (file_ != nullptr) std::fclose(file_);
}

// Each record whole, at once: the tests read the file while the window runs.
void WindowReport::Line(std::string_view line) {
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void WindowReport::Reading(const ClockReading& reading) {
  if (file_ == nullptr) return;
  char text[32];
  std::snprintf(text, sizeof text, "now %02u:%02u:%02u.%03u", unsigned{reading.time.hour},
                unsigned{reading.time.minute}, unsigned{reading.time.second}, unsigned{reading.milliseconds});
  Line(text);
}

void WindowReport::Activate() { Line("activate"); }

void WindowReport::Label(const LabelState& state, const ShownLabel& shown) {
  if (file_ == nullptr) return;
  char text[128];
  std::snprintf(text, sizeof text, "label visible=%d x=%d y=%d w=%d h=%d points=%d family=", state.visible ? 1 : 0,
                shown.rect.left, shown.rect.top, shown.rect.Width(), shown.rect.Height(), state.points);
  Line(text + shown.family);
}

void WindowReport::Facts(const std::vector<std::pair<std::string, std::string>>& facts) {
  if (file_ == nullptr) return;
  std::string block;
  for (const auto& [key, value] : facts) block.append("fact ").append(key).append("=").append(value).append("\n");
  // No line feed here, because Line adds the last one.
  block.append("facts end");
  Line(block);
}

}  // namespace corvanel::app
