// Properties of Canvas that hold without the reference; the pixel-exact
// match with the real GDI is checked by canvas_gdi_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "render/canvas.h"
#include "render/canvas_raster.h"

namespace corvanel::render {
namespace {

using raster::Point64;

Surface Noise(int32_t w, int32_t h, uint32_t seed) {
  Surface s(w, h, 0);
  std::mt19937 rng(seed);
  for (Pixel& p : s.Pixels()) p = rng() & 0xFFFFFF;
  return s;
}

// The closed forms that let a clipped walk start mid-way must agree with
// stepping the walk from its start, for lines (bias 0 or 1) and for
// stretches (bias minor - major).
TEST(CanvasRaster, BresenhamClosedFormMatchesStepping) {
  for (int64_t major = 1; major <= 40; ++major) {
    for (int64_t minor = 0; minor <= major; ++minor) {
      for (const int64_t bias : {int64_t{0}, int64_t{1}, minor - major}) {
        if (bias <= -major) continue;
        const raster::BresenhamWalk walk{major, minor, bias};
        int64_t err = 2 * minor - major;
        int64_t steps = 0;
        for (int64_t m = 0; m < major; ++m) {
          ASSERT_EQ(walk.MinorAt(m), steps) << major << " " << minor << " " << bias << " at " << m;
          if (minor > 0) {
            ASSERT_LE(walk.MinorAt(walk.LastMajorAt(steps)), steps);
            ASSERT_GT(walk.MinorAt(walk.LastMajorAt(steps) + 1), steps);
          }
          if (err + bias > 0) {
            ++steps;
            err += 2 * minor - 2 * major;
          } else {
            err += 2 * minor;
          }
        }
      }
    }
  }
}

// The scan converter steps each edge by the truncated slope plus a
// correction whenever the error term allows; the closed form must land on
// the same crossing at every row.
TEST(CanvasRaster, EdgeCrossingMatchesSteppedEdge) {
  for (int64_t dy = 1; dy <= 25; ++dy) {
    for (int64_t dx = -60; dx <= 60; ++dx) {
      const int64_t whole = dx / dy;
      int64_t x = 7;
      int64_t d = 0;
      int64_t big = 0, small = 0, bigStep = 0, smallStep = 0;
      if (dx < 0) {
        bigStep = -2 * dx + 2 * dy * (whole - 1);
        smallStep = -2 * dx + 2 * dy * whole;
        d = 2 * whole * dy - 2 * dx - 2 * dy;
        big = whole - 1;
        small = whole;
      } else {
        bigStep = 2 * dx - 2 * dy * (whole + 1);
        smallStep = 2 * dx - 2 * dy * whole;
        d = -2 * whole * dy + 2 * dx;
        big = whole + 1;
        small = whole;
      }
      for (int64_t k = 0; k < dy; ++k) {
        ASSERT_EQ(raster::EdgeCrossing({7, 0}, {7 + dx, dy}, k), x) << dx << "/" << dy << " row " << k;
        const bool takeBig = dx < 0 ? d >= 0 : d > 0;
        x += takeBig ? big : small;
        d += takeBig ? bigStep : smallStep;
      }
    }
  }
}

// A clipped walk places its first pixel by the closed forms and steps from
// there; from any start, and for far coordinates (where the closed forms
// take their 128-bit path, partly across the 2^30 line where the 64-bit
// path stops), every later step must match the closed form.
TEST(CanvasRaster, SteppingFromAMidWayStartMatchesTheClosedForms) {
  auto checkWalk = [](const raster::BresenhamWalk& walk, int64_t start, int64_t steps) {
    raster::BresenhamStepper stepper(walk, start);
    for (int64_t m = start; m < start + steps; ++m) {
      ASSERT_EQ(stepper.Minor(), walk.MinorAt(m))
          << walk.major << " " << walk.minor << " " << walk.bias << " from " << start << " at " << m;
      stepper.Next();
    }
  };
  for (int64_t major = 1; major <= 24; ++major) {
    for (int64_t minor = 0; minor <= major; ++minor) {
      for (const int64_t bias : {int64_t{0}, int64_t{1}, minor - major}) {
        if (bias <= -major) continue;
        for (int64_t start = 0; start < major; ++start) checkWalk({major, minor, bias}, start, major - start);
      }
    }
  }
  constexpr int64_t kFar = int64_t{1} << 32;
  constexpr int64_t kLine = int64_t{1} << 30;
  const raster::BresenhamWalk farWalks[] = {
      {kFar - 1, kFar / 3 + 7, 0}, {kFar - 1, kFar - 2, 1}, {kLine + 9, 1, 0}, {kLine + 9, kLine - 3, 12 - kLine}};
  for (const raster::BresenhamWalk& walk : farWalks) {
    for (const int64_t start : {int64_t{0}, kLine - 40, walk.major / 2 + 3, walk.major - 60}) checkWalk(walk, start, 60);
  }

  auto checkEdge = [](Point64 top, Point64 bottom, int64_t start, int64_t steps) {
    raster::EdgeStepper stepper(top, bottom, start);
    for (int64_t k = start; k < start + steps; ++k) {
      ASSERT_EQ(stepper.Crossing(), raster::EdgeCrossing(top, bottom, k))
          << "(" << top.x << "," << top.y << ")-(" << bottom.x << "," << bottom.y << ") from " << start
          << " row " << k;
      stepper.Next();
    }
  };
  for (int64_t dy = 1; dy <= 25; ++dy) {
    for (int64_t dx = -60; dx <= 60; ++dx) {
      for (int64_t start = 0; start < dy; ++start) checkEdge({7, 3}, {7 + dx, 3 + dy}, start, dy - start);
    }
  }
  const Point64 farEdges[][2] = {{{-kFar / 2, -kFar / 2}, {kFar / 2 - 1, kFar / 2 - 3}},
                                 {{kFar / 2, -kFar / 2}, {-kFar / 2 + 5, kFar / 2 - 1}},
                                 {{3, -kLine}, {kFar, kLine + 77}},
                                 {{0, 0}, {-(kLine + 1), kLine + 40}}};
  for (const auto& [top, bottom] : farEdges) {
    const int64_t dy = bottom.y - top.y;
    for (const int64_t start : {int64_t{0}, kLine - 30, dy / 2 + 1, dy - 60}) checkEdge(top, bottom, start, 60);
  }
}

// Triangles fanned around the centre of a polygon star-shaped about it
// cover every pixel of the polygon's fill exactly once and nothing else:
// an edge shared by neighbours gives its pixels to exactly one side.
TEST(CanvasRaster, FannedTrianglesCoverThePolygonOnce) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const int n = 3 + static_cast<int>(rng() % 9);
    std::vector<Point64> hull;
    for (int i = 0; i < n; ++i) {
      const double angle = 2 * M_PI * (i + 0.1 * static_cast<double>(rng() % 4)) / n;
      const double r = 10 + static_cast<double>(rng() % 25);
      hull.push_back({40 + std::lround(r * std::cos(angle)), 40 + std::lround(r * std::sin(angle))});
    }
    const Point64 centre{40, 40};
    Surface whole(80, 80, 0);
    raster::FillPolygonAlternate(raster::Painter(whole, whole.Bounds(), 1), hull);
    std::vector<int> covered(80 * 80, 0);
    for (int i = 0; i < n; ++i) {
      Surface piece(80, 80, 0);
      const std::array<Point64, 3> triangle{centre, hull[static_cast<size_t>(i)],
                                            hull[static_cast<size_t>((i + 1) % n)]};
      raster::FillPolygonAlternate(raster::Painter(piece, piece.Bounds(), 1), triangle);
      for (size_t p = 0; p < covered.size(); ++p) covered[p] += static_cast<int>(piece.Pixels()[p]);
    }
    for (size_t p = 0; p < covered.size(); ++p) {
      ASSERT_EQ(covered[p], static_cast<int>(whole.Pixels()[p]))
          << "round " << round << " pixel (" << p % 80 << "," << p / 80 << ")";
    }
  }
}

// One call of each kind, with coordinates from tame to wild.
using Drawing = std::function<void(Canvas&, const Surface& source)>;

std::vector<Drawing> Drawings(std::mt19937& rng) {
  auto c = [&](int side) {
    switch (rng() % 8) {
      case 0:
        return static_cast<int32_t>(rng() % 2 ? INT32_MAX - rng() % 3 : INT32_MIN + rng() % 3);
      case 1:
        return static_cast<int32_t>(rng() % 2 ? 0x10000000 + rng() % 99 : -0x10000000 - rng() % 99);
      default:
        return static_cast<int32_t>(rng() % static_cast<uint32_t>(3 * side)) - side;
    }
  };
  std::vector<Drawing> all;
  for (int width : {1, 2, 5}) {
    const int32_t x0 = c(60), y0 = c(50), x1 = c(60), y1 = c(50), x2 = c(60), y2 = c(50);
    all.push_back([=](Canvas& k, const Surface&) {
      k.SetPen(0x123456, width);
      k.MoveToEx(x0, y0);
      k.LineTo(x1, y1);
      k.LineTo(x2, y2);
    });
    std::vector<Point> poly;
    for (int i = 0; i < 6; ++i) poly.push_back({i < 4 ? static_cast<int32_t>(rng() % 90) - 15 : c(60), c(50)});
    all.push_back([=](Canvas& k, const Surface&) {
      k.SetPen(0x00FF00, width);
      k.SetBrush(0xFF00FF);
      k.Polygon(poly);
    });
    const int32_t l = c(60), t = c(50), size = static_cast<int32_t>(rng() % 30);
    all.push_back([=](Canvas& k, const Surface&) {
      k.SetPen(0x0000FF, width);
      k.SetBrush(0xFFFF00);
      auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
      k.Ellipse(l, t, clamp(int64_t{l} + size), clamp(int64_t{t} + size * 3 / 2));
    });
  }
  const int32_t bx = c(60), by = c(50), sx = c(40), sy = c(40);
  const int32_t w = 1 + static_cast<int32_t>(rng() % 90), h = 1 + static_cast<int32_t>(rng() % 90);
  all.push_back([=](Canvas& k, const Surface& s) { k.BitBlt(bx, by, w, h, s, sx, sy); });
  const int32_t sw = 1 + static_cast<int32_t>(rng() % 60), sh = 1 + static_cast<int32_t>(rng() % 60);
  all.push_back([=](Canvas& k, const Surface& s) { k.StretchBlt(bx, by, w, h, s, sx, sy, sw, sh); });
  return all;
}

// A clip changes nothing inside it and writes nothing outside it, for
// every primitive, wild coordinates included (the sanitizer build also
// catches any write outside the surface).
TEST(Canvas, ClipKeepsInsideExactAndOutsideUntouched) {
  std::mt19937 rng(11);
  const Surface source = Noise(40, 40, 3);
  for (int round = 0; round < 60; ++round) {
    const Surface before = Noise(60, 50, static_cast<uint32_t>(round));
    const Rect clip{static_cast<int32_t>(rng() % 40) - 5, static_cast<int32_t>(rng() % 30) - 5,
                    static_cast<int32_t>(rng() % 70), static_cast<int32_t>(rng() % 60)};
    const std::vector<Drawing> drawings = Drawings(rng);
    for (size_t d = 0; d < drawings.size(); ++d) {
      Surface free = before;
      Surface clipped = before;
      Canvas freeCanvas(free);
      Canvas clippedCanvas(clipped);
      clippedCanvas.SetClip(clip);
      drawings[d](freeCanvas, source);
      drawings[d](clippedCanvas, source);
      for (int32_t y = 0; y < 50; ++y) {
        for (int32_t x = 0; x < 60; ++x) {
          const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
          ASSERT_EQ(clipped.At(x, y), inside ? free.At(x, y) : before.At(x, y))
              << "round " << round << " drawing " << d << " at (" << x << "," << y << ")";
        }
      }
    }
  }
}

// Colour-on-colour stretching copies pixels without blending: one to one
// it is BitBlt; doubling repeats every pixel; halving keeps the last
// column and the first row of every pair, as the reference does.
TEST(Canvas, StretchBltDropsAndRepeatsWholePixels) {
  const Surface source = Noise(8, 6, 5);
  struct Case {
    int32_t w, h;
    std::function<Pixel(int32_t x, int32_t y)> expected;
  };
  const std::vector<Case> cases{
      {8, 6, [&](int32_t x, int32_t y) { return source.At(x, y); }},
      {16, 12, [&](int32_t x, int32_t y) { return source.At(x / 2, y / 2); }},
      {4, 3, [&](int32_t x, int32_t y) { return source.At(2 * x + 1, 2 * y); }},
  };
  for (const Case& c : cases) {
    Surface target(c.w, c.h, 0);
    Canvas(target).StretchBlt(0, 0, c.w, c.h, source, 0, 0, 8, 6);
    for (int32_t y = 0; y < c.h; ++y) {
      for (int32_t x = 0; x < c.w; ++x) ASSERT_EQ(target.At(x, y), c.expected(x, y)) << c.w << "x" << c.h;
    }
  }
  Surface viaBlt = Noise(20, 20, 9), viaStretch = viaBlt;
  Canvas(viaBlt).BitBlt(3, -2, 8, 6, source, -1, 1);
  Canvas(viaStretch).StretchBlt(3, -2, 8, 6, source, -1, 1, 8, 6);
  EXPECT_TRUE(std::equal(viaBlt.Pixels().begin(), viaBlt.Pixels().end(), viaStretch.Pixels().begin()));
}

// The current position follows every LineTo, drawn or not.
TEST(Canvas, LineToMovesThePosition) {
  Surface s(10, 10, 0);
  Canvas canvas(s);
  canvas.MoveToEx(-50, 3);
  canvas.LineTo(4, 4);
  EXPECT_EQ(canvas.Position(), (Point{4, 4}));
  canvas.SetPen(kWhite, 2);
  canvas.LineTo(400, -9);
  EXPECT_EQ(canvas.Position(), (Point{400, -9}));
}

}  // namespace
}  // namespace corvanel::render
