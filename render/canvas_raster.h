#pragma once

// The rasterising rules behind Canvas, kept apart so the unit tests can
// check each one on its own. Everything here works in 64-bit integers
// (128 bits for products of distances), so no coordinate an int32_t can
// hold overflows on the way; the reference itself works in 32 bits and
// only agrees with us where it does not overflow either.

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
// inside the surface). Every primitive paints through one of these.
class Painter {
 public:
  Painter(Surface& target, Rect clip, Pixel colour) : target_(&target), clip_(clip), colour_(colour) {}
  // The pixels x0 <= x < x1 of row y.
  void Span(int64_t y, int64_t x0, int64_t x1) const;
  // The pixels left <= x < right, top <= y < bottom.
  void Fill(int64_t left, int64_t top, int64_t right, int64_t bottom) const;
  void Dot(int64_t x, int64_t y) const { Span(y, x, x + 1); }
  Rect Clip() const { return clip_; }

 private:
  Surface* target_;
  Rect clip_;
  Pixel colour_;
};

// A Bresenham walk of `major` steps (> 0) along one axis and `minor` steps
// (0 <= minor <= major) along the other. The walk steps sideways after the
// pixel whose error plus `bias` is positive; the number of sideways steps
// taken before pixel m has this closed form, so a clipped walk can start
// anywhere without walking up to it.
struct BresenhamWalk {
  int64_t major = 1;
  int64_t minor = 0;
  int64_t bias = 0;  // -major < bias <= major
  int64_t MinorAt(int64_t m) const;
  // The last step whose sideways count is at most k (needs minor > 0).
  int64_t LastMajorAt(int64_t k) const;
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

// Where a polygon edge from `top` down to `bottom` (top.y < bottom.y)
// crosses the row `k` rows below its top, as the region scan converter
// steps it: the crossing moves right by ceil and left by floor of the
// exact slope times k.
int64_t EdgeCrossing(Point64 top, Point64 bottom, int64_t k);

// The rows of the reference's rounded-rectangle region (and so of its
// elliptic region), painted span by span. Rows the reference leaves
// undefined (only for ellipses more than twice as tall as wide) are left
// out. Sides up to 2^20, so the error terms stay in 64 bits.
void FillRoundRectRegion(const Painter& painter, int64_t left, int64_t top, int64_t right, int64_t bottom,
                         int64_t ellipseWidth, int64_t ellipseHeight);

// The boundary points of the first quadrant of an ellipse in a width x
// height box (both > 2), relative to the box; returns how many, or -1 when
// `out` is too small for them.
int EllipseQuadrant(int64_t width, int64_t height, std::span<Point> out);

// The closed outline of the ellipse in `box` as the reference orders it:
// counter-clockwise on the screen from the first-quadrant points, mirrored
// left to right and then top to bottom, with the middle points of odd
// sides not repeated.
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

// A pen wider than one pixel (solid, round ends and joins) along the
// points, back to the first when `close`: each segment's body is a
// four-point polygon whose sides are the width's halves rounded, the ends
// and joins are the pen's small elliptic region.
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
