// The facts the window tests ask the window for: what it is, as its own
// process sees it (a menu cannot be read from another process under Wine).

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/win32/text_conversion.h"
#include "app/win32/watch_window.h"

namespace corvanel::app::win32 {

namespace {

using Facts = std::vector<std::pair<std::string, std::string>>;

// Gathers readings of the live window as key and text pairs in one vector, in the order they are
// added. Small helpers turn integers, rectangles, style words and menu entries into strings, and
// the two menu walkers append one entry per item. OnReportFacts mixes Win32 queries with the
// window's own fields, then hands the finished list to the report in a single call.
std::string Number(long value) { return std::to_string(value); }

// Apart by single spaces, as the tests split them.
std::string Numbers(std::initializer_list<long> values) {
  std::string out;
  for (long v : values) {
    if (!out.empty()) out += ' ';
    out += Number(v);
  }
  return out;
}

// Left, top, width and height.
std::string Box(const RECT& r) { return Numbers({r.left, r.top, r.right - r.left, r.bottom - r.top}); }

// The DWORD cast keeps the low 32 bits. As long is 32 bits on Windows, a style with the top bit
// set prints as a negative number.
std::string Styles(HWND window, int which) {
  return Number(static_cast<long>(static_cast<DWORD>(GetWindowLongPtrW(window, which))));
}

std::string ItemText(HMENU menu, int position) {
  // Starts empty, so an item without text gives an empty string; captions are cut at 255
  // characters.
  wchar_t text[256] = L"";
  GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return ToUtf8(text);
}

// The menu bar's captions, and each popup's item by item.
void AddMenuBar(Facts& facts, HMENU menu) {
  // A window without a menu gives a count of -1, and the loop is skipped.
  facts.emplace_back("menu_items", Number(GetMenuItemCount(menu)));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const std::string key = "menu." + std::to_string(i);
    facts.emplace_back(key, ItemText(menu, i));
    const HMENU popup = GetSubMenu(menu, i);
    // -1 marks an entry that opens no popup, as distinct from 0 for an empty one.
    facts.emplace_back(key + ".items", Number(popup ? GetMenuItemCount(popup) : -1));
    for (int j = 0; popup && j < GetMenuItemCount(popup); ++j)
      facts.emplace_back(key + "." + std::to_string(j), ItemText(popup, j));
  }
}

// The system menu a line an item: "ID|KIND|TEXT", KIND separator, checked or item.
void AddSystemMenu(Facts& facts, HMENU system) {
  facts.emplace_back("sysmenu_items", Number(GetMenuItemCount(system)));
  for (int i = 0; i < GetMenuItemCount(system); ++i) {
    wchar_t text[256] = L"";
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    item.dwTypeData = text;
    // The call overwrites cch with the text's length, so it is set again for each item.
    item.cch = 256;
    GetMenuItemInfoW(system, static_cast<UINT>(i), TRUE, &item);
    // The separator test comes first, so a checked separator still reports as separator.
    const char* kind = (item.fType & MFT_SEPARATOR) ? "separator" : (item.fState & MFS_CHECKED) ? "checked" : "item";
    const std::string id = Number(static_cast<long>(item.wID));
    facts.emplace_back("sysmenu." + std::to_string(i), id + "|" + kind + "|" + ToUtf8(text));
  }
}

}  // namespace

LRESULT WatchWindow::OnReportFacts() {
  Facts facts;
  wchar_t caption[256];
  GetWindowTextW(window_, caption, 256);
  facts.emplace_back("caption", ToUtf8(caption));
  facts.emplace_back("style", Styles(window_, GWL_STYLE));
  RECT outer, client;
  GetWindowRect(window_, &outer);
  GetClientRect(window_, &client);
  // The client rectangle starts at 0,0, so its right and bottom are already width and height; only
  // the origin needs converting to the screen.
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  facts.emplace_back("window", Box(outer));
  facts.emplace_back("client", Numbers({origin.x, origin.y, client.right, client.bottom}));
  const SIZE max = MaxOuterSize();
  facts.emplace_back("max_outer", Numbers({max.cx, max.cy}));
  facts.emplace_back("work_area", Box(WorkArea()));
  facts.emplace_back("dpi", Number(static_cast<long>(dpi_)));

  AddMenuBar(facts, GetMenu(window_));
  facts.emplace_back("exstyle", Styles(window_, GWL_EXSTYLE));
  // FALSE fetches the menu as it stands; TRUE would reset it to the default.
  AddSystemMenu(facts, GetSystemMenu(window_, FALSE));

  facts.emplace_back("label_visible", label_.visible ? "1" : "0");
  facts.emplace_back("label_text", ToUtf8(labelText_));
  facts.emplace_back("label_points", Number(label_.points));
  // Edges here, not width and height as in Box.
  facts.emplace_back("label_rect", Numbers({labelRect_.left, labelRect_.top, labelRect_.right, labelRect_.bottom}));
  LOGFONTW font{};
  GetObjectW(labelFont_, sizeof font, &font);
  // A family name may hold spaces, so the three numbers are the last three fields.
  facts.emplace_back("label_font",
                     ToUtf8(font.lfFaceName) + " " + Numbers({font.lfHeight, font.lfWeight, font.lfUnderline}));
  facts.emplace_back("timer", timerArmed_ ? "1" : "0");
  facts.emplace_back("cursor_hand", handCursor_ ? "1" : "0");
  facts.emplace_back("activations", Number(activations_));
  watch_.Report().Facts(facts);
  return 0;
}

}  // namespace corvanel::app::win32
