#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/host.h"

namespace corvanel::app {

// What a running window reports of itself, when CORVANEL_TEST_REPORT names a
// file: one record a line, "now 10:08:37.015", "activate" (its reading
// follows), "label visible=1 x= y= w= h= points= family=", "fact KEY=VALUE".
class WindowReport {
 public:
  // Opens the file CORVANEL_TEST_REPORT names with fopen's `mode`; off when
  // it is unset. The mode is the host's: whether the programs it starts
  // inherit the file is its platform's rule.
  static WindowReport FromEnvironment(const char* mode);
  WindowReport() = default;
  WindowReport(WindowReport&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  WindowReport& operator=(WindowReport&& other) noexcept;
  ~WindowReport();

  bool On() const { return file_ != nullptr; }
  void Reading(const ClockReading& reading);
  void Activate();
  void Label(const LabelState& state, const ShownLabel& shown);
  // A host's own facts for a test that asked, closed by a "facts end" line.
  void Facts(const std::vector<std::pair<std::string, std::string>>& facts);

 private:
  explicit WindowReport(std::FILE* file) : file_(file) {}
  void Line(std::string_view line);

  std::FILE* file_ = nullptr;
};

}  // namespace corvanel::app
