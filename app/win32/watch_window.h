#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/host.h"
#include "app/watch.h"

namespace corvanel::app::win32 {

// UTF-8, as the shared texts are written, to what the wide calls take.
std::wstring Widen(std::string_view text);

// A 32-bit top-down DIB section selected into its own memory DC: its pixel
// words 0x00RRGGBB are the render surfaces' words, so rows copy as they are.
class Dib {
 public:
  Dib() = default;
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  ~Dib();

  // Makes it width x height; the same size keeps the pixels.
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  HDC Dc() const { return dc_; }
  uint32_t* Row(int y) { return bits_ + static_cast<size_t>(y) * static_cast<size_t>(width_); }

 private:
  void Release();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// The main window on Win32: the host TfWatch runs over. One instance, on
// the thread that runs the message loop.
class WatchWindow final : public WatchHost {
 public:
  WatchWindow(HINSTANCE instance, render::Surface facePicture, render::Surface largePicture = {});
  WatchWindow(const WatchWindow&) = delete;
  WatchWindow& operator=(const WatchWindow&) = delete;
  ~WatchWindow() override;

  // Creates the window hidden, sizes it for a 320 x 320 watch, composes the
  // first frame and shows it centred on the work area.
  void Create(int showCommand);

  // WatchHost
  render::WallTime Now() override;
  void ShowFrame(const render::Surface& display, render::Rect damaged) override;
  void SetLabelVisible(bool visible) override;
  void SetLabelFontSize(int points) override;
  void SetTimerEnabled(bool enabled) override;
  void ShowAbout(std::string_view text) override;
  void ShowMessage(std::string_view text) override;
  bool Open(std::string_view url) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowError(const char* what);

  void OnSize();
  void OnPaint();
  bool OnSetCursor();
  void ArmTimer();
  // The largest outer size: the one that gives a 320 x 320 watch at this
  // window's DPI.
  SIZE MaxOuterSize() const;
  int Scale(int designPixels) const;
  void LayoutLabel();
  bool InLabel(POINT clientPoint) const;
  void WriteTestReport() const;

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  TfWatch watch_;
  bool created_ = false;

  // The frame as TfWatch composed it, and the frame with the label painted
  // over it, so the label never flickers where it overlaps a changed area.
  Dib frame_;
  Dib back_;

  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  uint16_t lastMilliseconds_ = 0;
  bool timerEnabled_ = false;

  std::wstring labelText_;
  bool labelVisible_ = true;
  int labelPoints_ = 12;
  HFONT labelFont_ = nullptr;
  RECT labelRect_{};
  bool labelPressed_ = false;
  bool handCursor_ = false;  // the last WM_SETCURSOR over the client set the hand

  bool showingError_ = false;
  int activations_ = 0;
  // Set only for the Wine tests: a file the window describes itself in.
  std::optional<std::wstring> testReport_;
};

}  // namespace corvanel::app::win32
