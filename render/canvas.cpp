#include "render/canvas.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "render/canvas_raster.h"

namespace corvanel::render {

namespace {

using raster::Painter;
using raster::Point64;

// Ellipses up to this many first-quadrant points (boxes whose width plus
// height is below about 8000 pixels) are drawn; larger ones are refused,
// so the outline fits in a fixed scratch array on the stack.
constexpr size_t kMaxEllipseQuadrant = 4096;
constexpr size_t kSmallEllipseQuadrant = 128;
constexpr int64_t kMaxEllipseSides = 8000;

Point64 Widen(Point p) { return {p.x, p.y}; }

// Widths 0 and 1 are the one-pixel cosmetic pen; a wider pen is as wide as
// asked, whatever its sign, up to kMaxPenWidth pixels.
constexpr int64_t kMaxPenWidth = 4096;
int32_t PenPixels(int32_t width) {
  const int64_t w = std::min(width < 0 ? -int64_t{width} : int64_t{width}, kMaxPenWidth);
  return static_cast<int32_t>(std::max<int64_t>(w, 1));
}

struct SpanPoints final : raster::PointList {
  explicit SpanPoints(std::span<const Point> p) : points(p) {}
  int64_t Count() const override { return static_cast<int64_t>(points.size()); }
  Point64 At(int64_t i) const override { return Widen(points[static_cast<size_t>(i)]); }
  std::span<const Point> points;
};

struct OutlinePoints final : raster::PointList {
  explicit OutlinePoints(const raster::EllipseOutline& o) : outline(o) {}
  int64_t Count() const override { return outline.size(); }
  Point64 At(int64_t i) const override { return outline[i]; }
  const raster::EllipseOutline& outline;
};

// The outline of a closed figure with the current pen; a one-pixel pen
// draws it segment by segment, each without its last pixel.
void Outline(const Painter& pen, const raster::PointList& points, int32_t width) {
  if (width > 1) {
    raster::WidePolyline(pen, points, true, width);
    return;
  }
  const int64_t count = points.Count();
  if (count < 2) return;
  const Point64 first = points.At(0);
  Point64 from = first;
  for (int64_t i = 1; i < count; ++i) {
    const Point64 to = points.At(i);
    raster::CosmeticLine(pen, from, to);
    from = to;
  }
  raster::CosmeticLine(pen, from, first);
}

// The rectangle of a blit, its far sides held to what an int32_t can say.
Rect BoxAt(int32_t x, int32_t y, int32_t width, int32_t height) {
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {x, y, clamp(int64_t{x} + width), clamp(int64_t{y} + height)};
}

Rect Ordered(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// An ellipse two pixels or less across is drawn as the rectangle of its
// box, outlined through its last column and row.
void BoxShape(const Painter& pen, const Painter& brush, Rect box, int32_t width) {
  const int32_t right = box.right - 1;
  const int32_t bottom = box.bottom - 1;
  const std::array<Point, 4> corners{Point{right, bottom}, Point{box.left, bottom}, Point{box.left, box.top},
                                     Point{right, box.top}};
  // Under a wider pen the brush reaches the outline's last column and row, and
  // the outline, painted after it, covers the overlap; under the one-pixel pen
  // the brush starts a pixel in from the top-left.
  if (width > 1) {
    brush.Fill(box.left, box.top, right, bottom);
  } else {
    brush.Fill(box.left + 1, box.top + 1, right, bottom);
  }
  Outline(pen, SpanPoints(corners), width);
}

// A larger-than-three-pixel ellipse, its first quadrant gathered in
// `scratch`; false, having drawn nothing, when the quadrant does not fit.
bool EllipseWithin(const Painter& pen, const Painter& brush, Rect box, int32_t width, std::span<Point> scratch) {
  const int quadrant = raster::EllipseQuadrant(box.Width(), box.Height(), scratch);
  if (quadrant < 0) return false;
  // The brush fills the elliptic region of the box grown by one pixel to
  // the right and down, and the outline is drawn over it.
  raster::FillRoundRectRegion(brush, box.left, box.top, int64_t{box.right} + 1, int64_t{box.bottom} + 1,
                              box.Width(), box.Height());
  const raster::EllipseOutline outline(scratch.first(static_cast<size_t>(quadrant)), box);
  Outline(pen, OutlinePoints(outline), width);
  return true;
}

}  // namespace

Rect Canvas::VisibleClip() const { return Intersect(clip_, target_->Bounds()); }

void Canvas::LineTo(int32_t x, int32_t y) {
  const Painter pen(*target_, VisibleClip(), penColour_);
  const Point to{x, y};
  if (PenPixels(penWidth_) > 1) {
    const std::array<Point, 2> ends{position_, to};
    raster::WidePolyline(pen, SpanPoints(ends), false, PenPixels(penWidth_));
  } else {
    raster::CosmeticLine(pen, Widen(position_), Widen(to));
  }
  position_ = to;
}

void Canvas::Polygon(std::span<const Point> points) {
  if (points.size() < 2 || points.size() > static_cast<size_t>(raster::kMaxPolygonPoints)) return;
  const Rect clip = VisibleClip();
  // The brush goes first and the outline over it, so where they meet the
  // pen shows.
  raster::FillPolygonAlternate(Painter(*target_, clip, brushColour_), points);
  Outline(Painter(*target_, clip, penColour_), SpanPoints(points), PenPixels(penWidth_));
}

void Canvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const Rect box = Ordered(left, top, right, bottom);
  const int64_t boxWidth = int64_t{box.right} - box.left;
  const int64_t boxHeight = int64_t{box.bottom} - box.top;
  if (boxWidth == 0 || boxHeight == 0 || boxWidth + boxHeight > kMaxEllipseSides) return;
  const Rect clip = VisibleClip();
  const Painter pen(*target_, clip, penColour_);
  const Painter brush(*target_, clip, brushColour_);
  const int32_t width = PenPixels(penWidth_);
  if (box.Width() <= 2 || box.Height() <= 2) {
    BoxShape(pen, brush, box, width);
    return;
  }
  // Most ellipses fit the small scratch array, which is quicker to set up;
  // the large one is only for boxes that overflow it.
  std::array<Point, kSmallEllipseQuadrant> small;
  if (EllipseWithin(pen, brush, box, width, small)) return;
  std::array<Point, kMaxEllipseQuadrant> large;
  EllipseWithin(pen, brush, box, width, large);
}

void Canvas::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const Surface& source, int32_t sourceX,
                    int32_t sourceY) {
  if (width <= 0 || height <= 0) return;
  const Rect dst = Intersect(BoxAt(x, y, width, height), VisibleClip());
  const Rect src = Intersect(BoxAt(sourceX, sourceY, width, height), source.Bounds());
  if (dst.Empty() || src.Empty()) return;
  // The source part, moved to where it lands on the target.
  const int64_t shiftX = int64_t{x} - sourceX;
  const int64_t shiftY = int64_t{y} - sourceY;
  const Rect landed = BoxAt(static_cast<int32_t>(std::clamp<int64_t>(src.left + shiftX, INT32_MIN, INT32_MAX)),
                            static_cast<int32_t>(std::clamp<int64_t>(src.top + shiftY, INT32_MIN, INT32_MAX)),
                            src.Width(), src.Height());
  const Rect area = Intersect(dst, landed);
  if (area.Empty()) return;
  const size_t bytes = static_cast<size_t>(area.Width()) * sizeof(Pixel);
  // Rows are taken in the order that survives an overlapping copy within
  // one surface.
  const bool upwards = &source == target_ && shiftY > 0;
  for (int32_t i = 0; i < area.Height(); ++i) {
    const int32_t row = upwards ? area.bottom - 1 - i : area.top + i;
    std::memmove(target_->Row(row) + area.left, source.Row(static_cast<int32_t>(row - shiftY)) + (area.left - shiftX),
                 bytes);
  }
}

void Canvas::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const Surface& source, int32_t sourceX,
                        int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight) {
  if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
  if (width == sourceWidth && height == sourceHeight) {
    BitBlt(x, y, width, height, source, sourceX, sourceY);
    return;
  }
  const int64_t w = width, h = height, sw = sourceWidth, sh = sourceHeight;
  Rect dst = Intersect(BoxAt(x, y, width, height), VisibleClip());
  Rect src = Intersect(BoxAt(sourceX, sourceY, sourceWidth, sourceHeight), source.Bounds());
  if (dst.Empty() || src.Empty()) return;
  // Each rectangle is narrowed to what the other maps onto, with a pixel of
  // slack on every side against the truncating divisions.
  auto mapped = [](int64_t offset, int64_t from, int64_t scale, int64_t over) { return from + offset * scale / over; };
  auto narrowed = [](Rect r, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return Intersect(r, {clamp(left - 1), clamp(top - 1), clamp(right + 1), clamp(bottom + 1)});
  };
  dst = narrowed(dst, mapped(int64_t{src.left} - sourceX, x, w, sw), mapped(int64_t{src.top} - sourceY, y, h, sh),
                 mapped(int64_t{src.right} - sourceX, x, w, sw), mapped(int64_t{src.bottom} - sourceY, y, h, sh));
  if (dst.Empty()) return;
  src = narrowed(src, mapped(int64_t{dst.left} - x, sourceX, sw, w), mapped(int64_t{dst.top} - y, sourceY, sh, h),
                 mapped(int64_t{dst.right} - x, sourceX, sw, w), mapped(int64_t{dst.bottom} - y, sourceY, sh, h));
  if (src.Empty()) return;
  // A one-pixel-wide (or high) destination walks one source column (or
  // row) less than it was given.
  const int64_t walkW = (width == 1 && sw > 1) ? sw - 1 : sw;
  const int64_t walkH = (height == 1 && sh > 1) ? sh - 1 : sh;
  if (walkW == w && walkH == h) {
    // That leaves the sizes equal, and the visible parts are copied corner
    // to corner as they stand.
    const int32_t cols = std::min(dst.Width(), src.Width());
    for (int32_t r = 0; r < std::min(dst.Height(), src.Height()); ++r) {
      std::memmove(target_->Row(dst.top + r) + dst.left, source.Row(src.top + r) + src.left,
                   static_cast<size_t>(cols) * sizeof(Pixel));
    }
    return;
  }
  const raster::StretchAxis columns{x, w, sourceX, walkW, src.left, src.right, true};
  const raster::StretchAxis rows{y, h, sourceY, walkH, src.top, src.bottom, false};
  for (int32_t dy = dst.top; dy < dst.bottom; ++dy) {
    int64_t sy = 0;
    if (!rows.SourceOf(dy, sy)) continue;
    const Pixel* from = source.Row(static_cast<int32_t>(sy));
    Pixel* to = target_->Row(dy);
    for (int32_t dx = dst.left; dx < dst.right; ++dx) {
      int64_t sx = 0;
      if (columns.SourceOf(dx, sx)) to[dx] = from[sx];
    }
  }
}

}  // namespace corvanel::render
