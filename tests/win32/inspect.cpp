// corvanel-inspect: looks at and drives Corvanel's windows from another
// process under Wine, for the Wine tests. A console program: it prints what
// it finds on stdout, one key=value a line.
//
//   corvanel-inspect window TITLE TIMEOUT_MS [CLASS] the top-level window's rectangles, styles, state, whether in front
//   corvanel-inspect dialog TITLE TIMEOUT_MS         a message box: caption, children, owner
//   corvanel-inspect gone TITLE CLASS TIMEOUT_MS     waits until no such window is left
//   corvanel-inspect press TITLE BUTTON_ID           clicks a message box's button
//   corvanel-inspect size TITLE WIDTH HEIGHT         SetWindowPos from outside
//   corvanel-inspect show TITLE SW_VALUE             ShowWindow from outside (3 maximise, 9 restore)
//   corvanel-inspect post TITLE MESSAGE [WPARAM]     PostMessage, with wParam (0 unless given), lParam 0
//   corvanel-inspect record-url FILE ARG...          a stand-in browser: writes its arguments to FILE
//   corvanel-inspect accessible TITLE TIMEOUT_MS     the client's accessible object: name, role, children
//   corvanel-inspect follow TITLE CHILD              the accessible child's default action
//   corvanel-inspect tooltip TITLE TIMEOUT_MS        the text of a tooltip the window shows
//   corvanel-inspect resources TITLE                 the window's process: GDI and USER objects, handles, memory
//
// A TITLE of * matches any title.
//
// Exit: 0 done, 1 not found in time or a call failed, 2 wrong usage.

#include <windows.h>
#include <oleacc.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/win32/text_conversion.h"

namespace {

using corvanel::app::win32::ToUtf8;
using corvanel::app::win32::Widen;

// Line feeds and backslashes escaped, so a text with several lines stays on one.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

std::string TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return ToUtf8(text);
}

std::string ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return ToUtf8(name);
}

HWND WaitFor(const wchar_t* className, const std::wstring& title, long timeoutMs) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    const HWND found = FindWindowW(className, title == L"*" ? nullptr : title.c_str());
    if (found && IsWindowVisible(found)) return found;
    if (GetTickCount64() >= end) return nullptr;
    Sleep(50);
  }
}

void PrintRect(const char* key, const RECT& r) {
  std::printf("%s=%ld %ld %ld %ld\n", key, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

int Window(const std::wstring& title, long timeoutMs, const std::wstring& className) {
  const HWND window = WaitFor(className.empty() ? nullptr : className.c_str(), title, timeoutMs);
  if (!window) {
    std::printf("found=0\n");
    return 1;
  }
  RECT outer, client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  std::printf("found=1\nclass=%s\ncaption=%s\n", ClassOf(window).c_str(), TextOf(window).c_str());
  PrintRect("window", outer);
  std::printf("client=%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
  std::printf("style=%lu\nexstyle=%lu\nmaximized=%d\nenabled=%d\nforeground=%d\n",
              static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)),
              static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)), IsZoomed(window) ? 1 : 0,
              IsWindowEnabled(window) ? 1 : 0, GetForegroundWindow() == window ? 1 : 0);
  return 0;
}

int Dialog(const std::wstring& title, long timeoutMs) {
  const HWND box = WaitFor(L"#32770", title, timeoutMs);
  if (!box) {
    std::printf("found=0\n");
    return 1;
  }
  RECT r;
  GetWindowRect(box, &r);
  std::printf("found=1\ncaption=%s\n", Escape(TextOf(box)).c_str());
  PrintRect("rect", r);
  const HWND owner = GetWindow(box, GW_OWNER);
  std::printf("owner=%s\nowner_enabled=%d\n", owner ? Escape(TextOf(owner)).c_str() : "",
              owner && IsWindowEnabled(owner) ? 1 : 0);
  // Every child in z-order: class, control id, style, visible, holds an icon, text.
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const auto style = static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE));
    // An icon control may be there and empty: say whether it holds an icon.
    const bool icon = (style & SS_TYPEMASK) == SS_ICON && SendMessageW(child, STM_GETICON, 0, 0) != 0;
    std::printf("child=%s|%d|%lu|%d|%d|%s\n", ClassOf(child).c_str(), GetDlgCtrlID(child), style,
                IsWindowVisible(child) ? 1 : 0, icon ? 1 : 0, Escape(TextOf(child)).c_str());
  }
  return 0;
}

int Gone(const std::wstring& title, const std::wstring& className, long timeoutMs) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  const wchar_t* cls = className == L"-" ? nullptr : className.c_str();
  while (FindWindowW(cls, title == L"*" ? nullptr : title.c_str())) {
    if (GetTickCount64() >= end) {
      std::printf("gone=0\n");
      return 1;
    }
    Sleep(50);
  }
  std::printf("gone=1\n");
  return 0;
}

int Press(const std::wstring& title, int id) {
  const HWND box = WaitFor(L"#32770", title, 5000);
  if (!box) return 1;
  const HWND button = GetDlgItem(box, id);
  if (!button) return 1;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return 0;
}

int Size(const std::wstring& title, int width, int height) {
  const HWND window = WaitFor(nullptr, title, 5000);
  if (!window) return 1;
  return SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
}

int Show(const std::wstring& title, int command) {
  const HWND window = WaitFor(nullptr, title, 5000);
  if (!window) return 1;
  ShowWindow(window, command);
  return 0;
}

int Post(const std::wstring& title, UINT message, WPARAM wParam) {
  const HWND window = WaitFor(nullptr, title, 5000);
  if (!window) return 1;
  return PostMessageW(window, message, wParam, 0) ? 0 : 1;
}

int RecordUrl(const char* path, int count, char** args) {
  std::string out;
  for (int i = 0; i < count; ++i) out.append(args[i]).append("\n");
  FILE* file = std::fopen(path, "wb");
  if (!file) return 1;
  const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && ok ? 0 : 1;
}

std::string FromBstr(BSTR text) {
  const std::string out = text ? ToUtf8(std::wstring(text, SysStringLen(text))) : std::string();
  SysFreeString(text);
  return out;
}

VARIANT ChildId(LONG id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

// The window's client object, as a screen reader reaches it.
IAccessible* ClientObject(const std::wstring& title, long timeoutMs) {
  const HWND window = WaitFor(nullptr, title, timeoutMs);
  IAccessible* object = nullptr;
  if (!window || FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(&object))))
    return nullptr;
  return object;
}

// One line per accessible element: role|name|description|value|default action|state.
void PrintElement(IAccessible* object, const char* key, LONG id) {
  const VARIANT child = ChildId(id);
  BSTR name = nullptr, description = nullptr, value = nullptr, action = nullptr;
  object->get_accName(child, &name);
  object->get_accDescription(child, &description);
  object->get_accValue(child, &value);
  object->get_accDefaultAction(child, &action);
  VARIANT role, state;
  VariantInit(&role);
  VariantInit(&state);
  object->get_accRole(child, &role);
  object->get_accState(child, &state);
  std::printf("%s=%ld|%s|%s|%s|%s|%ld\n", key, role.vt == VT_I4 ? role.lVal : -1L, Escape(FromBstr(name)).c_str(),
              Escape(FromBstr(description)).c_str(), Escape(FromBstr(value)).c_str(), Escape(FromBstr(action)).c_str(),
              state.vt == VT_I4 ? state.lVal : -1L);
}

int Accessible(const std::wstring& title, long timeoutMs) {
  IAccessible* object = ClientObject(title, timeoutMs);
  if (!object) {
    std::printf("reached=0\n");
    return 1;
  }
  std::printf("reached=1\n");
  PrintElement(object, "self", CHILDID_SELF);
  LONG count = -1;
  object->get_accChildCount(&count);
  std::printf("children=%ld\n", count);
  for (LONG id = 1; id <= count; ++id) PrintElement(object, "child", id);
  object->Release();
  return 0;
}

int Follow(const std::wstring& title, LONG id) {
  IAccessible* object = ClientObject(title, 5000);
  if (!object) return 1;
  const ULONGLONG began = GetTickCount64();
  const HRESULT result = object->accDoDefaultAction(ChildId(id));
  std::printf("result=0x%08lx\nms=%llu\n", static_cast<unsigned long>(result),
              static_cast<unsigned long long>(GetTickCount64() - began));
  object->Release();
  return SUCCEEDED(result) ? 0 : 1;
}

struct TipSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindTip(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TipSearch*>(data);
  if (ClassOf(window) == "tooltips_class32" && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search->owner) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The text of a tooltip the window owns, once one shows, asked of the
// tooltip itself: WM_GETTEXT crosses processes.
int ToolTip(const std::wstring& title, long timeoutMs) {
  TipSearch search{WaitFor(nullptr, title, timeoutMs), nullptr};
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  while (search.owner && !search.found && GetTickCount64() < end) {
    EnumWindows(FindTip, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(50);
  }
  if (!search.found) {
    std::printf("found=0\n");
    return 1;
  }
  wchar_t text[512] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(search.found, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
  std::printf("found=1\ntext=%s\n", Escape(ToUtf8(text)).c_str());
  return 0;
}

// What the window's process holds, asked from outside as a task manager
// does. Each count comes with the call's error code: 0 with an error of 0
// is a count of none, or a call that only pretends to count.
int Resources(const std::wstring& title) {
  const HWND window = WaitFor(nullptr, title, 5000);
  DWORD pid = 0;
  if (window) GetWindowThreadProcessId(window, &pid);
  const HANDLE process = pid ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid) : nullptr;
  if (!process) {
    std::printf("found=0\n");
    return 1;
  }
  std::printf("found=1\npid=%lu\n", static_cast<unsigned long>(pid));
  const struct {
    const char* key;
    DWORD flags;
  } kinds[] = {{"gdi", GR_GDIOBJECTS}, {"user", GR_USEROBJECTS}, {"gdi_peak", 2}, {"user_peak", 4}};
  for (const auto& kind : kinds) {
    SetLastError(0);
    const DWORD count = GetGuiResources(process, kind.flags);
    std::printf("%s=%lu %lu\n", kind.key, static_cast<unsigned long>(count), static_cast<unsigned long>(GetLastError()));
  }
  DWORD handles = 0;
  SetLastError(0);
  const BOOL counted = GetProcessHandleCount(process, &handles);
  std::printf("handles=%lu %lu\n", counted ? static_cast<unsigned long>(handles) : 0UL,
              counted ? 0UL : static_cast<unsigned long>(GetLastError()));
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
    std::printf("private=%llu\nworking_set=%llu\npagefile=%llu\n", static_cast<unsigned long long>(memory.PrivateUsage),
                static_cast<unsigned long long>(memory.WorkingSetSize),
                static_cast<unsigned long long>(memory.PagefileUsage));
  } else {
    std::printf("memory_error=%lu\n", static_cast<unsigned long>(GetLastError()));
  }
  CloseHandle(process);
  return 0;
}

int Usage() {
  std::fprintf(stderr, "corvanel-inspect: usage: window|dialog|gone|press|size|show|post|record-url|accessible|follow|tooltip|resources ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  const std::wstring title = Widen(argv[2]);
  if (command == "window" && (argc == 4 || argc == 5))
    return Window(title, std::atol(argv[3]), argc == 5 ? Widen(argv[4]) : std::wstring());
  if (command == "dialog" && argc == 4) return Dialog(title, std::atol(argv[3]));
  if (command == "gone" && argc == 5) return Gone(title, Widen(argv[3]), std::atol(argv[4]));
  if (command == "press" && argc == 4) return Press(title, std::atoi(argv[3]));
  if (command == "size" && argc == 5) return Size(title, std::atoi(argv[3]), std::atoi(argv[4]));
  if (command == "show" && argc == 4) return Show(title, std::atoi(argv[3]));
  if (command == "post" && (argc == 4 || argc == 5))
    return Post(title, static_cast<UINT>(std::strtoul(argv[3], nullptr, 0)),
                argc == 5 ? static_cast<WPARAM>(std::strtoul(argv[4], nullptr, 0)) : 0);
  if (command == "record-url") return RecordUrl(argv[2], argc - 3, argv + 3);
  if (command == "tooltip" && argc == 4) return ToolTip(title, std::atol(argv[3]));
  if (command == "resources" && argc == 3) return Resources(title);
  if ((command == "accessible" || command == "follow") && argc == 4) {
    // Single-threaded, as a screen reader is: calls into the clock are marshalled to this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int code = command == "accessible" ? Accessible(title, std::atol(argv[3]))
                                             : Follow(title, static_cast<LONG>(std::atol(argv[3])));
    CoUninitialize();
    return code;
  }
  return Usage();
}
