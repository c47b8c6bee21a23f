#pragma once

#include <QPoint>

#include "render/surface.h"

class QPaintDevice;
class QTransform;

namespace corvanel::qt {

// The watch area of a picture of the window as bmpWork, and where it starts
// in the picture's device pixels.
struct WatchArea {
  render::Surface bmpWork;
  QPoint origin;
};

// The one test of a picture's kind: 32-bit words the view lands on unturned, at
// `ratio` device pixels a logical one, on a whole device pixel. Its watch area is
// the frame's size clipped to the picture; any other picture gets none.
WatchArea WatchAreaOf(QPaintDevice* device, const QTransform& toDevice, qreal ratio, render::Size frame);

}  // namespace corvanel::qt
