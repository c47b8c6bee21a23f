/*
 * Makes, copies, moves, resizes and fills blocks of pixels that a surface either owns or borrows.
 * owned_ is set only for pixels of its own, while data_ is the pointer that rows are reached
 * through in both cases, so the two must change together. Copy assignment and resizing first build
 * a complete second surface and then hand it to TakeFrom, so an allocation that throws leaves the
 * old pixels and size as they were.
 */
#include "render/surface.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace corvanel::render {

namespace {
size_t Area(int32_t width, int32_t height) {
  // Tested before the casts, which would turn a negative side into a huge size_t.
  if (width <= 0 || height <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height);
}
}  // namespace

Surface::Surface(int32_t width, int32_t height, Pixel fill) : Surface(ForOverwrite(width, height)) {
  if (data_ != nullptr) std::fill_n(data_, Area(width_, height_), fill);
}

Surface Surface::ForOverwrite(int32_t width, int32_t height) {
  Surface s;
  s.width_ = std::max(width, 0);
  s.height_ = std::max(height, 0);
  s.stride_ = s.width_;
  if (const size_t area = Area(width, height)) {
    s.owned_ = std::make_unique_for_overwrite<Pixel[]>(area);
    s.data_ = s.owned_.get();
  }
  return s;
}

Surface Surface::Over(Pixel* memory, int32_t width, int32_t height, int32_t stride) {
  Surface s;
  if (memory == nullptr || Area(width, height) == 0 || stride < width) return s;
  s.width_ = width;
  s.height_ = height;
  s.stride_ = stride;
  s.data_ = memory;
  return s;
}

Surface::Surface(const Surface& other)
    : width_(other.width_), height_(other.height_), stride_(other.stride_), data_(other.data_) {
  // Owned rows lie without gaps, so one run copies them all; a copy of a borrowed surface shares
  // its memory instead.
  if (other.owned_) {
    const size_t area = Area(width_, height_);
    owned_ = std::make_unique_for_overwrite<Pixel[]>(area);
    std::copy_n(other.owned_.get(), area, owned_.get());
    data_ = owned_.get();
  }
}

Surface& Surface::operator=(const Surface& other) {
  if (this != &other) {
    Surface copy(other);
    TakeFrom(copy);
  }
  return *this;
}

Surface::Surface(Surface&& other) noexcept { TakeFrom(other); }

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this != &other) TakeFrom(other);
  return *this;
}

// Leaves `other` empty: a moved-from surface has no pixels and no size.
void Surface::TakeFrom(Surface& other) {
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  stride_ = std::exchange(other.stride_, 0);
  owned_ = std::move(other.owned_);
  data_ = std::exchange(other.data_, nullptr);
}

size_t Surface::Extent() const {
  if (width_ == 0 || height_ == 0) return 0;
  // The last row counts only its width: 3 x 2 pixels at stride 5 span 1 * 5 + 3 = 8 words, not 10.
  return static_cast<size_t>(height_ - 1) * static_cast<size_t>(stride_) + static_cast<size_t>(width_);
}

void Surface::SetSize(int32_t width, int32_t height, Pixel fill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  Surface fresh(width, height, fill);
  const int32_t keepW = std::min(fresh.width_, width_);
  const int32_t keepH = std::min(fresh.height_, height_);
  // Row by row, since the strides can differ; with keepW at 0 there may be no memory to copy from.
  for (int32_t y = 0; keepW > 0 && y < keepH; ++y)
    std::memcpy(fresh.Row(y), Row(y), static_cast<size_t>(keepW) * sizeof(Pixel));
  TakeFrom(fresh);
}

void Surface::Fill(Rect r, Pixel colour) {
  r = Intersect(r, Bounds());
  for (int32_t y = r.top; y < r.bottom; ++y) std::fill(Row(y) + r.left, Row(y) + r.right, colour);
}

}  // namespace corvanel::render
