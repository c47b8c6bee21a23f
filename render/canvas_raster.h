#pragma once

// The rasterising rules behind Canvas, apart so the unit tests check each alone.
// They work in 64 bits (128 for products of distances), so no int32_t coordinate
// overflows; the reference, in 32 bits, agrees only where it does not overflow.

#include <cstdint>
#include <span>

#include "render/surface.h"
#include "render/types.h"

namespace corvanel::render::raster {

struct Point64 {
  int64_t x = 0;
  int64_t y = 0;
  friend bool operator==(Point64, Point64) = default;
};

// Writes one colour into a surface, never outside `clip` (which must lie
// inside the surface). Every primitive paints through one of these; each
// call clips once, so a run costs one test however long it is.
class Painter {
 public:
  Painter(Surface& target, Rect clip, Pixel colour) : target_(&target), clip_(clip), colour_(colour) {}
  // The pixels x0 <= x < x1 of row y.
  void Span(int64_t y, int64_t x0, int64_t x1) const {
    if (y < clip_.top || y >= clip_.bottom) return;
    SpanInRow(y, x0, x1);
  }
  // The pixels left <= x < right, top <= y < bottom.
  void Fill(int64_t left, int64_t top, int64_t right, int64_t bottom) const;
  Rect Clip() const { return clip_; }
  // For walks that step through the pixels themselves: pixel (x, y) is
  // Pixels()[y * Stride() + x]. Only pixels inside Clip() may be written.
  Pixel* Pixels() const { return target_->Pixels().data(); }
  int64_t Stride() const { return target_->Stride(); }
  Pixel Colour() const { return colour_; }

 private:
  // Row y is known to be inside the clip.
  void SpanInRow(int64_t y, int64_t x0, int64_t x1) const {
    if (x0 < clip_.left) x0 = clip_.left;
    if (x1 > clip_.right) x1 = clip_.right;
    Pixel* row = target_->Row(static_cast<int32_t>(y));
    for (int64_t x = x0; x < x1; ++x) row[x] = colour_;
  }

  Surface* target_;
  Rect clip_;
  Pixel colour_;
};

// A Bresenham walk: `major` steps (> 0) on one axis, `minor` (0..major) on the
// other, sideways after a pixel whose error plus `bias` is positive. A closed form
// counts the sideways steps before pixel m, so a clipped walk can start anywhere.
struct BresenhamWalk {
  int64_t major = 1;
  int64_t minor = 0;
  int64_t bias = 0;  // -major < bias <= major
  int64_t MinorAt(int64_t m) const;
  // The last step whose sideways count is at most k (needs minor > 0).
  int64_t LastMajorAt(int64_t k) const;
};

// The same walk stepped pixel by pixel from any step `m`: the closed form
// places the start once, and from there the error term decides each
// sideways step, in 64 bits whatever the start.
class BresenhamStepper {
 public:
  BresenhamStepper(const BresenhamWalk& walk, int64_t m)
      : minor_(0),
        err_(2 * walk.minor - walk.major),
        bias_(walk.bias),
        straight_(2 * walk.minor),
        back_(2 * walk.major) {
    // No walk steps sideways before its first pixel (bias > -major), so
    // only a start further in needs the closed form.
    if (m != 0) StartAt(walk, m);
  }
  // Sideways steps taken before the current pixel.
  int64_t Minor() const { return minor_; }
  // Moves to the next pixel; true when it moves sideways too. Both next error
  // terms are made and one picked, with no branch: a slanted line steps sideways
  // in no pattern a predictor learns, and a mask would lengthen the terms' chain.
  bool Next() {
    const bool sideways = err_ + bias_ > 0;
    const int64_t straight = err_ + straight_;
    err_ = sideways ? straight - back_ : straight;
    minor_ += sideways;
    return sideways;
  }

 private:
  void StartAt(const BresenhamWalk& walk, int64_t m);

  int64_t minor_;
  int64_t err_;  // between -2 major and 2 minor, whatever the step
  int64_t bias_;
  int64_t straight_;  // 2 minor, added at every pixel
  int64_t back_;      // 2 major, taken off at a sideways step
};

// Cuts coordinates far beyond any surface down to an eighth, as the
// reference does before it steps a slanted line, so its error terms fit in
// 32 bits. Only points at or beyond 2^28 on either axis are touched.
Point64 CropFarPoint(Point64 p);

// The one-pixel pen from `from` to `to`, leaving out the last pixel.
void CosmeticLine(const Painter& painter, Point64 from, Point64 to);

// The polygon fill: each scanline is covered between alternate edge
// crossings, an edge counting on the rows top <= y < bottom, a span taking
// its left pixel but not its right. Up to kMaxPolygonPoints vertices.
constexpr int kMaxPolygonPoints = 64;
void FillPolygonAlternate(const Painter& painter, std::span<const Point64> points);
void FillPolygonAlternate(const Painter& painter, std::span<const Point> points);

// Where a polygon edge from `top` down to `bottom` (top.y < bottom.y) crosses
// the row `k` rows below its top, as the region scan converter steps it: right
// by the ceiling, left by the floor, of the exact slope times k.
int64_t EdgeCrossing(Point64 top, Point64 bottom, int64_t k);

// The same crossings row after row, from the row `k` rows below the top:
// the closed form places the first, and from there the whole part of the
// slope and a remainder carried over the rows give each next one.
class EdgeStepper {
 public:
  EdgeStepper() = default;  // unset, for scratch arrays; assign before use
  EdgeStepper(Point64 top, Point64 bottom, int64_t k);
  int64_t Crossing() const { return x_ + (roundUp_ && rest_ > 0 ? 1 : 0); }
  // Picks rather than branches, as BresenhamStepper::Next does.
  void Next() {
    rest_ += fraction_;
    const bool carries = rest_ >= dy_;
    const int64_t x = x_ + whole_;
    rest_ = carries ? rest_ - dy_ : rest_;
    x_ = carries ? x + carry_ : x;
  }

 private:
  int64_t x_;         // the crossing with the fraction rounded towards the top's x
  int64_t whole_;     // the slope truncated towards zero
  int64_t fraction_;  // |dx| - |whole| dy, what the truncation dropped
  int64_t rest_;      // the dropped fraction so far, over dy, in [0, dy)
  int64_t dy_;
  int64_t carry_;     // +1 or -1, the way the crossing moves
  bool roundUp_;      // right-going edges round a partial pixel up
};

// The rows of the reference's rounded-rectangle (and so elliptic) region, span
// by span, less the rows it leaves undefined (ellipses over twice as tall as
// wide). Sides up to 2^20, so the error terms stay in 64 bits.
void FillRoundRectRegion(const Painter& painter, int64_t left, int64_t top, int64_t right, int64_t bottom,
                         int64_t ellipseWidth, int64_t ellipseHeight);

// The boundary points of the first quadrant of an ellipse in a width x
// height box (both > 2), relative to the box; returns how many, or -1 when
// `out` is too small for them.
int EllipseQuadrant(int64_t width, int64_t height, std::span<Point> out);

// The closed outline of the ellipse in `box` in the reference's order: from the
// first quadrant's points counter-clockwise on the screen, mirrored left to
// right, then top to bottom, the middle point of an odd side not repeated.
class EllipseOutline {
 public:
  EllipseOutline(std::span<const Point> quadrant, Rect box);
  int64_t size() const { return count_; }
  Point64 operator[](int64_t i) const;

 private:
  Point64 Base(int64_t i) const;
  Point64 Half(int64_t i) const;

  std::span<const Point> quadrant_;
  Rect box_;
  int64_t half_ = 0;
  int64_t count_ = 0;
};

// The points of a figure, whatever holds them.
struct PointList {
  virtual ~PointList() = default;
  virtual int64_t Count() const = 0;
  virtual Point64 At(int64_t i) const = 0;
};

// A solid pen wider than one pixel along the points, back to the first when
// `close`: each segment's body a four-point polygon, its sides the width's
// halves rounded; the round ends and joins the pen's small elliptic region.
void WidePolyline(const Painter& painter, const PointList& points, bool close, int32_t width);

// One axis of a colour-on-colour stretch: which source coordinate lands on
// a destination coordinate, or false when none does.
struct StretchAxis {
  int64_t dstStart = 0;
  int64_t dstLength = 1;
  int64_t srcStart = 0;
  int64_t srcLength = 1;
  int64_t srcVisibleBegin = 0;  // the source coordinates the walk may use
  int64_t srcVisibleEnd = 0;
  // When several source pixels share a destination pixel, columns keep
  // the last of them and rows the first.
  bool keepLastOfRun = true;
  bool SourceOf(int64_t dst, int64_t& src) const;
};

}  // namespace corvanel::render::raster
