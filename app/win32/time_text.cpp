/*
 * Formats local times in the user's locale for the tooltip and for screen readers, and runs the
 * tooltip itself. Attach comes first: until it has made the tooltip, Relay and Notify return at
 * once. Relay then feeds mouse messages in, and when the tooltip wants its text it asks back
 * through Notify, which reads the clock at that moment.
 */
#include "app/win32/time_text.h"

#include <commctrl.h>

#include <array>

namespace corvanel::app::win32 {
namespace {

std::wstring DatePart(const SYSTEMTIME& local) {
  std::array<wchar_t, 128> text{};
  if (GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_LONGDATE, &local, nullptr, text.data(),
                      static_cast<int>(text.size()), nullptr) == 0)
    return {};
  return text.data();
}

std::wstring TimePart(const SYSTEMTIME& local, DWORD flags) {
  std::array<wchar_t, 64> text{};
  if (GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, flags, &local, nullptr, text.data(), static_cast<int>(text.size())) ==
      0)
    return {};
  return text.data();
}

SYSTEMTIME LocalTimeOf(const ClockReading& reading) {
  SYSTEMTIME local{};
  local.wYear = reading.date.year;
  local.wMonth = reading.date.month;
  local.wDay = reading.date.day;
  local.wDayOfWeek = reading.date.weekday;
  local.wHour = reading.time.hour;
  local.wMinute = reading.time.minute;
  local.wSecond = reading.time.second;
  local.wMilliseconds = reading.milliseconds;
  return local;
}

}  // namespace

// Flags of 0 keep the seconds, which the accessible texts drop. A part that cannot be formatted
// comes back empty, and the space stays.
std::wstring ToolTipText(const SYSTEMTIME& local) { return DatePart(local) + L' ' + TimePart(local, 0); }

std::wstring AccessibleTimeName(const ClockReading& reading) {
  return TimePart(LocalTimeOf(reading), TIME_NOSECONDS);
}

std::wstring AccessibleTimeDescription(const ClockReading& reading) {
  const SYSTEMTIME local = LocalTimeOf(reading);
  return DatePart(local) + L' ' + TimePart(local, TIME_NOSECONDS);
}

void TimeTip::Attach(HWND window) {
  window_ = window;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                             reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)), nullptr);
  if (tooltip_ == nullptr) return;
  // The whole client area is the tool. The mouse reaches the tooltip
  // through Relay, which leaves out the moves a still pointer reports when
  // the window appears under it.
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // With this flag uId is a window handle, not a number, so the tool has no rectangle to update
  // when the window is resized.
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(window);
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // Starting from the present position, a first WM_MOUSEMOVE under a still pointer compares equal
  // in Relay and is dropped.
  GetCursorPos(&pointer_);
}

void TimeTip::Relay(UINT message, WPARAM wParam, LPARAM lParam) {
  if (tooltip_ == nullptr) return;
  // On the screen: a window moved under a still pointer sees it elsewhere
  // in its client area, but the pointer has not moved.
  const DWORD position = GetMessagePos();
  // The casts to short keep the sign: on a monitor left of the primary one, 0xFFF6 is x = -10, not
  // 65526.
  const POINT at{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  if (message == WM_MOUSEMOVE) {
    if (at.x == pointer_.x && at.y == pointer_.y) return;
    pointer_ = at;
  }
  MSG relayed{window_, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), at};
  SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void TimeTip::Notify(NMHDR* header) {
  // Other controls and other codes are ignored, so tip_, which the tooltip may still be reading,
  // changes only when it asks for new text.
  if (tooltip_ == nullptr || header->hwndFrom != tooltip_ || header->code != TTN_GETDISPINFOW) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  tip_ = ToolTipText(now);
  reinterpret_cast<NMTTDISPINFOW*>(header)->lpszText = tip_.data();
}

}  // namespace corvanel::app::win32
