#include "render/face_scale.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "render/canvas.h"
#include "render/canvas_raster.h"

namespace corvanel::render {

namespace {

// How one direction of `source` pixels becomes `target` pixels: for each
// destination pixel the first source pixel it takes, how many, and their
// weights, which add up to `total` for every destination pixel.
struct Axis {
  std::vector<int32_t> first;
  std::vector<int32_t> count;
  std::vector<uint32_t> weights;  // each pixel's run, one after the other
  std::vector<size_t> at;         // where a pixel's run starts in weights
  uint32_t total = 1;

  void Add(int32_t from, int32_t n) {
    first.push_back(from);
    count.push_back(n);
    at.push_back(weights.size() - static_cast<size_t>(n));
  }
};

// In units where a source pixel is `target` long and a destination pixel
// `source` long, both sides are source * target long and the weights are
// the overlaps.
Axis Averaged(int32_t source, int32_t target) {
  Axis axis;
  axis.total = static_cast<uint32_t>(source);
  for (int32_t i = 0; i < target; ++i) {
    const int64_t begin = int64_t{i} * source, end = begin + source;
    const auto from = static_cast<int32_t>(begin / target);
    int32_t n = 0;
    for (int64_t j = from; j * target < end; ++j, ++n)
      axis.weights.push_back(static_cast<uint32_t>(std::min(end, (j + 1) * target) - std::max(begin, j * target)));
    axis.Add(from, n);
  }
  return axis;
}

// One source pixel per destination pixel, the one a colour-on-colour
// StretchBlt of the whole picture takes there.
Axis Repeated(int32_t source, int32_t target, bool columns) {
  Axis axis;
  const raster::StretchAxis stretch{0, target, 0, source, 0, source, columns};
  for (int32_t i = 0; i < target; ++i) {
    int64_t from = 0;
    stretch.SourceOf(i, from);
    axis.weights.push_back(1);
    axis.Add(static_cast<int32_t>(from), 1);
  }
  return axis;
}

Axis AxisFor(int32_t source, int32_t target, bool columns) {
  return target < source ? Averaged(source, target) : Repeated(source, target, columns);
}

// Rounds a non-negative quotient to the nearest integer, halves up.
Pixel DivideRoundingHalfUp(uint64_t value, uint64_t divisor) {
  return static_cast<Pixel>((value + divisor / 2) / divisor);
}

}  // namespace

bool WantsLargerFace(Size size) { return size.width > kPlainFaceSide || size.height > kPlainFaceSide; }

void ScaleFace(const Surface& picture, Surface& face) {
  if (face.Width() <= 0 || face.Height() <= 0 || picture.Width() <= 0 || picture.Height() <= 0) return;
  if (!WantsLargerFace(face.GetSize())) {
    Canvas(face).StretchBlt(0, 0, face.Width(), face.Height(), picture, 0, 0, picture.Width(), picture.Height());
    return;
  }
  AverageFace(picture, face);
}

void AverageFace(const Surface& picture, Surface& face) {
  const int32_t w = face.Width(), h = face.Height();
  if (w <= 0 || h <= 0 || picture.Width() <= 0 || picture.Height() <= 0) return;
  const Axis columns = AxisFor(picture.Width(), w, true);
  const Axis rows = AxisFor(picture.Height(), h, false);
  const uint64_t total = uint64_t{columns.total} * rows.total;
  // One row of channel sums at a time, in 64 bits: a sum is at most 255
  // times the product of the picture's sides.
  std::vector<uint64_t> sums(static_cast<size_t>(w) * 3);
  for (int32_t y = 0; y < h; ++y) {
    std::fill(sums.begin(), sums.end(), uint64_t{0});
    const auto row = static_cast<size_t>(y);
    for (int32_t k = 0; k < rows.count[row]; ++k) {
      const Pixel* in = picture.Row(rows.first[row] + k);
      const uint64_t down = rows.weights[rows.at[row] + static_cast<size_t>(k)];
      for (int32_t x = 0; x < w; ++x) {
        const auto column = static_cast<size_t>(x);
        const Pixel* run = in + columns.first[column];
        const uint32_t* weight = &columns.weights[columns.at[column]];
        uint64_t r = 0, g = 0, b = 0;
        for (int32_t m = 0; m < columns.count[column]; ++m) {
          r += uint64_t{weight[m]} * ((run[m] >> 16) & 0xFF);
          g += uint64_t{weight[m]} * ((run[m] >> 8) & 0xFF);
          b += uint64_t{weight[m]} * (run[m] & 0xFF);
        }
        uint64_t* s = &sums[column * 3];
        s[0] += down * r;
        s[1] += down * g;
        s[2] += down * b;
      }
    }
    Pixel* out = face.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint64_t* s = &sums[static_cast<size_t>(x) * 3];
      out[x] = (DivideRoundingHalfUp(s[0], total) << 16) | (DivideRoundingHalfUp(s[1], total) << 8) |
               DivideRoundingHalfUp(s[2], total);
    }
  }
}

}  // namespace corvanel::render
