#include "app/escaped_error.h"

#include <exception>

namespace corvanel::app {

std::string CurrentErrorText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error.";
  }
}

void EscapedError::ShowCurrent(const std::function<void(std::string_view)>& showBox) noexcept {
  if (showing_) return;
  showing_ = true;
  try {
    const std::string text = CurrentErrorText();
    showBox(text);
  } catch (...) {
    // A box that cannot be shown leaves the program running all the same.
  }
  showing_ = false;
}

}  // namespace corvanel::app
