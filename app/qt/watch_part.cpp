/*
 * Lets the frame draw into a window picture's own memory. WatchPart wraps the clipped area as a
 * surface over the picture's words, so the picture must outlive that surface; DrawOpaque draws
 * there and then fills in the alpha.
 */
#include "app/qt/watch_part.h"

#include <algorithm>

#include <QImage>

namespace corvanel::qt {

render::Surface WatchPart(QImage& picture, QPoint origin, render::Size frame) {
  const bool words = picture.format() == QImage::Format_RGB32 ||
                     picture.format() == QImage::Format_ARGB32_Premultiplied;
  if (!words || picture.bytesPerLine() % 4 != 0 || origin.x() < 0 || origin.y() < 0) return {};
  const int width = std::min(frame.width, picture.width() - origin.x());
  const int height = std::min(frame.height, picture.height() - origin.y());
  if (width <= 0 || height <= 0) return {};
  // scanLine detaches a QImage that shares its data, so drawing here leaves other copies of the
  // picture unchanged.
  auto* first = reinterpret_cast<render::Pixel*>(picture.scanLine(origin.y())) + origin.x();
  return render::Surface::Over(first, width, height, static_cast<int32_t>(picture.bytesPerLine() / 4));
}

void DrawOpaque(const render::Frame& frame, render::Rect area, render::Surface& watchPart) {
  const render::Rect r = render::Intersect(area, watchPart.Bounds());
  if (r.Empty()) return;
  frame.Draw(r, watchPart);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    render::Pixel* row = watchPart.Row(y);
    // Just the top byte changes: 0x00123456 becomes 0xff123456.
    for (int32_t x = r.left; x < r.right; ++x) row[x] |= 0xff000000u;
  }
}

}  // namespace corvanel::qt
