#include "app/watch.h"

#include <utility>

#include "link/site.h"
#include "link/texts.h"

namespace corvanel::app {

TfWatch::TfWatch(WatchHost& host, render::Surface facePicture, render::Surface largePicture)
    : host_(host), frame_(std::move(facePicture), std::move(largePicture)) {}

TfWatch::TfWatch(WatchHost& host, render::Surface facePicture, render::Frame::PictureSource largePicture)
    : host_(host), frame_(std::move(facePicture), std::move(largePicture)) {}

void TfWatch::FormCreate(render::Size clientSize) {
  frame_.FormCreate(clientSize);
  Show(frame_.Tick(host_.Now()));
}

void TfWatch::FormResize(render::Size clientSize, int outerWidth) {
  const bool changed = clientSize != frame_.GetSize();
  frame_.FormResize(clientSize);
  host_.SetLabelFontSize(link::LabelFontSize(outerWidth));
  // A new size shows at once, not at the next tick: the old frame no
  // longer fits the window.
  if (changed) Show(frame_.Tick(host_.Now()));
}

void TfWatch::FormActivate() {
  link_.Activate(host_.Now().second);
  host_.SetTimerEnabled(true);
}

void TfWatch::FormClose() { host_.SetTimerEnabled(false); }

void TfWatch::Timer1Timer() {
  const render::WallTime now = host_.Now();
  const render::Rect damaged = frame_.Tick(now);
  if (link_.Rollover(now.second)) host_.SetLabelVisible(false);
  Show(damaged);
}

void TfWatch::Label1Click() { OpenSite(); }

void TfWatch::mnuVisitClick() { OpenSite(); }

void TfWatch::mnuAboutCorvanelClick() { host_.ShowAbout(link::AboutText()); }

void TfWatch::OpenSite() {
  if (!host_.Open(link::kSiteAddress)) host_.ShowMessage(link::kBrowserFailure);
}

void TfWatch::Show(render::Rect damaged) {
  if (!damaged.Empty()) host_.ShowFrame(frame_.Display(), damaged);
}

}  // namespace corvanel::app
