#pragma once

#include <windows.h>

#include <string>

#include "app/host.h"

namespace corvanel::app::win32 {

// The full local date and time in the user's locale, for the tooltip.
std::wstring ToolTipText(const SYSTEMTIME& local);
// The reading's time to the minute, and its long date with it, for screen
// readers.
std::wstring AccessibleTimeName(const ClockReading& reading);
std::wstring AccessibleTimeDescription(const ClockReading& reading);

// A tooltip over a window's client area with the date and time, made only
// when about to show. The window hands it its mouse messages and its
// notifications itself: a subclass would cost a lookup of the window's
// properties in the system at every message, every tick's included.
class TimeTip {
 public:
  // Makes the tooltip, owned by `window`, which destroys it with itself.
  // Call on the window's thread.
  void Attach(HWND window);
  // The tooltip; none where it could not be made.
  HWND Tooltip() const { return tooltip_; }
  // A mouse message of the client area: the tooltip times its showing by
  // them and goes away on a click.
  void Relay(UINT message, WPARAM wParam, LPARAM lParam);
  // A notification to the window: the tooltip asks for its text here.
  void Notify(NMHDR* header);

 private:
  HWND window_ = nullptr;
  HWND tooltip_ = nullptr;
  // The tooltip reads its text from here after the notification returns.
  std::wstring tip_;
  // Where the pointer was last seen, on the screen. The system reports a
  // move when a window appears or changes under a pointer that stands
  // still; only a move of the pointer itself is a hover.
  POINT pointer_{-1, -1};
};

}  // namespace corvanel::app::win32
