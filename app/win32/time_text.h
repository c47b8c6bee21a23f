#pragma once

#include <windows.h>

#include <string>

namespace corvanel::app::win32 {

// The full local date and time in the user's locale, for the tooltip.
std::wstring ToolTipText(const SYSTEMTIME& local);
// The time to the minute, and the long date with it, for screen readers.
std::wstring AccessibleTimeName(const SYSTEMTIME& local);
std::wstring AccessibleTimeDescription(const SYSTEMTIME& local);

// Gives `window` the date and time for people who ask: a tooltip over its
// client area whose text is made only when it is about to show, and the
// client's accessible name and description (as annotations the system's
// accessibility layer hands out), set now and at UpdateTimeTexts. It rides
// on the window as a subclass and leaves with it; the window's own handling
// and its title stay as they are. Call on the window's thread, in a
// single-threaded COM apartment.
void AttachTimeText(HWND window);
// The accessible texts say the minute now; nothing before AttachTimeText.
void UpdateTimeTexts(HWND window);

}  // namespace corvanel::app::win32
