#pragma once

#include <string_view>

#include "link/url_opener.h"
#include "render/surface.h"
#include "render/types.h"

namespace corvanel::app {

// What the window logic needs from a desktop: one front-end implements it
// with Qt, the other with Win32. Everything is called on the window's thread.
class WatchHost : public link::UrlOpener {
 public:
  // The local time of day. Read once per tick.
  virtual render::WallTime Now() = 0;
  // `display` holds a complete frame; only `damaged` differs from the last
  // one shown. The surface may be another buffer next time.
  virtual void ShowFrame(const render::Surface& display, render::Rect damaged) = 0;
  virtual void SetLabelVisible(bool visible) = 0;
  virtual void SetLabelFontSize(int points) = 0;
  // Start or stop the one-second tick.
  virtual void SetTimerEnabled(bool enabled) = 0;
  // The About box: titled "Information", the information icon, one OK; modal.
  virtual void ShowAbout(std::string_view text) = 0;
  // A plain box titled with the application's title, one OK; modal.
  virtual void ShowMessage(std::string_view text) = 0;
};

}  // namespace corvanel::app
