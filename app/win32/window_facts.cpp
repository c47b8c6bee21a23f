// The facts the window tests ask the window for: what it is, as its own
// process sees it (a menu cannot be read from another process under Wine).

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/win32/text_conversion.h"
#include "app/win32/watch_window.h"

namespace corvanel::app::win32 {

LRESULT WatchWindow::OnReportFacts() {
  std::vector<std::pair<std::string, std::string>> facts;
  auto fact = [&facts](std::string key, std::string value) { facts.emplace_back(std::move(key), std::move(value)); };
  auto number = [](long value) { return std::to_string(value); };
  auto numbers = [&number](std::initializer_list<long> values) {
    std::string out;
    for (long v : values) {
      if (!out.empty()) out += ' ';
      out += number(v);
    }
    return out;
  };

  wchar_t text[256];
  GetWindowTextW(window_, text, 256);
  fact("caption", ToUtf8(text));
  fact("style", number(static_cast<long>(static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)))));
  RECT outer, client;
  GetWindowRect(window_, &outer);
  GetClientRect(window_, &client);
  fact("window", numbers({outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}));
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  fact("client", numbers({origin.x, origin.y, client.right, client.bottom}));
  const SIZE max = MaxOuterSize();
  fact("max_outer", numbers({max.cx, max.cy}));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  fact("work_area", numbers({work.left, work.top, work.right - work.left, work.bottom - work.top}));
  fact("dpi", number(static_cast<long>(dpi_)));

  const HMENU menu = GetMenu(window_);
  fact("menu_items", number(GetMenuItemCount(menu)));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    fact("menu." + std::to_string(i), ToUtf8(text));
    const HMENU popup = GetSubMenu(menu, i);
    fact("menu." + std::to_string(i) + ".items", number(popup ? GetMenuItemCount(popup) : -1));
    for (int j = 0; popup && j < GetMenuItemCount(popup); ++j) {
      GetMenuStringW(popup, static_cast<UINT>(j), text, 256, MF_BYPOSITION);
      fact("menu." + std::to_string(i) + "." + std::to_string(j), ToUtf8(text));
    }
  }

  fact("exstyle", number(static_cast<long>(static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)))));
  // The system menu a line an item: "ID|KIND|TEXT", KIND separator, checked or item.
  const HMENU system = GetSystemMenu(window_, FALSE);
  fact("sysmenu_items", number(GetMenuItemCount(system)));
  for (int i = 0; i < GetMenuItemCount(system); ++i) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    item.dwTypeData = text;
    item.cch = 256;
    text[0] = L'\0';
    GetMenuItemInfoW(system, static_cast<UINT>(i), TRUE, &item);
    const char* kind = (item.fType & MFT_SEPARATOR) ? "separator" : (item.fState & MFS_CHECKED) ? "checked" : "item";
    fact("sysmenu." + std::to_string(i), number(static_cast<long>(item.wID)) + "|" + kind + "|" + ToUtf8(text));
  }

  fact("label_visible", label_.visible ? "1" : "0");
  fact("label_text", ToUtf8(labelText_));
  fact("label_points", number(label_.points));
  fact("label_rect", numbers({labelRect_.left, labelRect_.top, labelRect_.right, labelRect_.bottom}));
  LOGFONTW font{};
  GetObjectW(labelFont_, sizeof font, &font);
  fact("label_font", ToUtf8(font.lfFaceName) + " " + numbers({font.lfHeight, font.lfWeight, font.lfUnderline}));
  fact("timer", timerArmed_ ? "1" : "0");
  fact("cursor_hand", handCursor_ ? "1" : "0");
  fact("activations", number(activations_));
  watch_.Report().Facts(facts);
  return 0;
}

}  // namespace corvanel::app::win32
