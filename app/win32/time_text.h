#pragma once

#include <windows.h>

#include <string>

namespace corvanel::app::win32 {

// The full local date and time in the user's locale, for the tooltip.
std::wstring ToolTipText(const SYSTEMTIME& local);
// The time to the minute, and the long date with it, for screen readers.
std::wstring AccessibleTimeName(const SYSTEMTIME& local);
std::wstring AccessibleTimeDescription(const SYSTEMTIME& local);

// Gives `window` a tooltip over its client area with the date and time, made
// only when about to show. A subclass, it leaves with the window and keeps the
// window's own handling as it is. Call on the window's thread.
void AttachTimeText(HWND window);

}  // namespace corvanel::app::win32
