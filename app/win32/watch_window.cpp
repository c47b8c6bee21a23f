#include "app/win32/watch_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "app/layout.h"
#include "app/win32/text_conversion.h"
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
// A command of ours in the system menu: below the system's own (0xF000 and
// up), its low four bits clear, which the system keeps for itself.
constexpr UINT kAlwaysOnTopId = 0x0100;
constexpr wchar_t kAlwaysOnTopCaption[] = L"Always on top";
// Only sent by the window tests, and only answered when they asked for a report.
constexpr UINT kReportFacts = WM_APP + 1;
// The link's action, posted by its accessible object: a click on the label.
constexpr UINT kFollowLink = WM_APP + 2;
// The test report opens as plain "w": Windows hands a program it starts (the
// browser the site opens in) no handle unless asked to.
constexpr char kReportMode[] = "w";

// A tick lands this long past the wall-clock second, so it reads the new
// second: the local clock moves in steps of the system's timer tick, and a
// reading within one step of the second may still show the old one.
constexpr int kAfterSecondMs = 15;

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

bool IsTopmost(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, L"MAINICON");
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = nullptr;  // every pixel comes from bmpTop: nothing to erase
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass)) throw std::runtime_error("Cannot register the window class");
}

HMENU MakeMenuBar() {
  const HMENU bar = CreateMenu();
  const HMENU about = CreatePopupMenu();
  if (!bar || !about) throw std::runtime_error("Cannot create the menu");
  AppendMenuW(about, MF_STRING, kVisitId, Widen(link::VisitCommandCaption()).c_str());
  AppendMenuW(about, MF_STRING, kAboutId, Widen(link::kAboutCommandCaption).c_str());
  AppendMenuW(bar, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(about), Widen(link::kMenuCaption).c_str());
  return bar;
}

// Below the system menu's standard entries; the window starts among the others.
void AddAlwaysOnTopItem(HWND window) {
  const HMENU system = GetSystemMenu(window, FALSE);
  if (!system) return;
  AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(system, MF_STRING | MF_UNCHECKED, kAlwaysOnTopId, kAlwaysOnTopCaption);
}

}  // namespace

WatchWindow::WatchWindow(HINSTANCE instance, render::Frame::PictureSource facePicture,
                         render::Frame::PictureSource largePicture)
    : instance_(instance),
      watch_(*this, kAfterSecondMs, std::move(facePicture), std::move(largePicture),
             WindowReport::FromEnvironment(kReportMode)) {}

WatchWindow::~WatchWindow() {
  ReleaseAccessible();
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (labelFont_) DeleteObject(labelFont_);
}

void WatchWindow::Create(int showCommand) {
  RegisterWindowClass(instance_, &WatchWindow::WindowProc);
  menu_ = MakeMenuBar();
  window_ = CreateWindowExW(kExStyle, kClassName, Widen(link::kAppTitle).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menu_, instance_, this);
  if (!window_) {
    DestroyMenu(menu_);
    throw std::runtime_error("Cannot create the main window");
  }
  AddAlwaysOnTopItem(window_);
  // Sized for the watch at the DPI of the monitor the window was placed on.
  dpi_ = DpiForWindow(window_);
  CentreOnWorkArea();

  labelText_ = Widen(link::kSiteLabel);
  accessible_ = new WatchAccessible(window_, kFollowLink);
  timeTip_.Attach(window_);
  const WindowMetrics metrics = Metrics();
  SizeTop(metrics.frame);
  watch_.FormCreate(metrics);
  created_ = true;
  // Outside any message: the first frame is composed here, before it shows.
  ComposeTop();

  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  if (watch_.Report().On()) PostMessageW(window_, kReportFacts, 0, 0);
}

void WatchWindow::CentreOnWorkArea() {
  const SIZE outer = MaxOuterSize();
  const RECT work = WorkArea();
  const int x = work.left + (work.right - work.left - outer.cx) / 2;
  const int y = work.top + (work.bottom - work.top - outer.cy) / 2;
  SetWindowPos(window_, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT WatchWindow::WorkArea() const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return monitor.rcWork;
}

// ---------------------------------------------------------------------------
// WatchHost

ClockReading WatchWindow::Now() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {{now.wHour, now.wMinute, now.wSecond}, now.wMilliseconds, {now.wYear, now.wMonth, now.wDay, now.wDayOfWeek}};
}

void WatchWindow::ArmTimer(int delayMs) {
  timerArmed_ = SetTimer(window_, kTimerId, static_cast<UINT>(delayMs), nullptr) != 0;
  if (!timerArmed_) throw std::runtime_error("Not enough timers available");
}

void WatchWindow::StopTimer() {
  timerArmed_ = false;
  KillTimer(window_, kTimerId);
}

void WatchWindow::Present(render::Rect damaged) { staleTop_ = render::Union(staleTop_, damaged); }

void WatchWindow::ShowLabel(const LabelState& label) {
  label_ = label;
  PlaceLabel();
}

ShownLabel WatchWindow::LabelShown() {
  LOGFONTW font{};
  GetObjectW(labelFont_, sizeof font, &font);
  return {labelRect_, ToUtf8(font.lfFaceName)};
}

void WatchWindow::ShowTimeTexts(const ClockReading& reading) {
  if (!accessible_) return;
  accessible_->SetTimeTexts(AccessibleTimeName(reading), AccessibleTimeDescription(reading));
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
    const LRESULT result = self->Handle(window, message, wParam, lParam);
    self->ComposeTop();
    return result;
  } catch (...) {
    // What the handler changed before it threw shows behind the box.
    self->ComposeTop();
    self->watch_.ShowEscapedError();
  }
  return 0;
}

LRESULT WatchWindow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    HANDLE_MSG(window, WM_GETMINMAXINFO, OnGetMinMaxInfo);
    HANDLE_MSG(window, WM_SIZE, OnSize);
    case WM_DPICHANGED: return OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    HANDLE_MSG(window, WM_ACTIVATE, OnActivate);
    HANDLE_MSG(window, WM_TIMER, OnTimer);
    HANDLE_MSG(window, WM_ERASEBKGND, OnEraseBkgnd);
    HANDLE_MSG(window, WM_PAINT, OnPaint);
    HANDLE_MSG(window, WM_SETCURSOR, OnSetCursor);
    HANDLE_MSG(window, WM_MOUSEMOVE, OnMouseMove);
    HANDLE_MSG(window, WM_LBUTTONDOWN, OnLButtonDown);
    HANDLE_MSG(window, WM_LBUTTONUP, OnLButtonUp);
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
      return OnOtherButton(window, message, wParam, lParam);
    case WM_CAPTURECHANGED: return OnCaptureChanged();
    HANDLE_MSG(window, WM_COMMAND, OnCommand);
    HANDLE_MSG(window, WM_SYSCOMMAND, OnSysCommand);
    HANDLE_MSG(window, WM_NOTIFY, OnNotify);
    HANDLE_MSG(window, WM_CLOSE, OnClose);
    HANDLE_MSG(window, WM_DESTROY, OnDestroy);
    HANDLE_MSG(window, WM_NCDESTROY, OnNcDestroy);
    case WM_GETOBJECT: return OnGetObject(window, wParam, lParam);
    case kFollowLink: return OnFollowLink();
    case kReportFacts: return OnReportFacts();
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Dragging and maximising both stop at the size that holds a 320 x 320
// watch: the window can only be made smaller.
void WatchWindow::OnGetMinMaxInfo(HWND, MINMAXINFO* info) {
  const SIZE outer = MaxOuterSize();
  info->ptMaxTrackSize = {outer.cx, outer.cy};
  info->ptMaxSize = {outer.cx, outer.cy};
}

void WatchWindow::OnSize(HWND, UINT, int, int) { FollowClientSize(); }

LRESULT WatchWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The label's place and the font rule's 96-DPI width at the new DPI, even
  // where the client kept its size; then, if the window logic saw no change,
  // the same points' font at this DPI.
  FollowClientSize();
  if (fontDpi_ != dpi_) PlaceLabel();
  return 0;
}

void WatchWindow::OnActivate(HWND window, UINT state, HWND other, BOOL minimized) {
  if (created_ && state != WA_INACTIVE) {
    ++activations_;
    watch_.FormActivate();
  }
  FORWARD_WM_ACTIVATE(window, state, other, minimized, DefWindowProcW);
}

void WatchWindow::OnTimer(HWND, UINT id) {
  if (id == kTimerId) watch_.Timer1Timer();
}

BOOL WatchWindow::OnEraseBkgnd(HWND, HDC) { return TRUE; }

void WatchWindow::OnPaint(HWND window) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window, &paint);
  const RECT& r = paint.rcPaint;
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, bmpTop_.Dc(), r.left, r.top, SRCCOPY);
  EndPaint(window, &paint);
}

BOOL WatchWindow::OnSetCursor(HWND window, HWND cursorWindow, UINT hitTest, UINT mouseMessage) {
  POINT at;
  handCursor_ = hitTest == HTCLIENT && label_.visible && GetCursorPos(&at) && ScreenToClient(window, &at) &&
                InLabel(at.x, at.y);
  if (!handCursor_) return FORWARD_WM_SETCURSOR(window, cursorWindow, hitTest, mouseMessage, DefWindowProcW);
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return TRUE;
}

void WatchWindow::OnMouseMove(HWND, int x, int y, UINT keys) { timeTip_.Relay(WM_MOUSEMOVE, keys, MAKELPARAM(x, y)); }

void WatchWindow::OnLButtonDown(HWND window, BOOL, int x, int y, UINT keys) {
  timeTip_.Relay(WM_LBUTTONDOWN, keys, MAKELPARAM(x, y));
  if (watch_.LabelButtonDown(InLabel(x, y))) SetCapture(window);
}

void WatchWindow::OnLButtonUp(HWND window, int x, int y, UINT keys) {
  timeTip_.Relay(WM_LBUTTONUP, keys, MAKELPARAM(x, y));
  const bool click = watch_.LabelButtonUp(InLabel(x, y));
  if (GetCapture() == window) ReleaseCapture();
  if (click) watch_.Label1Click();
}

LRESULT WatchWindow::OnOtherButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  timeTip_.Relay(message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT WatchWindow::OnCaptureChanged() {
  watch_.LabelButtonCancelled();
  return 0;
}

void WatchWindow::OnCommand(HWND, int id, HWND, UINT notifyCode) {
  if (notifyCode != 0) return;  // menu commands only
  if (id == kVisitId) watch_.mnuVisitClick();
  if (id == kAboutId) watch_.mnuAboutCorvanelClick();
}

void WatchWindow::OnSysCommand(HWND window, UINT command, int x, int y) {
  if ((command & 0xFFF0) != kAlwaysOnTopId) {
    FORWARD_WM_SYSCOMMAND(window, command, x, y, DefWindowProcW);
    return;
  }
  SetAlwaysOnTop(!IsTopmost(window));
}

LRESULT WatchWindow::OnNotify(HWND, int, NMHDR* header) {
  timeTip_.Notify(header);
  return 0;
}

void WatchWindow::OnClose(HWND window) {
  watch_.FormClose();
  DestroyWindow(window);
}

void WatchWindow::OnDestroy(HWND) {
  ReleaseAccessible();
  PostQuitMessage(0);
}

void WatchWindow::OnNcDestroy(HWND window) {
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  window_ = nullptr;
  FORWARD_WM_NCDESTROY(window, DefWindowProcW);
}

LRESULT WatchWindow::OnGetObject(HWND window, WPARAM flags, LPARAM objectId) {
  if (accessible_ && static_cast<LONG>(static_cast<DWORD>(objectId)) == OBJID_CLIENT)
    return LresultFromObject(__uuidof(IAccessible), flags, accessible_);
  return DefWindowProcW(window, WM_GETOBJECT, flags, objectId);
}

LRESULT WatchWindow::OnFollowLink() {
  watch_.FollowLink();
  return 0;
}

// ---------------------------------------------------------------------------

WindowMetrics WatchWindow::Metrics() const {
  RECT client;
  GetClientRect(window_, &client);
  RECT outer;
  GetWindowRect(window_, &outer);
  const int outerWidth = MulDiv(outer.right - outer.left, USER_DEFAULT_SCREEN_DPI, static_cast<int>(dpi_));
  return {{client.right, client.bottom}, client.bottom, static_cast<int>(dpi_), outerWidth};
}

void WatchWindow::FollowClientSize() {
  const WindowMetrics metrics = Metrics();
  // Minimised, or squeezed to nothing (the border dragged all the way in):
  // no watch to draw; the last frame stays until there is room again.
  if (!created_ || IsIconic(window_) || metrics.frame.width <= 0 || metrics.frame.height <= 0) return;
  SizeTop(metrics.frame);
  watch_.FormResize(metrics);
}

void WatchWindow::SizeTop(render::Size size) {
  if (size == render::Size{bmpTop_.Width(), bmpTop_.Height()}) return;
  bmpTop_.SetSize(size.width, size.height);
  staleTop_ = {0, 0, size.width, size.height};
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

void WatchWindow::SetAlwaysOnTop(bool onTop) {
  constexpr UINT kOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(window_, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, kOrderOnly);
  const HWND tooltip = timeTip_.Tooltip();
  if (onTop && !IsTopmost(window_) && tooltip) {
    // Wine lifts the tooltip this window owns to the top first and then
    // ranks the window by the one below it, one of the others. Let go of
    // the tooltip for the move, then take it back, above the window.
    SetWindowLongPtrW(tooltip, GWLP_HWNDPARENT, 0);
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, kOrderOnly);
    SetWindowLongPtrW(tooltip, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(window_));
    SetWindowPos(tooltip, HWND_TOPMOST, 0, 0, 0, 0, kOrderOnly);
  }
  // The mark shows what the window became.
  CheckMenuItem(GetSystemMenu(window_, FALSE), kAlwaysOnTopId,
                MF_BYCOMMAND | (IsTopmost(window_) ? MF_CHECKED : MF_UNCHECKED));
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

void WatchWindow::PlaceLabel() {
  MakeLabelFont();
  const render::Rect before = labelRect_;
  const render::Point at = label_.topLeft;
  labelRect_ = {at.x, at.y, at.x + labelExtent_.cx, at.y + labelExtent_.cy};
  // The old place shows the face again, the new one the label.
  staleTop_ = render::Union(staleTop_, render::Union(before, labelRect_));
  if (!accessible_) return;
  const bool wasShown = accessible_->LinkShown();
  accessible_->SetLink(label_.visible, ToRect(labelRect_), labelText_, Widen(link::kSiteAddress));
  if (label_.visible != wasShown) {
    // Tools drop the link from the client's children, or add it.
    NotifyWinEvent(label_.visible ? EVENT_OBJECT_CREATE : EVENT_OBJECT_DESTROY, window_, OBJID_CLIENT,
                   WatchAccessible::kLink);
    NotifyWinEvent(EVENT_OBJECT_REORDER, window_, OBJID_CLIENT, CHILDID_SELF);
  }
}

void WatchWindow::ComposeTop() {
  const render::Rect r = std::exchange(staleTop_, render::Rect{});
  if (r.Empty()) return;
  // GDI may still be drawing into the section from an earlier call.
  GdiFlush();
  render::Surface pixels = bmpTop_.Pixels();
  watch_.Frame().Draw(r, pixels);
  const render::Rect under = render::Intersect(r, labelRect_);
  if (label_.visible && !under.Empty()) {
    const HDC dc = bmpTop_.Dc();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, under.left, under.top, under.right, under.bottom);
    SelectObject(dc, labelFont_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT text = ToRect(labelRect_);
    DrawTextW(dc, labelText_.c_str(), -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    RestoreDC(dc, saved);
  }
  const RECT shown = ToRect(r);
  InvalidateRect(window_, &shown, FALSE);
}

bool WatchWindow::InLabel(int x, int y) const {
  return x >= labelRect_.left && x < labelRect_.right && y >= labelRect_.top && y < labelRect_.bottom;
}

void WatchWindow::ReleaseAccessible() {
  if (!accessible_) return;
  accessible_->Disconnect();
  CoDisconnectObject(accessible_, 0);
  accessible_->Release();
  accessible_ = nullptr;
}

}  // namespace corvanel::app::win32
