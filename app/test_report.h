#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/host.h"

namespace corvanel::app {

// What the window tests read of a running window, when CORVANEL_TEST_REPORT
// names a file: one record a line, "now 10:08:37.015", "activate" (its reading
// follows), "label visible=1 x= y= w= h= points= family=", "fact KEY=VALUE".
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
  // A host's own facts for a test that asked, closed by a "facts end" line.
  void Facts(const std::vector<std::pair<std::string, std::string>>& facts);

 private:
  explicit TestReport(std::FILE* file) : file_(file) {}
  void Line(std::string_view line);

  std::FILE* file_ = nullptr;
};

}  // namespace corvanel::app
