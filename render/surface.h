#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "render/types.h"

namespace corvanel::render {

// An off-screen bitmap: width x height pixels, rows top-down. It owns its
// pixels, or, made with Over, draws straight into memory a host shows.
class Surface {
 public:
  Surface() = default;
  Surface(int32_t width, int32_t height, Pixel fill);
  // Width x height pixels of someone else's memory, rows `stride` pixels
  // apart; the memory must outlive the surface and every copy of it.
  static Surface Over(Pixel* memory, int32_t width, int32_t height, int32_t stride);
  // Width x height pixels of its own, left unset for a caller that writes every one.
  static Surface ForOverwrite(int32_t width, int32_t height);

  Surface(const Surface& other);
  Surface& operator=(const Surface& other);
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  ~Surface() = default;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Pixels from one row to the next: the width, unless made with Over.
  int32_t Stride() const { return stride_; }
  Size GetSize() const { return {width_, height_}; }
  Rect Bounds() const { return {0, 0, width_, height_}; }

  Pixel* Row(int32_t y) { return data_ + static_cast<size_t>(y) * static_cast<size_t>(stride_); }
  const Pixel* Row(int32_t y) const { return data_ + static_cast<size_t>(y) * static_cast<size_t>(stride_); }
  Pixel At(int32_t x, int32_t y) const { return Row(y)[x]; }
  // From the first pixel to the last, rows Stride() apart; empty when a side is 0.
  std::span<Pixel> Pixels() { return {data_, Extent()}; }
  std::span<const Pixel> Pixels() const { return {data_, Extent()}; }

  // Resizing as a bitmap does it: the same size does nothing; a new size
  // gives a surface of its own filled with `fill` that receives the old
  // pixels one to one at its top-left corner, clipped. A zero side leaves it empty.
  void SetSize(int32_t width, int32_t height, Pixel fill);

  // Fills the part of `r` inside the surface.
  void Fill(Rect r, Pixel colour);

 private:
  size_t Extent() const;
  void TakeFrom(Surface& other);

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;
  std::unique_ptr<Pixel[]> owned_;
  Pixel* data_ = nullptr;  // owned_'s, or the memory given to Over
};

}  // namespace corvanel::render
