#pragma once

#include <string_view>

namespace corvanel::link {

// Hands a web address to the desktop's default browser, without a shell.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when no browser could be started for it.
  virtual bool Open(std::string_view url) = 0;
};

}  // namespace corvanel::link
