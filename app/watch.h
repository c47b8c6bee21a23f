#pragma once

#include "app/host.h"
#include "link/link_state.h"
#include "render/frame.h"

namespace corvanel::app {

// The main window's logic, with the handlers its events run. The host wires
// its window's events to these and does what they ask through WatchHost.
class TfWatch {
 public:
  // `largePicture` (optional) is the face drawn at twice the size, used when
  // the watch is larger than the plain picture.
  TfWatch(WatchHost& host, render::Surface facePicture, render::Surface largePicture = {});
  // The same, with the larger face made the first time the watch needs it.
  TfWatch(WatchHost& host, render::Surface facePicture, render::Frame::PictureSource largePicture);

  // Before the window is first shown: the surfaces and the first frame, so
  // the window never opens blank.
  void FormCreate(render::Size clientSize);
  // The watch area is now `clientSize` (device pixels) and the window
  // `outerWidth` wide (logical pixels, for the label's font size).
  void FormResize(render::Size clientSize, int outerWidth);
  // Every activation: the link's time starts again, and the tick runs.
  void FormActivate();
  void FormClose();
  // One tick: one clock reading for every hand and for the link.
  void Timer1Timer();
  void Label1Click();
  void mnuVisitClick();
  void mnuAboutCorvanelClick();

  bool LabelVisible() const { return link_.LabelVisible(); }
  const render::Frame& Frame() const { return frame_; }

 private:
  void OpenSite();
  void Show(render::Rect damaged);

  WatchHost& host_;
  render::Frame frame_;
  link::LinkState link_;
};

}  // namespace corvanel::app
