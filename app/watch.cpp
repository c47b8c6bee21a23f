/*
 * Turns a window's events into clock frames, label changes and timer requests, all carried out by
 * the WatchHost. Each handler that needs the time takes one reading and passes it on, so the
 * hands, the link and the timer agree. The timer is one-shot: every tick arms the next, while
 * timerEnabled_ says whether that chain should go on. FormCreate comes first, since it gives the
 * frame its size and the label its first state.
 */
#include "app/watch.h"

#include <utility>

#include "app/layout.h"
#include "app/schedule.h"
#include "link/site.h"
#include "link/texts.h"

namespace corvanel::app {

TfWatch::TfWatch(WatchHost& host, int afterSecondMs, render::Frame::PictureSource facePicture,
                 render::Frame::PictureSource largePicture, WindowReport report, render::Pixel topByte)
    : host_(host),
      afterSecondMs_(afterSecondMs),
      frame_(std::move(facePicture), std::move(largePicture), topByte),
      report_(std::move(report)) {}

void TfWatch::FormCreate(const WindowMetrics& metrics) {
  frame_.FormCreate(metrics.frame);
  Layout(metrics);
  const ClockReading reading = ReadClock();
  Present(frame_.Tick(reading.time));
  TimeTextsFor(reading);
  EnableTimer(reading);
}

void TfWatch::FormResize(const WindowMetrics& metrics) {
  // Taken before the frame hears of the new size, since the comparison needs the old one.
  const bool changed = metrics.frame != frame_.GetSize();
  frame_.FormResize(metrics.frame);
  Layout(metrics);
  // A new size shows at once, not at the next tick: the old frame no
  // longer fits the window.
  if (changed) Present(frame_.Tick(ReadClock().time));
}

void TfWatch::FormActivate() {
  // The reading FormActivate takes comes next in the report.
  report_.Activate();
  const ClockReading reading = ReadClock();
  link_.Activate(reading.time.second);
  EnableTimer(reading);
}

void TfWatch::FormClose() {
  timerEnabled_ = false;
  host_.StopTimer();
}

// A tick that arrives after FormClose still draws, but does not arm another.
void TfWatch::Timer1Timer() {
  const ClockReading reading = ReadClock();
  // Armed before the frame, so a tick that throws does not stop the clock.
  if (timerEnabled_) host_.ArmTimer(DelayToNextSecond(reading.milliseconds, afterSecondMs_));
  const render::Rect damaged = frame_.Tick(reading.time);
  if (link_.Rollover(reading.time.second) && label_) {
    // The press goes with the label, so a release that comes later cannot count as a click.
    labelPressed_ = false;
    LabelState hidden = *label_;
    hidden.visible = false;
    ShowLabel(hidden);
  }
  Present(damaged);
  TimeTextsFor(reading);
}

void TfWatch::Label1Click() { OpenSite(); }

void TfWatch::mnuVisitClick() { OpenSite(); }

void TfWatch::mnuAboutCorvanelClick() { host_.ShowAbout(link::AboutText()); }

bool TfWatch::LabelButtonDown(bool overLabel) {
  labelPressed_ = overLabel && LabelVisible();
  return labelPressed_;
}

bool TfWatch::LabelButtonUp(bool overLabel) {
  // The press must have begun on the label and the label must still be shown; the flag is then
  // cleared whatever the outcome, so one press gives at most one click.
  const bool click = labelPressed_ && overLabel && LabelVisible();
  labelPressed_ = false;
  return click;
}

void TfWatch::FollowLink() {
  if (LabelVisible()) Label1Click();
}

void TfWatch::ShowEscapedError() {
  escaped_.ShowCurrent([this](std::string_view text) { host_.ShowError(text); });
}

ClockReading TfWatch::ReadClock() {
  const ClockReading reading = host_.Now();
  report_.Reading(reading);
  return reading;
}

void TfWatch::EnableTimer(const ClockReading& reading) {
  // The first caller starts the chain of ticks; a later activation finds it running and leaves the
  // pending shot alone.
  if (timerEnabled_) return;
  timerEnabled_ = true;
  // With a reading 250 ms into its second and afterSecondMs_ at 20, the delay is 1000 - 250 + 20 =
  // 770 ms.
  host_.ArmTimer(DelayToNextSecond(reading.milliseconds, afterSecondMs_));
}

void TfWatch::Layout(const WindowMetrics& metrics) {
  ShowLabel({LabelPlace(metrics.labelAreaHeight, metrics.labelDpi), link::LabelFontSize(metrics.outerWidth),
             LabelVisible()});
}

void TfWatch::ShowLabel(LabelState state) {
  // label_ is empty at first, so the first state always gets through; after that, an unchanged one
  // reaches neither the host nor the report.
  if (label_ == state) return;
  label_ = state;
  // The host shows the label before the report asks it what is shown.
  host_.ShowLabel(state);
  if (report_.On()) report_.Label(state, host_.LabelShown());
}

void TfWatch::Present(render::Rect damaged) {
  if (!damaged.Empty()) host_.Present(damaged);
}

void TfWatch::TimeTextsFor(const ClockReading& reading) {
  const render::WallTime time = reading.time;
  // Seconds are left out of the test: 10:08:37 after 10:08:36 returns here, while 10:09:00 goes on
  // to the host.
  if (textsAt_ && textsAt_->hour == time.hour && textsAt_->minute == time.minute) return;
  textsAt_ = time;
  host_.ShowTimeTexts(reading);
}

void TfWatch::OpenSite() {
  if (!host_.Open(link::kSiteAddress)) host_.ShowMessage(link::kBrowserFailure);
}

}  // namespace corvanel::app
