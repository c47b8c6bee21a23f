#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/host.h"

namespace corvanel::app {

// What the window tests read of a running window, one record a line,
// written only when CORVANEL_TEST_REPORT names a file:
//   now 10:08:37.015                      a clock reading
//   activate                              FormActivate; its reading follows
//   label visible=1 x=8 y=296 w=150 h=19 points=11 family=Liberation Sans
//   fact caption=Corvanel                 a host's own fact, asked for by a
//   facts end                             test; the block ends with this line
class TestReport {
 public:
  // Opens the file CORVANEL_TEST_REPORT names; off when it is unset.
  static TestReport FromEnvironment();
  TestReport() = default;
  TestReport(TestReport&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  TestReport& operator=(TestReport&& other) noexcept;
  ~TestReport();

  bool On() const { return file_ != nullptr; }
  void Reading(const ClockReading& reading);
  void Activate();
  void Label(const LabelState& state, const ShownLabel& shown);
  void Facts(const std::vector<std::pair<std::string, std::string>>& facts);

 private:
  explicit TestReport(std::FILE* file) : file_(file) {}
  void Line(std::string_view line);

  std::FILE* file_ = nullptr;
};

}  // namespace corvanel::app
