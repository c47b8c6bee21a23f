#include "app/win32/time_text.h"

#include <commctrl.h>

#include <array>

namespace corvanel::app::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 0x7C15;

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

// What the subclass keeps for its window.
struct TimeText {
  HWND window = nullptr;
  HWND tooltip = nullptr;
  // The tooltip reads its text from here after the notification returns.
  std::wstring tip;
  // Where the pointer was last seen, on the screen. The system reports a
  // move when a window appears or changes under a pointer that stands
  // still; only a move of the pointer itself is a hover.
  POINT pointer{-1, -1};
};

// Hands the tooltip the mouse messages it needs to time its showing and to
// go away on a click.
void RelayMouse(TimeText& state, UINT message, WPARAM wParam, LPARAM lParam) {
  // On the screen: a window moved under a still pointer sees it elsewhere
  // in its client area, but the pointer has not moved.
  const DWORD position = GetMessagePos();
  const POINT at{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  if (message == WM_MOUSEMOVE) {
    if (at.x == state.pointer.x && at.y == state.pointer.y) return;
    state.pointer = at;
  }
  MSG relayed{state.window, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), at};
  SendMessageW(state.tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

LRESULT CALLBACK TimeTextProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto& state = *reinterpret_cast<TimeText*>(data);
  switch (message) {
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->hwndFrom != state.tooltip || header->code != TTN_GETDISPINFOW) break;
      SYSTEMTIME now;
      GetLocalTime(&now);
      state.tip = ToolTipText(now);
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      info->lpszText = state.tip.data();
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      if (state.tooltip != nullptr) RelayMouse(state, message, wParam, lParam);
      break;
    case WM_NCDESTROY: {
      RemoveWindowSubclass(window, TimeTextProc, kSubclassId);
      delete &state;
      break;
    }
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

std::wstring ToolTipText(const SYSTEMTIME& local) { return DatePart(local) + L' ' + TimePart(local, 0); }

std::wstring AccessibleTimeName(const SYSTEMTIME& local) { return TimePart(local, TIME_NOSECONDS); }

std::wstring AccessibleTimeDescription(const SYSTEMTIME& local) {
  return DatePart(local) + L' ' + TimePart(local, TIME_NOSECONDS);
}

void AttachTimeText(HWND window) {
  auto* state = new TimeText{};
  state->window = window;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  state->tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                   reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)), nullptr);
  if (state->tooltip != nullptr) {
    // The whole client area is the tool. The mouse reaches the tooltip
    // through the subclass, which leaves out the moves a still pointer
    // reports when the window appears under it.
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(state->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  if (!SetWindowSubclass(window, TimeTextProc, kSubclassId, reinterpret_cast<DWORD_PTR>(state))) {
    if (state->tooltip != nullptr) DestroyWindow(state->tooltip);
    delete state;
    return;
  }
  GetCursorPos(&state->pointer);
}

}  // namespace corvanel::app::win32
