/*
 * Finds where a paint in progress can write the frame straight into the image behind it. A picture
 * that fails a check gives an empty WatchArea, and WatchView then paints the frame apart.
 */
#include "app/qt/watch_area.h"

#include <algorithm>

#include <QImage>
#include <QTransform>

namespace corvanel::qt {

WatchArea WatchAreaOf(QPaintDevice* device, const QTransform& toDevice, qreal ratio, render::Size frame) {
  if (device == nullptr || device->devType() != QInternal::Image) return {};
  auto& picture = *static_cast<QImage*>(device);
  const bool words = picture.format() == QImage::Format_RGB32 ||
                     picture.format() == QImage::Format_ARGB32_Premultiplied;
  const QPoint origin(qRound(toDevice.dx()), qRound(toDevice.dy()));
  // The stride is handed on in pixels, so a line's bytes must divide by 4. An offset of 10.5
  // differs from its rounded point and is refused.
  if (!words || picture.bytesPerLine() % 4 != 0 || toDevice.type() > QTransform::TxScale ||
      !qFuzzyCompare(toDevice.m11(), ratio) || !qFuzzyCompare(toDevice.m22(), ratio) ||
      QPointF(origin) != QPointF(toDevice.dx(), toDevice.dy()) || origin.x() < 0 || origin.y() < 0)
    return {};
  // A frame 300 wide at x 20 in a picture 310 wide gets 290.
  const int width = std::min(frame.width, picture.width() - origin.x());
  const int height = std::min(frame.height, picture.height() - origin.y());
  if (width <= 0 || height <= 0) return {};
  auto* first = reinterpret_cast<render::Pixel*>(picture.scanLine(origin.y())) + origin.x();
  return {render::Surface::Over(first, width, height, static_cast<int32_t>(picture.bytesPerLine() / 4)), origin};
}

}  // namespace corvanel::qt
