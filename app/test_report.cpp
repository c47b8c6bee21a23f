/*
 * Appends line records about a running window to a file chosen by an environment variable. The
 * object owns the stream, and a null stream means reporting is off, so callers may report without
 * asking first. Each public writer formats its record and hands it to Line, which ends it with a
 * newline and flushes it.
 */
#include "app/test_report.h"

#include <cstdlib>

namespace corvanel::app {

TestReport TestReport::FromEnvironment() {
  const char* path = std::getenv("CORVANEL_TEST_REPORT");
  // An empty value counts as unset. A file that cannot be opened also leaves file_ null, and so
  // reporting off.
  if (path == nullptr || *path == '\0') return {};
#ifdef _WIN32
  // Windows hands a program it starts no handle unless asked to.
  return TestReport(std::fopen(path, "w"));
#else
  // Closed in the browser the site opens in.
  return TestReport(std::fopen(path, "we"));
#endif
}

TestReport& TestReport::operator=(TestReport&& other) noexcept {
  // Without this test, assigning to itself would close the stream and then keep the dead pointer.
  if (this != &other) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
  }
  return *this;
}

TestReport::~TestReport() {
  if (file_ != nullptr) std::fclose(file_);
}

// Each record whole, at once: the tests read the file while the window runs.
void TestReport::Line(std::string_view line) {
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void TestReport::Reading(const ClockReading& reading) {
  if (file_ == nullptr) return;
  char text[32];
  std::snprintf(text, sizeof text, "now %02u:%02u:%02u.%03u", unsigned{reading.time.hour},
                unsigned{reading.time.minute}, unsigned{reading.time.second}, unsigned{reading.milliseconds});
  Line(text);
}

void TestReport::Activate() { Line("activate"); }

void TestReport::Label(const LabelState& state, const ShownLabel& shown) {
  if (file_ == nullptr) return;
  char text[128];
  std::snprintf(text, sizeof text, "label visible=%d x=%d y=%d w=%d h=%d points=%d family=", state.visible ? 1 : 0,
                shown.rect.left, shown.rect.top, shown.rect.Width(), shown.rect.Height(), state.points);
  // The family name is joined on outside the fixed buffer, so its length cannot cut the record
  // short.
  Line(text + shown.family);
}

void TestReport::Facts(const std::vector<std::pair<std::string, std::string>>& facts) {
  if (file_ == nullptr) return;
  std::string block;
  // Line adds the last newline itself: one pair gives "fact KEY=VALUE", then "facts end", in one
  // write.
  for (const auto& [key, value] : facts) block.append("fact ").append(key).append("=").append(value).append("\n");
  block.append("facts end");
  Line(block);
}

}  // namespace corvanel::app
