#include "render/surface.h"

#include <algorithm>
#include <cstring>

namespace corvanel::render {

Rect Union(Rect a, Rect b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

Rect Intersect(Rect a, Rect b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return r.Empty() ? Rect{} : r;
}

namespace {
size_t Area(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height);
}
}  // namespace

Surface::Surface(int32_t width, int32_t height, Pixel fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(Area(width, height), fill) {}

void Surface::SetSize(int32_t width, int32_t height, Pixel fill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  std::vector<Pixel> fresh(Area(width, height), fill);
  const int32_t keepW = std::min(width, width_);
  const int32_t keepH = std::min(height, height_);
  for (int32_t y = 0; keepW > 0 && y < keepH; ++y) {
    std::memcpy(fresh.data() + static_cast<size_t>(y) * static_cast<size_t>(width), Row(y),
                static_cast<size_t>(keepW) * sizeof(Pixel));
  }
  pixels_.swap(fresh);
  width_ = width;
  height_ = height;
}

void Surface::Fill(Rect r, Pixel colour) {
  r = Intersect(r, Bounds());
  for (int32_t y = r.top; y < r.bottom; ++y) std::fill(Row(y) + r.left, Row(y) + r.right, colour);
}

}  // namespace corvanel::render
