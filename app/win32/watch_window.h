#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "app/host.h"
#include "app/watch.h"
#include "app/win32/accessible.h"
#include "app/win32/dib.h"
#include "app/win32/time_text.h"

namespace corvanel::app::win32 {

// The main window on Win32: the presenter TfWatch runs over. One instance,
// on the thread that runs the message loop.
class WatchWindow final : public WatchHost {
 public:
  // The pictures make the face at each new size; the larger one serves a
  // screen that needs it.
  WatchWindow(HINSTANCE instance, render::Frame::PictureSource facePicture,
              render::Frame::PictureSource largePicture);
  WatchWindow(const WatchWindow&) = delete;
  WatchWindow& operator=(const WatchWindow&) = delete;
  ~WatchWindow() override;

  // Creates the window hidden, sizes it for a 320 x 320 watch, composes the
  // first frame and shows it centred on the work area.
  void Create(int showCommand);

  // WatchHost
  ClockReading Now() override;
  void ArmTimer(int delayMs) override;
  void StopTimer() override;
  void Present(render::Rect damaged) override;
  void ShowLabel(const LabelState& label) override;
  ShownLabel LabelShown() override;
  void ShowTimeTexts(const ClockReading& reading) override;
  void ShowAbout(std::string_view text) override;
  void ShowMessage(std::string_view text) override;
  void ShowError(std::string_view text) override;
  bool Open(std::string_view url) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // One line a message, each handled by the function below named for it.
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void OnGetMinMaxInfo(HWND window, MINMAXINFO* info);
  void OnSize(HWND window, UINT state, int width, int height);
  LRESULT OnDpiChanged(UINT dpi, const RECT& suggested);
  void OnActivate(HWND window, UINT state, HWND other, BOOL minimized);
  void OnTimer(HWND window, UINT id);
  BOOL OnEraseBkgnd(HWND window, HDC dc);
  void OnPaint(HWND window);
  BOOL OnSetCursor(HWND window, HWND cursorWindow, UINT hitTest, UINT mouseMessage);
  void OnMouseMove(HWND window, int x, int y, UINT keys);
  void OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys);
  void OnLButtonUp(HWND window, int x, int y, UINT keys);
  LRESULT OnOtherButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnCaptureChanged();
  void OnCommand(HWND window, int id, HWND control, UINT notifyCode);
  void OnSysCommand(HWND window, UINT command, int x, int y);
  LRESULT OnNotify(HWND window, int id, NMHDR* header);
  void OnClose(HWND window);
  void OnDestroy(HWND window);
  void OnNcDestroy(HWND window);
  LRESULT OnGetObject(HWND window, WPARAM flags, LPARAM objectId);
  LRESULT OnFollowLink();
  // For the window tests: what the window is, as its own process sees it.
  LRESULT OnReportFacts();

  // At its largest outer size, centred on the work area of its monitor.
  void CentreOnWorkArea();
  RECT WorkArea() const;
  WindowMetrics Metrics() const;
  // The surfaces and the label follow the client's size, where there is one.
  void FollowClientSize();
  // bmpTop follows the client. A new one is left as it comes and marked
  // stale whole, so the compose that ends the message writes every pixel.
  void SizeTop(render::Size size);
  // The largest outer size: the one that gives a 320 x 320 watch at this
  // window's DPI.
  SIZE MaxOuterSize() const;
  // Puts the window above all others that are not, or back among them; the
  // item's check mark shows which.
  void SetAlwaysOnTop(bool onTop);
  // The label's font for its points at this DPI, made only when either changed.
  void MakeLabelFont();
  // Label1 as label_ asks, in its font at this DPI, on bmpTop and to tools.
  void PlaceLabel();
  // bmpTop within staleTop_: the frame drawn there with the label over it.
  void ComposeTop();
  bool InLabel(int x, int y) const;
  // Tools that still hold the client's accessible object get errors from now on.
  void ReleaseAccessible();

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  TfWatch watch_;
  bool created_ = false;

  // The frame on show, the frame drawn into it with the label over it;
  // painting copies it out as it is, so the label never flickers where a
  // tick changed the frame.
  Dib bmpTop_;
  // Where the frame or the label changed since bmpTop_ was last composed. A
  // tick may move both, the hands and the label it hides: they are composed
  // together, once, when the message that changed them is done.
  render::Rect staleTop_;

  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  bool timerArmed_ = false;

  std::wstring labelText_;
  LabelState label_;
  HFONT labelFont_ = nullptr;
  int fontPoints_ = 0;
  UINT fontDpi_ = 0;
  SIZE labelExtent_{};  // the text's size in labelFont_
  render::Rect labelRect_;
  bool handCursor_ = false;  // the last WM_SETCURSOR over the client set the hand
  int activations_ = 0;
  WatchAccessible* accessible_ = nullptr;  // one reference, the window's
  TimeTip timeTip_;
};

}  // namespace corvanel::app::win32
