#include "app/win32/watch_window.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "link/site.h"
#include "link/texts.h"

namespace corvanel::app::win32 {
namespace {

constexpr wchar_t kClassName[] = L"CorvanelWatch";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;  // sizeable, system menu, minimise, maximise
constexpr DWORD kExStyle = 0;
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kVisitId = 101;
constexpr UINT kAboutId = 102;
// Only sent by the Wine tests, and only answered when they asked for a report.
constexpr UINT kWriteTestReport = WM_APP + 1;

// The stored layout, in pixels at 96 DPI.
constexpr int kDesignClient = 320;
constexpr int kLabelLeft = 8;
constexpr int kLabelBottomOffset = 320 - 296;  // the label's top, from the client's bottom
constexpr int kStoredLabelPoints = 12;         // the stored -16 px, until the first resize

// The tick lands this long after the wall-clock second turns, so a timer
// that fires a little late or a little early still reads the new second.
constexpr int kPastTheSecondMs = 15;

// Calls of Windows 10 (1607 and later), looked up so the program still
// starts on older systems, where the whole desktop has one DPI.
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

template <typename Fn>
Fn User32Function(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return nullptr;
  // Through void(*)(), the one function type every other converts to quietly.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

UINT DpiForWindow(HWND window) {
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpiForWindow) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi != 0) return dpi;
  }
  const HDC dc = GetDC(window);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
  if (dc) ReleaseDC(window, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

RECT ToRect(render::Rect r) { return RECT{r.left, r.top, r.right, r.bottom}; }

bool Meets(const RECT& a, const RECT& b) {
  RECT both;
  return IntersectRect(&both, &a, &b) != FALSE;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

std::optional<std::wstring> Environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length);
  return value;
}

}  // namespace

std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
  return out;
}

// ---------------------------------------------------------------------------

Dib::~Dib() { Release(); }

void Dib::Release() {
  if (dc_) {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

void Dib::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  Release();
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: rows top-down, as the surfaces hold them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  dc_ = CreateCompatibleDC(nullptr);
  if (!bitmap_ || !dc_ || !bits) {
    Release();
    throw std::runtime_error("Out of system resources: cannot create a bitmap for the watch");
  }
  previous_ = SelectObject(dc_, bitmap_);
  bits_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
}

// ---------------------------------------------------------------------------

WatchWindow::WatchWindow(HINSTANCE instance, render::Surface facePicture, render::Surface largePicture)
    : instance_(instance), watch_(*this, std::move(facePicture), std::move(largePicture)) {
  testReport_ = Environment(L"CORVANEL_TEST_REPORT");
}

WatchWindow::~WatchWindow() {
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (labelFont_) DeleteObject(labelFont_);
}

void WatchWindow::Create(int showCommand) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &WatchWindow::WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = LoadIconW(instance_, L"MAINICON");
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance_, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = nullptr;  // every pixel comes from the frame: nothing to erase
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass)) throw std::runtime_error("Cannot register the window class");

  menu_ = CreateMenu();
  const HMENU about = CreatePopupMenu();
  if (!menu_ || !about) throw std::runtime_error("Cannot create the menu");
  AppendMenuW(about, MF_STRING, kVisitId, Widen(link::VisitCommandCaption()).c_str());
  AppendMenuW(about, MF_STRING, kAboutId, Widen(link::kAboutCommandCaption).c_str());
  AppendMenuW(menu_, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(about), Widen(link::kMenuCaption).c_str());

  window_ = CreateWindowExW(kExStyle, kClassName, Widen(link::kAppTitle).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menu_, instance_, this);
  if (!window_) {
    DestroyMenu(menu_);
    throw std::runtime_error("Cannot create the main window");
  }

  // Sized for the watch at the DPI of the monitor the window was placed on,
  // and centred on that monitor's work area.
  dpi_ = DpiForWindow(window_);
  const SIZE outer = MaxOuterSize();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const int x = work.left + (work.right - work.left - outer.cx) / 2;
  const int y = work.top + (work.bottom - work.top - outer.cy) / 2;
  SetWindowPos(window_, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);

  labelText_ = Widen(link::kSiteLabel);
  SetLabelFontSize(kStoredLabelPoints);

  RECT client;
  GetClientRect(window_, &client);
  watch_.FormCreate({std::max(1L, client.right), std::max(1L, client.bottom)});
  created_ = true;
  OnSize();

  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  if (testReport_) PostMessageW(window_, kWriteTestReport, 0, 0);
}

// ---------------------------------------------------------------------------
// WatchHost

render::WallTime WatchWindow::Now() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  lastMilliseconds_ = now.wMilliseconds;
  return {now.wHour, now.wMinute, now.wSecond};
}

void WatchWindow::ShowFrame(const render::Surface& display, render::Rect damaged) {
  if (display.Width() != frame_.Width() || display.Height() != frame_.Height()) {
    frame_.SetSize(display.Width(), display.Height());
    back_.SetSize(display.Width(), display.Height());
  }
  const render::Rect r = render::Intersect(damaged, display.Bounds());
  if (r.Empty()) return;
  // GDI may still be drawing into the section from an earlier call.
  GdiFlush();
  const size_t bytes = static_cast<size_t>(r.Width()) * sizeof(render::Pixel);
  for (int32_t y = r.top; y < r.bottom; ++y) std::memcpy(frame_.Row(y) + r.left, display.Row(y) + r.left, bytes);
  const RECT changed = ToRect(r);
  InvalidateRect(window_, &changed, FALSE);
}

void WatchWindow::SetLabelVisible(bool visible) {
  if (visible == labelVisible_) return;
  labelVisible_ = visible;
  if (!visible) labelPressed_ = false;
  InvalidateRect(window_, &labelRect_, FALSE);
}

void WatchWindow::SetLabelFontSize(int points) {
  const HFONT font = CreateFontW(-MulDiv(points, static_cast<int>(dpi_), 72), 0, 0, 0, FW_BOLD, FALSE, TRUE, FALSE,
                                 ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, L"Arial");
  if (!font) throw std::runtime_error("Cannot create the link's font");
  if (labelFont_) DeleteObject(labelFont_);
  labelFont_ = font;
  labelPoints_ = points;
  LayoutLabel();
}

void WatchWindow::SetTimerEnabled(bool enabled) {
  timerEnabled_ = enabled;
  if (enabled) {
    ArmTimer();
  } else {
    KillTimer(window_, kTimerId);
  }
}

void WatchWindow::ShowAbout(std::string_view text) {
  MessageBoxW(window_, Widen(text).c_str(), Widen(link::kAboutBoxTitle).c_str(), MB_OK | MB_ICONINFORMATION);
}

void WatchWindow::ShowMessage(std::string_view text) {
  MessageBoxW(window_, Widen(text).c_str(), Widen(link::kAppTitle).c_str(), MB_OK);
}

bool WatchWindow::Open(std::string_view url) {
  const std::string address(url);
  const HINSTANCE result = ShellExecuteA(nullptr, "open", address.c_str(), "", "", SW_SHOWNORMAL);
  // The old convention: a value above 32 means the shell started something.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CALLBACK WatchWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<WatchWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<WatchWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // Nothing may unwind through the system's frames: whatever a handler
  // throws is shown here, and the window carries on.
  try {
    return self->Handle(message, wParam, lParam);
  } catch (const std::exception& e) {
    self->ShowError(e.what());
  } catch (...) {
    self->ShowError("Unexpected error");
  }
  return 0;
}

void WatchWindow::ShowError(const char* what) {
  // Ticks keep coming while the box is open; one box at a time is enough.
  if (showingError_) return;
  showingError_ = true;
  MessageBoxW(window_, Widen(what).c_str(), Widen(link::kAppTitle).c_str(), MB_OK | MB_ICONERROR);
  showingError_ = false;
}

LRESULT WatchWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = window_;  // WM_NCDESTROY forgets it before the default handling
  switch (message) {
    case WM_GETMINMAXINFO: {
      // Dragging and maximising both stop at the size that holds a
      // 320 x 320 watch: the window can only be made smaller.
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      const SIZE outer = MaxOuterSize();
      info->ptMaxTrackSize = {outer.cx, outer.cy};
      info->ptMaxSize = {outer.cx, outer.cy};
      return 0;
    }
    case WM_SIZE:
      OnSize();
      return 0;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wParam);
      SetLabelFontSize(labelPoints_);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ACTIVATE:
      if (created_ && LOWORD(wParam) != WA_INACTIVE) {
        ++activations_;
        watch_.FormActivate();
      }
      break;
    case WM_TIMER:
      if (wParam != kTimerId) break;
      try {
        watch_.Timer1Timer();
      } catch (...) {
        if (timerEnabled_) ArmTimer();
        throw;
      }
      if (timerEnabled_) ArmTimer();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SETCURSOR:
      handCursor_ = OnSetCursor();
      if (handCursor_) return TRUE;
      break;
    case WM_LBUTTONDOWN: {
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (labelVisible_ && InLabel(at)) {
        labelPressed_ = true;
        SetCapture(window_);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // A click is a press and a release both on the label.
      const bool click = labelPressed_ && labelVisible_ && InLabel(at);
      labelPressed_ = false;
      if (GetCapture() == window_) ReleaseCapture();
      if (click) watch_.Label1Click();
      return 0;
    }
    case WM_CAPTURECHANGED:
      labelPressed_ = false;
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && LOWORD(wParam) == kVisitId) {
        watch_.mnuVisitClick();
        return 0;
      }
      if (HIWORD(wParam) == 0 && LOWORD(wParam) == kAboutId) {
        watch_.mnuAboutCorvanelClick();
        return 0;
      }
      break;
    case WM_CLOSE:
      watch_.FormClose();
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      KillTimer(window_, kTimerId);
      timerEnabled_ = false;
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
    case kWriteTestReport:
      if (testReport_) WriteTestReport();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void WatchWindow::OnSize() {
  if (!created_ || IsIconic(window_)) return;
  RECT client;
  GetClientRect(window_, &client);
  // A client squeezed to nothing (the border dragged all the way in) has
  // no watch to draw; the last frame stays until there is room again.
  if (client.right <= 0 || client.bottom <= 0) return;
  RECT outer;
  GetWindowRect(window_, &outer);
  const int outerWidth = MulDiv(outer.right - outer.left, USER_DEFAULT_SCREEN_DPI, static_cast<int>(dpi_));
  watch_.FormResize({client.right, client.bottom}, outerWidth);
  // Anchored to the bottom: the label moves with the client's height.
  LayoutLabel();
}

void WatchWindow::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window_, &paint);
  const RECT& r = paint.rcPaint;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  if (frame_.Width() > 0 && width > 0 && height > 0) {
    BitBlt(back_.Dc(), r.left, r.top, width, height, frame_.Dc(), r.left, r.top, SRCCOPY);
    if (labelVisible_ && Meets(labelRect_, r)) {
      const int saved = SaveDC(back_.Dc());
      IntersectClipRect(back_.Dc(), r.left, r.top, r.right, r.bottom);
      SelectObject(back_.Dc(), labelFont_);
      SetBkMode(back_.Dc(), TRANSPARENT);
      SetTextColor(back_.Dc(), RGB(255, 255, 255));
      RECT text = labelRect_;
      DrawTextW(back_.Dc(), labelText_.c_str(), -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
      RestoreDC(back_.Dc(), saved);
    }
    BitBlt(dc, r.left, r.top, width, height, back_.Dc(), r.left, r.top, SRCCOPY);
  }
  // Only between a resize and its first frame can the client reach past
  // the frame; the form's own colour fills that.
  const HRGN outside = CreateRectRgnIndirect(&r);
  const HRGN inFrame = CreateRectRgn(0, 0, frame_.Width(), frame_.Height());
  if (outside && inFrame && CombineRgn(outside, outside, inFrame, RGN_DIFF) != NULLREGION)
    FillRgn(dc, outside, GetSysColorBrush(COLOR_BTNFACE));
  if (outside) DeleteObject(outside);
  if (inFrame) DeleteObject(inFrame);
  EndPaint(window_, &paint);
}

bool WatchWindow::OnSetCursor() {
  if (!labelVisible_) return false;
  POINT at;
  if (!GetCursorPos(&at) || !ScreenToClient(window_, &at) || !InLabel(at)) return false;
  RECT client;
  GetClientRect(window_, &client);
  if (!PtInRect(&client, at)) return false;
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return true;
}

void WatchWindow::ArmTimer() {
  // One-shot in effect: each tick sets the next for just past the coming
  // wall-clock second, so the hands never drift against the clock.
  const UINT delay = static_cast<UINT>(1000 - lastMilliseconds_ + kPastTheSecondMs);
  if (!SetTimer(window_, kTimerId, delay, nullptr)) throw std::runtime_error("Not enough timers available");
}

SIZE WatchWindow::MaxOuterSize() const {
  static const auto adjustForDpi = User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
  RECT r{0, 0, Scale(kDesignClient), Scale(kDesignClient)};
  if (adjustForDpi) {
    adjustForDpi(&r, kStyle, TRUE, kExStyle, dpi_);
  } else {
    AdjustWindowRectEx(&r, kStyle, TRUE, kExStyle);
  }
  return {r.right - r.left, r.bottom - r.top};
}

int WatchWindow::Scale(int designPixels) const {
  return MulDiv(designPixels, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
}

void WatchWindow::LayoutLabel() {
  if (!window_ || !labelFont_) return;
  RECT client;
  GetClientRect(window_, &client);
  RECT text{0, 0, 0, 0};
  const HDC dc = GetDC(window_);
  if (!dc) return;
  const HGDIOBJ previous = SelectObject(dc, labelFont_);
  DrawTextW(dc, labelText_.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(window_, dc);
  const int left = Scale(kLabelLeft);
  const int top = client.bottom - Scale(kLabelBottomOffset);
  const RECT placed{left, top, left + text.right, top + text.bottom};
  // The old place shows the face again, the new one the label.
  InvalidateRect(window_, &labelRect_, FALSE);
  labelRect_ = placed;
  InvalidateRect(window_, &labelRect_, FALSE);
}

bool WatchWindow::InLabel(POINT clientPoint) const { return PtInRect(&labelRect_, clientPoint) != FALSE; }

// For the Wine tests: what the window is, as its own process sees it (a
// menu cannot be read from another process under Wine).
void WatchWindow::WriteTestReport() const {
  std::string out;
  auto line = [&out](std::string_view key, const std::string& value) {
    out.append(key).append("=").append(value).append("\n");
  };
  auto number = [](long value) { return std::to_string(value); };

  wchar_t text[256];
  GetWindowTextW(window_, text, 256);
  line("caption", Narrow(text));
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
  line("style", number(static_cast<long>(style)));
  RECT outer, client;
  GetWindowRect(window_, &outer);
  GetClientRect(window_, &client);
  line("window", number(outer.left) + " " + number(outer.top) + " " + number(outer.right - outer.left) + " " +
                     number(outer.bottom - outer.top));
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  line("client", number(origin.x) + " " + number(origin.y) + " " + number(client.right) + " " + number(client.bottom));
  const SIZE max = MaxOuterSize();
  line("max_outer", number(max.cx) + " " + number(max.cy));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  line("work_area", number(work.left) + " " + number(work.top) + " " + number(work.right - work.left) + " " +
                        number(work.bottom - work.top));
  line("dpi", number(static_cast<long>(dpi_)));

  const HMENU menu = GetMenu(window_);
  line("menu_items", number(GetMenuItemCount(menu)));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    line("menu." + std::to_string(i), Narrow(text));
    const HMENU popup = GetSubMenu(menu, i);
    line("menu." + std::to_string(i) + ".items", number(popup ? GetMenuItemCount(popup) : -1));
    for (int j = 0; popup && j < GetMenuItemCount(popup); ++j) {
      GetMenuStringW(popup, static_cast<UINT>(j), text, 256, MF_BYPOSITION);
      line("menu." + std::to_string(i) + "." + std::to_string(j), Narrow(text));
    }
  }

  line("label_visible", labelVisible_ ? "1" : "0");
  line("label_text", Narrow(labelText_));
  line("label_points", number(labelPoints_));
  line("label_rect", number(labelRect_.left) + " " + number(labelRect_.top) + " " + number(labelRect_.right) + " " +
                         number(labelRect_.bottom));
  LOGFONTW font{};
  GetObjectW(labelFont_, sizeof font, &font);
  line("label_font", Narrow(font.lfFaceName) + " " + number(font.lfHeight) + " " + number(font.lfWeight) + " " +
                         number(font.lfUnderline));
  line("timer", timerEnabled_ ? "1" : "0");
  line("cursor_hand", handCursor_ ? "1" : "0");
  line("activations", number(activations_));

  // Whole or not at all: the test reads the file as soon as it appears.
  const std::wstring temp = *testReport_ + L".tmp";
  const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
  CloseHandle(file);
  if (ok && written == out.size()) MoveFileExW(temp.c_str(), testReport_->c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace corvanel::app::win32
