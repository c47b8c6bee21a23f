#include "app/win32/watch_window.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <stdexcept>
#include <utility>

#include "app/layout.h"
#include "app/win32/time_text.h"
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
// The link's action, posted by its accessible object: a click on the label.
constexpr UINT kFollowLink = WM_APP + 2;

// The tick lands this long after the wall-clock second turns: the local
// clock moves in steps of the system's timer tick, 15.6 ms by default, and a
// reading within one step of the second may still show the old one.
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

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr);
  return out;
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

WatchWindow::WatchWindow(HINSTANCE instance, render::Frame::PictureSource facePicture,
                         render::Frame::PictureSource largePicture)
    : instance_(instance), watch_(*this, kPastTheSecondMs, std::move(facePicture), std::move(largePicture)) {}

WatchWindow::~WatchWindow() {
  ReleaseAccessible();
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
  accessible_ = new WatchAccessible(window_, kFollowLink);
  watch_.FormCreate(Metrics());
  created_ = true;

  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  if (watch_.Report().On()) PostMessageW(window_, kWriteTestReport, 0, 0);
}

// ---------------------------------------------------------------------------
// WatchHost

ClockReading WatchWindow::Now() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {{now.wHour, now.wMinute, now.wSecond}, now.wMilliseconds};
}

void WatchWindow::ArmTimer(int delayMs) {
  timerArmed_ = SetTimer(window_, kTimerId, static_cast<UINT>(delayMs), nullptr) != 0;
  if (!timerArmed_) throw std::runtime_error("Not enough timers available");
}

void WatchWindow::StopTimer() {
  timerArmed_ = false;
  KillTimer(window_, kTimerId);
}

void WatchWindow::Present(const render::Frame& frame, render::Rect damaged) {
  const render::Size size = frame.GetSize();
  if (size.width != bmpTop_.Width() || size.height != bmpTop_.Height()) bmpTop_.SetSize(size.width, size.height);
  ComposeTop(ToRect(damaged));
}

void WatchWindow::ShowLabel(const LabelState& label) {
  label_ = label;
  MakeLabelFont();
  const RECT before = labelRect_;
  labelRect_ = {label.topLeft.x, label.topLeft.y, label.topLeft.x + labelExtent_.cx,
                label.topLeft.y + labelExtent_.cy};
  // The old place shows the face again, the new one the label.
  ComposeTop(before);
  ComposeTop(labelRect_);
  if (!accessible_) return;
  const bool wasShown = accessible_->LinkShown();
  accessible_->SetLink(label.visible, labelRect_, labelText_, Widen(link::kSiteAddress));
  if (label.visible != wasShown) {
    // Tools drop the link from the client's children, or add it.
    NotifyWinEvent(label.visible ? EVENT_OBJECT_CREATE : EVENT_OBJECT_DESTROY, window_, OBJID_CLIENT,
                   WatchAccessible::kLink);
    NotifyWinEvent(EVENT_OBJECT_REORDER, window_, OBJID_CLIENT, CHILDID_SELF);
  }
}

ShownLabel WatchWindow::LabelShown() {
  LOGFONTW font{};
  GetObjectW(labelFont_, sizeof font, &font);
  return {{labelRect_.left, labelRect_.top, labelRect_.right, labelRect_.bottom}, Narrow(font.lfFaceName)};
}

void WatchWindow::ShowTimeTexts() {
  if (!accessible_) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  accessible_->SetTimeTexts(AccessibleTimeName(now), AccessibleTimeDescription(now));
  // The watch tells tools its name changed; the window's description, which
  // a reader would speak for the window in focus, is only read.
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_, OBJID_CLIENT, WatchAccessible::kWatch);
}

void WatchWindow::ShowAbout(std::string_view text) {
  MessageBoxW(window_, Widen(text).c_str(), Widen(link::kAboutBoxTitle).c_str(), MB_OK | MB_ICONINFORMATION);
}

void WatchWindow::ShowMessage(std::string_view text) {
  MessageBoxW(window_, Widen(text).c_str(), Widen(link::kAppTitle).c_str(), MB_OK);
}

void WatchWindow::ShowError(std::string_view text) {
  MessageBoxW(window_, Widen(text).c_str(), Widen(link::kAppTitle).c_str(), MB_OK | MB_ICONERROR);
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
  } catch (...) {
    self->watch_.ShowEscapedError();
  }
  return 0;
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
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      // The label's place and the font rule's 96-DPI width at the new DPI,
      // even where the client kept its size; then the same points' font.
      OnSize();
      ShowLabel(label_);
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
      watch_.Timer1Timer();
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
      if (watch_.LabelButtonDown(InLabel(at))) SetCapture(window_);
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const bool click = watch_.LabelButtonUp(InLabel(at));
      if (GetCapture() == window_) ReleaseCapture();
      if (click) watch_.Label1Click();
      return 0;
    }
    case WM_CAPTURECHANGED:
      watch_.LabelButtonCancelled();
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
      watch_.FormClose();
      ReleaseAccessible();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
    case WM_GETOBJECT:
      if (accessible_ && static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT)
        return LresultFromObject(__uuidof(IAccessible), wParam, accessible_);
      break;
    case kFollowLink:
      if (watch_.LabelVisible()) watch_.Label1Click();
      return 0;
    case kWriteTestReport:
      WriteTestReport();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

WindowMetrics WatchWindow::Metrics() const {
  RECT client;
  GetClientRect(window_, &client);
  RECT outer;
  GetWindowRect(window_, &outer);
  const int outerWidth = MulDiv(outer.right - outer.left, USER_DEFAULT_SCREEN_DPI, static_cast<int>(dpi_));
  return {{client.right, client.bottom}, client.bottom, static_cast<int>(dpi_), outerWidth};
}

void WatchWindow::OnSize() {
  if (!created_ || IsIconic(window_)) return;
  const WindowMetrics metrics = Metrics();
  // A client squeezed to nothing (the border dragged all the way in) has
  // no watch to draw; the last frame stays until there is room again.
  if (metrics.frame.width <= 0 || metrics.frame.height <= 0) return;
  watch_.FormResize(metrics);
}

void WatchWindow::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window_, &paint);
  const RECT& r = paint.rcPaint;
  if (bmpTop_.Width() > 0 && r.right > r.left && r.bottom > r.top)
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, bmpTop_.Dc(), r.left, r.top, SRCCOPY);
  // Only between a resize and its first frame can the client reach past
  // the frame; the form's own colour fills that.
  const HRGN outside = CreateRectRgnIndirect(&r);
  const HRGN inFrame = CreateRectRgn(0, 0, bmpTop_.Width(), bmpTop_.Height());
  if (outside && inFrame && CombineRgn(outside, outside, inFrame, RGN_DIFF) != NULLREGION)
    FillRgn(dc, outside, GetSysColorBrush(COLOR_BTNFACE));
  if (outside) DeleteObject(outside);
  if (inFrame) DeleteObject(inFrame);
  EndPaint(window_, &paint);
}

bool WatchWindow::OnSetCursor() {
  if (!label_.visible) return false;
  POINT at;
  if (!GetCursorPos(&at) || !ScreenToClient(window_, &at) || !InLabel(at)) return false;
  RECT client;
  GetClientRect(window_, &client);
  if (!PtInRect(&client, at)) return false;
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return true;
}

SIZE WatchWindow::MaxOuterSize() const {
  static const auto adjustForDpi = User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
  const int side = ScaleToDpi(kDesignSide, static_cast<int>(dpi_));
  RECT r{0, 0, side, side};
  if (adjustForDpi) {
    adjustForDpi(&r, kStyle, TRUE, kExStyle, dpi_);
  } else {
    AdjustWindowRectEx(&r, kStyle, TRUE, kExStyle);
  }
  return {r.right - r.left, r.bottom - r.top};
}

void WatchWindow::MakeLabelFont() {
  if (labelFont_ && fontPoints_ == label_.points && fontDpi_ == dpi_) return;
  const HFONT font = CreateFontW(-MulDiv(label_.points, static_cast<int>(dpi_), 72), 0, 0, 0, FW_BOLD, FALSE, TRUE,
                                 FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, L"Arial");
  if (!font) throw std::runtime_error("Cannot create the link's font");
  RECT text{0, 0, 0, 0};
  const HDC dc = GetDC(window_);
  if (!dc) {
    DeleteObject(font);
    throw std::runtime_error("Cannot measure the link's font");
  }
  const HGDIOBJ previous = SelectObject(dc, font);
  DrawTextW(dc, labelText_.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(window_, dc);
  if (labelFont_) DeleteObject(labelFont_);
  labelFont_ = font;
  fontPoints_ = label_.points;
  fontDpi_ = dpi_;
  labelExtent_ = {text.right, text.bottom};
}

void WatchWindow::ComposeTop(RECT r) {
  const render::Frame& frame = watch_.Frame();
  // Between a size change and its first frame the two differ; that frame
  // draws all of bmpTop anyway.
  if (frame.GetSize() != render::Size{bmpTop_.Width(), bmpTop_.Height()}) return;
  RECT inTop;
  const RECT top{0, 0, bmpTop_.Width(), bmpTop_.Height()};
  if (!IntersectRect(&inTop, &r, &top)) return;
  // GDI may still be drawing into the section from an earlier call.
  GdiFlush();
  render::Surface pixels = bmpTop_.Pixels();
  frame.Draw({inTop.left, inTop.top, inTop.right, inTop.bottom}, pixels);
  RECT under;
  if (label_.visible && IntersectRect(&under, &inTop, &labelRect_)) {
    const HDC dc = bmpTop_.Dc();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, under.left, under.top, under.right, under.bottom);
    SelectObject(dc, labelFont_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT text = labelRect_;
    DrawTextW(dc, labelText_.c_str(), -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    RestoreDC(dc, saved);
  }
  InvalidateRect(window_, &inTop, FALSE);
}

void WatchWindow::ReleaseAccessible() {
  if (!accessible_) return;
  accessible_->Disconnect();
  CoDisconnectObject(accessible_, 0);
  accessible_->Release();
  accessible_ = nullptr;
}

bool WatchWindow::InLabel(POINT clientPoint) const {
  return label_.visible && PtInRect(&labelRect_, clientPoint) != FALSE;
}

// For the Wine tests: what the window is, as its own process sees it (a
// menu cannot be read from another process under Wine).
void WatchWindow::WriteTestReport() {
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
  fact("caption", Narrow(text));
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
    fact("menu." + std::to_string(i), Narrow(text));
    const HMENU popup = GetSubMenu(menu, i);
    fact("menu." + std::to_string(i) + ".items", number(popup ? GetMenuItemCount(popup) : -1));
    for (int j = 0; popup && j < GetMenuItemCount(popup); ++j) {
      GetMenuStringW(popup, static_cast<UINT>(j), text, 256, MF_BYPOSITION);
      fact("menu." + std::to_string(i) + "." + std::to_string(j), Narrow(text));
    }
  }

  fact("label_visible", label_.visible ? "1" : "0");
  fact("label_text", Narrow(labelText_));
  fact("label_points", number(label_.points));
  fact("label_rect", numbers({labelRect_.left, labelRect_.top, labelRect_.right, labelRect_.bottom}));
  LOGFONTW font{};
  GetObjectW(labelFont_, sizeof font, &font);
  fact("label_font", Narrow(font.lfFaceName) + " " + numbers({font.lfHeight, font.lfWeight, font.lfUnderline}));
  fact("timer", timerArmed_ ? "1" : "0");
  fact("cursor_hand", handCursor_ ? "1" : "0");
  fact("activations", number(activations_));
  watch_.Report().Facts(facts);
}

}  // namespace corvanel::app::win32
