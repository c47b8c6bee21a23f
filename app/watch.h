#pragma once

#include <optional>

#include "app/escaped_error.h"
#include "app/host.h"
#include "app/window_report.h"
#include "link/link_state.h"
#include "render/frame.h"

namespace corvanel::app {

// The window's size as a host measures it, at its creation and after
// every change.
struct WindowMetrics {
  render::Size frame;   // the watch area in device pixels: the surfaces' size
  int labelAreaHeight;  // the watch area's height in the host's label units
  int labelDpi;         // those units per inch: 96 where they are logical pixels
  int outerWidth;       // the window's outer width at 96 DPI, for the label's font
};

// The main window's logic, with the handlers its events run. A host wires
// its window's events to these and does what they ask through WatchHost.
class TfWatch {
 public:
  // The tick comes `afterSecondMs` past each wall-clock second, so it
  // reads the new second though the host's timer fires a little early. The
  // pictures and `topByte` (as the host's picture wants) go to render::Frame.
  TfWatch(WatchHost& host, int afterSecondMs, render::Frame::PictureSource facePicture,
          render::Frame::PictureSource largePicture = {}, WindowReport report = {},
          render::Pixel topByte = 0);

  // Before the window is first shown: the surfaces, the first frame and
  // the label, so the window never opens blank; the tick starts, as the
  // platform's timer is enabled by default.
  void FormCreate(const WindowMetrics& metrics);
  void FormResize(const WindowMetrics& metrics);
  // Every activation: the link's time starts again, and the tick runs.
  void FormActivate();
  void FormClose();
  // One tick: one clock reading for every hand, the link and the schedule.
  void Timer1Timer();
  void Label1Click();
  void mnuVisitClick();
  void mnuAboutCorvanelClick();

  // A click, as a button counts it: the left button pressed and released
  // over the shown label. Down returns whether the press may become one, Up
  // whether it did; the host then runs Label1Click, once its mouse is free.
  bool LabelButtonDown(bool overLabel);
  bool LabelButtonUp(bool overLabel);
  void LabelButtonCancelled() { labelPressed_ = false; }
  // The link's action for assistive tools: Label1Click, while the label is
  // shown; a tool may still hold the link after the label has gone.
  void FollowLink();

  // Call inside a catch block: shows what escaped once, and goes on.
  void ShowEscapedError();

  bool LabelVisible() const { return link_.LabelVisible(); }
  const render::Frame& Frame() const { return frame_; }
  WindowReport& Report() { return report_; }

 private:
  ClockReading ReadClock();
  void EnableTimer(const ClockReading& reading);
  void Layout(const WindowMetrics& metrics);
  void ShowLabel(LabelState state);
  void Present(render::Rect damaged);
  void TimeTextsFor(const ClockReading& reading);
  void OpenSite();

  WatchHost& host_;
  const int afterSecondMs_;
  render::Frame frame_;
  link::LinkState link_;
  WindowReport report_;
  EscapedError escaped_;
  std::optional<LabelState> label_;
  bool timerEnabled_ = false;
  bool labelPressed_ = false;
  // The hour and minute the time texts last said.
  std::optional<render::WallTime> textsAt_;
};

}  // namespace corvanel::app
