#include "render/canvas_raster.h"
#include "render/wide_int.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace corvanel::render::raster {

namespace {

// Products of two 32-bit distances and a step count need more than 64 bits.
using corvanel::render::Wide;

int32_t Narrow(int64_t v) { return static_cast<int32_t>(v); }
int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

// Values below 2^30 keep twice the product of two of them, plus a few such
// sums, inside 64 bits; the closed forms take the 128-bit path only for
// distances and step counts beyond that, i.e. for far coordinates.
constexpr int64_t kNarrowLimit = int64_t{1} << 30;
bool FitsNarrow(int64_t a, int64_t b) { return Abs(a) < kNarrowLimit && Abs(b) < kNarrowLimit; }

// Quotients by a positive divisor, rounded up or down whatever the
// dividend's sign (C's division truncates towards zero instead).
template <typename T>
T CeilDiv(T top, T below) {
  return top >= 0 ? (top + below - 1) / below : -((-top) / below);
}
template <typename T>
T FloorDiv(T top, T below) {
  return top >= 0 ? top / below : -((-top + below - 1) / below);
}

// The reference numbers a slanted line's octant clockwise from the +x axis
// (y grows downwards); a tie between |dx| and |dy| goes to the y-major octant.
int LineOctant(int64_t dx, int64_t dy) {
  if (dy > 0) {
    if (dx > 0) return dx > dy ? 1 : 2;
    return -dx > dy ? 4 : 3;
  }
  if (dx < 0) return -dx > -dy ? 5 : 6;
  return dx > -dy ? 8 : 7;
}
bool OctantIsXMajor(int octant) { return octant == 1 || octant == 4 || octant == 5 || octant == 8; }
bool OctantGoesRight(int octant) { return octant == 1 || octant == 2 || octant == 7 || octant == 8; }
bool OctantGoesDown(int octant) { return octant >= 1 && octant <= 4; }
// Octants 3, 5, 6 and 8 step sideways on a tie, the others wait one more pixel.
int64_t LineBias(int octant) { return (octant == 3 || octant == 5 || octant == 6 || octant == 8) ? 1 : 0; }

// A horizontal or vertical run from `from` towards `to`, `to` left out:
// [from, to) going forwards, (to, from] going backwards.
std::pair<int64_t, int64_t> RunWithoutLast(int64_t from, int64_t to) {
  if (from > to) return {to + 1, from + 1};
  return {from, to};
}

bool Contains(Rect r, Point64 p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The steps m in [0, length) of a walk from `start` in direction `step`
// (+1 or -1) that land in [lo, hi).
std::pair<int64_t, int64_t> StepsInside(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t length) {
  int64_t first = step > 0 ? lo - start : start - hi + 1;
  int64_t end = step > 0 ? hi - start : start - lo + 1;
  return {std::max<int64_t>(first, 0), std::min(end, length)};
}

// Halves of the wide pen's width are rounded half away from zero and then
// truncated, as the reference's round() macro and integer store do.
int64_t RoundHalfAway(double v) { return static_cast<int64_t>(v > 0 ? v + 0.5 : v - 0.5); }

// The pen's end and join shape: the elliptic region of the box from
// -(w/2) to (w+1)/2 + 1 on each axis, around the point.
void PaintRoundCap(const Painter& painter, Point64 at, int32_t width) {
  const int64_t lo = width / 2;
  const int64_t hi = (width + 1) / 2 + 1;
  FillRoundRectRegion(painter, at.x - lo, at.y - lo, at.x + hi, at.y + hi, hi + lo, hi + lo);
}

// The reference's walk round a quadrant of the ellipse in a width x height
// box, from the middle of a side: each step goes across, down, or both, as
// its error term says. The region's rows and the outline's points share it.
class EllipseWalk {
 public:
  struct Step {
    bool across;
    bool down;
  };
  EllipseWalk(int64_t width, int64_t height) {
    const int64_t a = width - 1;
    const int64_t b = height - 1;
    across_ = 8 * b * b;
    down_ = 8 * a * a;
    dx_ = 4 * b * b * (1 - a);
    dy_ = 4 * a * a * (1 + b % 2);
    err_ = dx_ + dy_ + a * a * (b % 2);
  }
  Step Next() {
    const int64_t e2 = 2 * err_;
    const Step step{e2 >= dx_, e2 <= dy_};
    if (step.across) {
      dx_ += across_;
      err_ += dx_;
    }
    if (step.down) {
      dy_ += down_;
      err_ += dy_;
    }
    return step;
  }

 private:
  int64_t across_, down_;  // what each kind of step adds to its term
  int64_t dx_, dy_, err_;
};

// The rows of the rounded-rectangle region of an ordered box, handed to
// `sink` as Span(y, x0, x1) and Fill(left, top, right, bottom) calls.
template <typename Sink>
void RoundRectRows(Sink& sink, int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t ellipseWidth,
                   int64_t ellipseHeight) {
  // The region leaves out the box's last column and row.
  --right;
  --bottom;
  const int64_t ew = std::min(right - left, Abs(ellipseWidth));
  const int64_t eh = std::min(bottom - top, Abs(ellipseHeight));
  if (ew < 2 || eh < 2) {
    sink.Fill(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    return;
  }
  const int64_t mid = eh / 2;
  const int64_t last = eh - 1;
  // Row i of the ellipse; the lower half is computed, the upper half
  // mirrors it, and the middle row stretches over the straight sides.
  auto paintRow = [&](int64_t i, int64_t x0, int64_t x1) {
    if (i == mid) {
      sink.Fill(x0, top + mid, x1, bottom - eh + mid + 1);
    } else {
      sink.Span(bottom - eh + i, x0, x1);
    }
    if (last - i < mid) sink.Span(top + (last - i), x0, x1);
  };
  EllipseWalk walk(ew, eh);
  int64_t x = 0;
  int64_t y = mid;
  paintRow(y, left, right);
  while (x <= ew / 2) {
    const EllipseWalk::Step step = walk.Next();
    if (step.across) ++x;
    if (step.down) {
      ++y;
      if (y <= last) paintRow(y, left + x, right - x);
    }
  }
}

// The pen's end and join shape as a table of spans around (0, 0), worked
// out once per figure and laid down at every end and join; a pen too wide
// for the table paints each one afresh.
class RoundCap {
 public:
  explicit RoundCap(int32_t width) : width_(width) {
    if (width > kMaxTableWidth) return;
    const int64_t lo = width / 2;
    const int64_t hi = (width + 1) / 2 + 1;
    table_.fits = true;
    RoundRectRows(table_, -lo, -lo, hi, hi, hi + lo, hi + lo);
  }
  void Paint(const Painter& painter, Point64 at) const {
    if (!table_.fits) {
      PaintRoundCap(painter, at, width_);
      return;
    }
    for (size_t i = 0; i < table_.count; ++i) {
      const Row& r = table_.rows[i];
      painter.Span(at.y + r.y, at.x + r.x0, at.x + r.x1);
    }
  }

 private:
  static constexpr int32_t kMaxTableWidth = 16;
  struct Row {
    int64_t y, x0, x1;
  };
  struct Table {
    std::array<Row, 2 * kMaxTableWidth + 8> rows;
    size_t count = 0;
    bool fits = false;
    void Span(int64_t y, int64_t x0, int64_t x1) {
      if (x0 >= x1) return;
      if (count == rows.size()) {
        fits = false;
        return;
      }
      rows[count++] = Row{y, x0, x1};
    }
    void Fill(int64_t left, int64_t top, int64_t right, int64_t bottom) {
      for (int64_t y = top; y < bottom; ++y) Span(y, left, right);
    }
  };
  int32_t width_;
  Table table_;
};

// One straight piece of a wide pen; false when it has no length.
bool PaintWideSegment(const Painter& painter, Point64 p1, Point64 p2, int64_t dx, int64_t dy, int32_t width) {
  if (dx == 0 && dy == 0) return false;
  // The body reaches at most (width + 1) / 2 + 1 past the points on any
  // side; a segment that far off the clip paints nothing.
  const Rect clip = painter.Clip();
  const int64_t reach = width + 1;
  if (std::max(p1.x, p2.x) + reach <= clip.left || std::min(p1.x, p2.x) - reach >= clip.right ||
      std::max(p1.y, p2.y) + reach <= clip.top || std::min(p1.y, p2.y) - reach >= clip.bottom) {
    return true;
  }
  // A level or upright segment is a plain rectangle `width` thick with
  // width / 2 of it above (or left of) the points; it stops at the points
  // and the caps round it off.
  const int64_t half = width / 2;
  if (dy == 0) {
    const int64_t top = p1.y - half;
    painter.Fill(std::min(p1.x, p2.x), top, std::max(p1.x, p2.x), top + width);
    return true;
  }
  if (dx == 0) {
    const int64_t left = p1.x - half;
    painter.Fill(left, std::min(p1.y, p2.y), left + width, std::max(p1.y, p2.y));
    return true;
  }
  const double length = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
  // The pen width times a distance is an integer product before the division.
  const double widthX = static_cast<double>(width * Abs(dy)) / length;
  const double widthY = static_cast<double>(width * Abs(dx)) / length;
  Point64 narrow{RoundHalfAway(widthX / 2), RoundHalfAway(widthY / 2)};
  Point64 wide{RoundHalfAway((widthX + 1) / 2), RoundHalfAway((widthY + 1) / 2)};
  if (dx < 0) {
    wide.y = -wide.y;
    narrow.y = -narrow.y;
  }
  if (dy < 0) {
    std::swap(narrow, wide);
    wide.x = -wide.x;
    narrow.x = -narrow.x;
  }
  const std::array<Point64, 4> body{Point64{p1.x - narrow.x, p1.y + narrow.y}, Point64{p1.x + wide.x, p1.y - wide.y},
                                    Point64{p2.x + wide.x, p2.y - wide.y}, Point64{p2.x - narrow.x, p2.y + narrow.y}};
  FillPolygonAlternate(painter, body);
  return true;
}

}  // namespace

int64_t BresenhamWalk::MinorAt(int64_t m) const {
  if (FitsNarrow(m, major)) return CeilDiv(2 * m * minor + bias - major, 2 * major);
  return static_cast<int64_t>(CeilDiv(Wide{2} * m * minor + bias - major, Wide{2} * major));
}

int64_t BresenhamWalk::LastMajorAt(int64_t k) const {
  if (FitsNarrow(k, major)) return FloorDiv(2 * k * major + major - bias, 2 * minor);
  return static_cast<int64_t>(FloorDiv(Wide{2} * k * major + major - bias, Wide{2} * minor));
}

void BresenhamStepper::StartAt(const BresenhamWalk& walk, int64_t m) {
  minor_ = walk.MinorAt(m);
  // The error term at pixel m after minor_ sideways steps; it is small
  // whatever m is, only its two products may need the wide path.
  if (FitsNarrow(m, walk.major)) {
    err_ = 2 * walk.minor * (m + 1) - walk.major - 2 * walk.major * minor_;
  } else {
    err_ = static_cast<int64_t>(Wide{2} * walk.minor * (m + 1) - walk.major - Wide{2} * walk.major * minor_);
  }
}

void Painter::Fill(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
  top = std::max<int64_t>(top, clip_.top);
  bottom = std::min<int64_t>(bottom, clip_.bottom);
  left = std::max<int64_t>(left, clip_.left);
  right = std::min<int64_t>(right, clip_.right);
  for (int64_t y = top; y < bottom && left < right; ++y) {
    Pixel* row = target_->Row(Narrow(y));
    for (int64_t x = left; x < right; ++x) row[x] = colour_;
  }
}

Point64 CropFarPoint(Point64 p) {
  constexpr int64_t kFar = 0x10000000;
  if (p.x >= kFar || p.x <= -kFar || p.y >= kFar || p.y <= -kFar) return {p.x / 8, p.y / 8};
  return p;
}

void CosmeticLine(const Painter& painter, Point64 from, Point64 to) {
  if (from.y == to.y) {
    const auto [left, right] = RunWithoutLast(from.x, to.x);
    painter.Span(from.y, left, right);
    return;
  }
  if (from.x == to.x) {
    const auto [top, bottom] = RunWithoutLast(from.y, to.y);
    painter.Fill(from.x, top, from.x + 1, bottom);
    return;
  }
  from = CropFarPoint(from);
  to = CropFarPoint(to);
  const int64_t dx = to.x - from.x;
  const int64_t dy = to.y - from.y;
  const int octant = LineOctant(dx, dy);
  const bool xMajor = OctantIsXMajor(octant);
  const int64_t xStep = OctantGoesRight(octant) ? 1 : -1;
  const int64_t yStep = OctantGoesDown(octant) ? 1 : -1;
  const BresenhamWalk walk{xMajor ? Abs(dx) : Abs(dy), xMajor ? Abs(dy) : Abs(dx),
                           LineBias(octant)};
  if (walk.major == 0) return;
  const Rect clip = painter.Clip();
  const int64_t fromMajor = xMajor ? from.x : from.y;
  const int64_t fromMinor = xMajor ? from.y : from.x;
  const int64_t majorStep = xMajor ? xStep : yStep;
  const int64_t minorStep = xMajor ? yStep : xStep;
  int64_t first = 0;
  int64_t end = walk.major;
  // Every pixel lies in the box of the two ends, so with both ends inside the
  // clip the line is walked whole. Otherwise the closed forms find the steps
  // whose major and minor coordinates are both inside; only those are walked.
  if (!Contains(clip, from) || !Contains(clip, to)) {
    std::tie(first, end) = xMajor ? StepsInside(from.x, xStep, clip.left, clip.right, walk.major)
                                  : StepsInside(from.y, yStep, clip.top, clip.bottom, walk.major);
    const auto [minorFirst, minorEnd] = xMajor ? StepsInside(from.y, yStep, clip.top, clip.bottom, walk.minor + 1)
                                               : StepsInside(from.x, xStep, clip.left, clip.right, walk.minor + 1);
    if (first >= end || minorFirst >= minorEnd) return;
    if (minorFirst > 0) first = std::max(first, walk.LastMajorAt(minorFirst - 1) + 1);
    if (minorEnd <= walk.minor) end = std::min(end, walk.LastMajorAt(minorEnd - 1) + 1);
    if (first >= end) return;
  }
  BresenhamStepper stepper(walk, first);
  const int64_t stride = painter.Stride();
  const int64_t majorCoord = fromMajor + first * majorStep;
  const int64_t minorCoord = fromMinor + stepper.Minor() * minorStep;
  int64_t at = xMajor ? minorCoord * stride + majorCoord : majorCoord * stride + minorCoord;
  const int64_t majorDelta = xMajor ? majorStep : majorStep * stride;
  const int64_t minorDelta = xMajor ? minorStep * stride : minorStep;
  const int64_t diagonalDelta = majorDelta + minorDelta;
  Pixel* const pixels = painter.Pixels();
  const Pixel colour = painter.Colour();
  for (int64_t m = first; m < end; ++m) {
    pixels[at] = colour;
    at += stepper.Next() ? diagonalDelta : majorDelta;
  }
}

int64_t EdgeCrossing(Point64 top, Point64 bottom, int64_t k) {
  const int64_t dy = bottom.y - top.y;
  const int64_t dx = bottom.x - top.x;
  const int64_t whole = dx / dy;  // truncated towards zero, as C divides
  const int64_t rest = dx - whole * dy;
  if (FitsNarrow(rest, k)) {
    if (dx >= 0) return top.x + whole * k + (rest * k + dy - 1) / dy;
    return top.x + whole * k - (-rest * k) / dy;
  }
  if (dx >= 0) return top.x + whole * k + static_cast<int64_t>((Wide{rest} * k + dy - 1) / dy);
  return top.x + whole * k - static_cast<int64_t>((-Wide{rest} * k) / dy);
}

EdgeStepper::EdgeStepper(Point64 top, Point64 bottom, int64_t k) {
  dy_ = bottom.y - top.y;
  const int64_t dx = bottom.x - top.x;
  // A slope under a pixel per row truncates to zero; most edges start at
  // their top, where nothing has been carried yet. Neither needs a division.
  whole_ = Abs(dx) < dy_ ? 0 : dx / dy_;
  fraction_ = Abs(dx - whole_ * dy_);
  int64_t carried = 0;
  if (k == 0) {
    rest_ = 0;
  } else if (FitsNarrow(fraction_, k)) {
    carried = fraction_ * k / dy_;
    rest_ = fraction_ * k % dy_;
  } else {
    carried = static_cast<int64_t>(Wide{fraction_} * k / dy_);
    rest_ = static_cast<int64_t>(Wide{fraction_} * k % dy_);
  }
  roundUp_ = dx >= 0;
  carry_ = roundUp_ ? 1 : -1;
  x_ = top.x + whole_ * k + carry_ * carried;
}

namespace {

// A row of the watch's shapes meets two to four edges, where a plain
// insertion sort is quickest.
void SortCrossings(int64_t* crossings, size_t count) {
  for (size_t i = 1; i < count; ++i) {
    const int64_t v = crossings[i];
    size_t j = i;
    for (; j > 0 && crossings[j - 1] > v; --j) crossings[j] = crossings[j - 1];
    crossings[j] = v;
  }
}

// An edge is stepped only over its rows inside the clip, starting at the
// first of them.
struct Edge {
  EdgeStepper step;
  int64_t firstRow;
  int64_t endRow;
};

// The edges of a polygon that cross rows inside the clip, and the rows
// from the first any of them crosses to the end of the last.
struct PolygonEdges {
  std::array<Edge, kMaxPolygonPoints> edges;
  size_t count = 0;
  int64_t rowsBegin = INT64_MAX;
  int64_t rowsEnd = INT64_MIN;
};

template <typename P>
PolygonEdges ClippedEdges(std::span<const P> points, Rect clip) {
  PolygonEdges out;
  Point64 previous{points.back().x, points.back().y};
  for (const P& p : points) {
    const Point64 current{p.x, p.y};
    // Horizontal edges never cross a row; the lower end of an edge is not on it.
    if (current.y != previous.y) {
      const Point64 top = previous.y > current.y ? current : previous;
      const Point64 bottom = previous.y > current.y ? previous : current;
      const int64_t firstRow = std::max<int64_t>(top.y, clip.top);
      const int64_t endRow = std::min<int64_t>(bottom.y, clip.bottom);
      if (firstRow < endRow) {
        out.edges[out.count++] = Edge{EdgeStepper(top, bottom, firstRow - top.y), firstRow, endRow};
        out.rowsBegin = std::min(out.rowsBegin, firstRow);
        out.rowsEnd = std::max(out.rowsEnd, endRow);
      }
    }
    previous = current;
  }
  return out;
}

template <typename P>
void FillAlternate(const Painter& painter, std::span<const P> points) {
  if (points.size() < 2 || points.size() > static_cast<size_t>(kMaxPolygonPoints)) return;
  PolygonEdges polygon = ClippedEdges(points, painter.Clip());
  // The rows go in bands over which the same edges cross every row: a band
  // ends where an edge starts or ends, so within it no row tests an edge.
  std::array<EdgeStepper*, kMaxPolygonPoints> crossing;
  std::array<int64_t, kMaxPolygonPoints> crossings;
  for (int64_t y = polygon.rowsBegin; y < polygon.rowsEnd;) {
    size_t count = 0;
    int64_t bandEnd = polygon.rowsEnd;
    for (size_t i = 0; i < polygon.count; ++i) {
      Edge& e = polygon.edges[i];
      if (y < e.firstRow) {
        bandEnd = std::min(bandEnd, e.firstRow);
      } else if (y < e.endRow) {
        crossing[count++] = &e.step;
        bandEnd = std::min(bandEnd, e.endRow);
      }
    }
    // Most bands of the watch's shapes have just two edges, whose
    // crossings need no sorting beyond which comes first.
    if (count == 2) {
      EdgeStepper& one = *crossing[0];
      EdgeStepper& other = *crossing[1];
      for (; y < bandEnd; ++y) {
        const int64_t a = one.Crossing();
        const int64_t b = other.Crossing();
        one.Next();
        other.Next();
        painter.Span(y, std::min(a, b), std::max(a, b));
      }
      continue;
    }
    for (; y < bandEnd; ++y) {
      for (size_t i = 0; i < count; ++i) {
        crossings[i] = crossing[i]->Crossing();
        crossing[i]->Next();
      }
      SortCrossings(crossings.data(), count);
      for (size_t i = 0; i + 1 < count; i += 2) painter.Span(y, crossings[i], crossings[i + 1]);
    }
  }
}

}  // namespace

void FillPolygonAlternate(const Painter& painter, std::span<const Point64> points) { FillAlternate(painter, points); }

void FillPolygonAlternate(const Painter& painter, std::span<const Point> points) { FillAlternate(painter, points); }

void FillRoundRectRegion(const Painter& painter, int64_t left, int64_t top, int64_t right, int64_t bottom,
                         int64_t ellipseWidth, int64_t ellipseHeight) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Every row lies inside the box, so a box off the clip paints nothing.
  const Rect clip = painter.Clip();
  if (right <= clip.left || left >= clip.right || bottom <= clip.top || top >= clip.bottom) return;
  RoundRectRows(painter, left, top, right, bottom, ellipseWidth, ellipseHeight);
}

int EllipseQuadrant(int64_t width, int64_t height, std::span<Point> out) {
  EllipseWalk walk(width, height);
  int64_t x = width - 1;
  int64_t y = height / 2;
  size_t count = 0;
  while (x >= width / 2) {
    if (count == out.size()) return -1;
    out[count++] = Point{Narrow(x), Narrow(y)};
    const EllipseWalk::Step step = walk.Next();
    if (step.across) --x;
    if (step.down) ++y;
  }
  return static_cast<int>(count);
}

EllipseOutline::EllipseOutline(std::span<const Point> quadrant, Rect box) : quadrant_(quadrant), box_(box) {
  const auto q = static_cast<int64_t>(quadrant.size());
  // An odd side has a middle point, which the mirror image would repeat.
  half_ = 2 * q - (box.Width() % 2);
  count_ = 2 * half_ - (box.Height() % 2);
}

Point64 EllipseOutline::Base(int64_t i) const {
  const Point p = quadrant_[static_cast<size_t>(i)];
  return {box_.left + p.x, int64_t{box_.bottom} - 1 - p.y};
}

Point64 EllipseOutline::Half(int64_t i) const {
  if (i < static_cast<int64_t>(quadrant_.size())) return Base(i);
  const Point64 p = Base(half_ - 1 - i);
  return {int64_t{box_.left} + box_.right - 1 - p.x, p.y};
}

Point64 EllipseOutline::operator[](int64_t i) const {
  if (i < half_) return Half(i);
  const Point64 p = Half(count_ - 1 - i);
  return {p.x, int64_t{box_.top} + box_.bottom - 1 - p.y};
}

void WidePolyline(const Painter& painter, const PointList& points, bool close, int32_t width) {
  int64_t first = 0;
  int64_t num = points.Count();
  if (num < 2) return;
  // Repeated points at either end are dropped while more than two remain.
  while (num > 2 && points.At(first) == points.At(first + 1)) {
    ++first;
    --num;
  }
  while (num > 2 && points.At(first + num - 1) == points.At(first + num - 2)) --num;
  auto at = [&](int64_t i) { return points.At(first + i % num); };
  auto segment = [&](Point64 p1, Point64 p2, Point64 from, Point64 to) {
    return PaintWideSegment(painter, p1, p2, to.x - from.x, to.y - from.y, width);
  };
  const int64_t count = close ? num : num - 1;
  const RoundCap cap(width);
  const Point64 firstPoint = at(0);
  const Point64 lastPoint = close ? at(0) : at(num - 1);
  if (!close) {
    cap.Paint(painter, firstPoint);
    cap.Paint(painter, lastPoint);
  }
  if (count == 1) {
    segment(firstPoint, lastPoint, at(0), at(1));
    return;
  }
  segment(firstPoint, at(1), at(0), at(1));
  // A join goes where a segment of some length starts, except the first;
  // the last segment's start gets one even when that segment is empty.
  for (int64_t i = 1; i < count - 1; ++i) {
    if (segment(at(i), at(i + 1), at(i), at(i + 1))) cap.Paint(painter, at(i));
  }
  segment(at(count - 1), lastPoint, at(count - 1), at(count));
  cap.Paint(painter, at(count - 1));
  if (close) cap.Paint(painter, lastPoint);
}

bool StretchAxis::SourceOf(int64_t dst, int64_t& src) const {
  const int64_t k = dst - dstStart;
  if (srcLength <= dstLength) {
    // Enlarging (or one to one): the walk steps along the destination.
    if (k < 0 || k >= dstLength) return false;
    const BresenhamWalk walk{dstLength, srcLength, srcLength - dstLength};
    const int64_t s = srcStart + walk.MinorAt(k);
    if (s < srcVisibleBegin || s >= srcVisibleEnd) return false;
    src = s;
    return true;
  }
  // Shrinking: the walk steps along the source, a run of source pixels
  // for each destination pixel.
  const BresenhamWalk walk{srcLength, dstLength, dstLength - srcLength};
  const int64_t lo = std::max({walk.LastMajorAt(k - 1) + 1, int64_t{0}, srcVisibleBegin - srcStart});
  const int64_t hi = std::min({walk.LastMajorAt(k), srcLength - 1, srcVisibleEnd - 1 - srcStart});
  if (lo > hi) return false;
  src = srcStart + (keepLastOfRun ? hi : lo);
  return true;
}

}  // namespace corvanel::render::raster
