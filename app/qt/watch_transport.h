#pragma once

#include <optional>

#include <QImage>

#include "render/surface.h"

namespace corvanel::qt {

// A picture of the watch area lent for one tick, one device pixel a frame
// pixel: `stale` of it no longer holds the frame, and `unsent` is what the
// screen lacks of it once drawn. Without words there is nothing to draw
// this tick: what was missed waits for the next.
struct LentPicture {
  render::Surface bmpWork;
  render::Rect stale;
  render::Rect unsent;
  QImage::Format format = QImage::Format_RGB32;  // how text blends over its words
  qreal ratio = 1;  // the area's device pixels a logical pixel, as the transport asked the toolkit
};

// A way to the screen past the toolkit's paint: a tick draws into the
// picture it lends and gives back what to send. It knows the area's
// pictures, never what is drawn in them.
class WatchTransport {
 public:
  WatchTransport() = default;
  virtual ~WatchTransport() = default;
  WatchTransport(const WatchTransport&) = delete;
  WatchTransport& operator=(const WatchTransport&) = delete;

  // For a frame of `size` device pixels that changed in `damaged`; none
  // where the toolkit's paint is to show it instead.
  virtual std::optional<LentPicture> Lend(render::Size size, render::Rect damaged) = 0;
  // After a picture with words was lent and drawn: `changed` of it goes to the screen.
  virtual void Send(render::Rect changed) = 0;
};

}  // namespace corvanel::qt
