#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace corvanel::app {

// What a handler let escape is shown in a box and the program goes on. One
// box at a time: a handler that throws every tick would otherwise stack a
// new box each second behind the one on show, as ticks go on under it.
class EscapedError {
 public:
  // Call inside a catch block; `showBox` shows the text and returns when
  // the box is closed.
  void ShowCurrent(const std::function<void(std::string_view)>& showBox) noexcept;

 private:
  bool showing_ = false;
};

// The text of the exception being handled.
std::string CurrentErrorText();

}  // namespace corvanel::app
