#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "render/types.h"

namespace corvanel::render {

// An off-screen bitmap: width x height pixels, rows top-down, no padding.
class Surface {
 public:
  Surface() = default;
  Surface(int32_t width, int32_t height, Pixel fill);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  Size GetSize() const { return {width_, height_}; }
  Rect Bounds() const { return {0, 0, width_, height_}; }

  Pixel* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const Pixel* Row(int32_t y) const {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  Pixel At(int32_t x, int32_t y) const { return Row(y)[x]; }
  std::span<Pixel> Pixels() { return pixels_; }
  std::span<const Pixel> Pixels() const { return pixels_; }

  // Resizing as a bitmap does it: the same size does nothing; a new size
  // gives a surface filled with `fill` that receives the old pixels one to
  // one at its top-left corner, clipped. A zero side leaves it empty.
  void SetSize(int32_t width, int32_t height, Pixel fill);

  // Fills the part of `r` inside the surface.
  void Fill(Rect r, Pixel colour);

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<Pixel> pixels_;
};

}  // namespace corvanel::render
