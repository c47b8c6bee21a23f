#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/url_opener.h"
#include "render/frame.h"
#include "render/types.h"

namespace corvanel::app {

// The local date, as the system clock gives it.
struct CalendarDate {
  uint16_t year = 0;
  uint16_t month = 0;  // 1..12
  uint16_t day = 0;    // 1..31
  uint16_t weekday = 0;  // 0..6, Sunday first
  friend bool operator==(CalendarDate, CalendarDate) = default;
};

// One reading of the local clock: the time the hands show, how far into its
// second it was taken, which sets when the next tick comes, and the date the
// time texts say with it.
struct ClockReading {
  render::WallTime time;
  uint16_t milliseconds = 0;  // 0..999
  CalendarDate date;
  friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

// Label1 as the window logic wants it shown: its top-left in the host's
// label units, its font size in points, and whether it shows at all.
struct LabelState {
  render::Point topLeft;
  int points = 0;
  bool visible = true;
  friend bool operator==(const LabelState&, const LabelState&) = default;
};

// Label1 as the host shows it, for the test report.
struct ShownLabel {
  render::Rect rect;   // in the host's label units
  std::string family;  // the font family the toolkit resolved
};

// What the window logic needs from a desktop; a host is a presenter of it,
// one with Qt and one with Win32. Everything is called on the window's thread.
class WatchHost : public link::UrlOpener {
 public:
  // The local clock. Read once per tick.
  virtual ClockReading Now() = 0;
  // The next tick, `delayMs` from now; arming again replaces a pending one.
  virtual void ArmTimer(int delayMs) = 0;
  virtual void StopTimer() = 0;
  // Draws `damaged` of the window logic's frame (TfWatch::Frame, with
  // frame.Draw) into the frame on show and puts that on the screen. Outside
  // `damaged` nothing changed.
  virtual void Present(render::Rect damaged) = 0;
  virtual void ShowLabel(const LabelState& label) = 0;
  virtual ShownLabel LabelShown() = 0;
  // A new minute: the accessible name and description say `reading`, the
  // tick's own, so they show the instant the hands do.
  virtual void ShowTimeTexts(const ClockReading& reading) = 0;
  // The About box: titled "Information", the information icon, one OK; modal.
  virtual void ShowAbout(std::string_view text) = 0;
  // A plain box titled with the application's title, one OK; modal.
  virtual void ShowMessage(std::string_view text) = 0;
  // An error that escaped a handler: titled as the application, one OK; modal.
  virtual void ShowError(std::string_view text) = 0;
};

}  // namespace corvanel::app
