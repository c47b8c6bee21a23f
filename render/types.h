#pragma once

#include <algorithm>
#include <cstdint>

namespace corvanel::render {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(Point, Point) = default;
};

struct Size {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(Size, Size) = default;
};

// Right and bottom are exclusive, as in GDI.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  constexpr bool Empty() const { return right <= left || bottom <= top; }
  constexpr int32_t Width() const { return right - left; }
  constexpr int32_t Height() const { return bottom - top; }
  friend bool operator==(Rect, Rect) = default;
};

// The smallest rectangle holding both; an empty side does not count.
constexpr Rect Union(Rect a, Rect b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}
// The part of a inside b (empty when they do not meet).
constexpr Rect Intersect(Rect a, Rect b) {
  const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  return r.Empty() ? Rect{} : r;
}

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(Rgb, Rgb) = default;
};

// Pixels are 32-bit words 0x00RRGGBB: the memory layout of a 32-bit DIB
// section and of an RGB32 image, so either host can show them as they are.
using Pixel = uint32_t;

constexpr Pixel ToPixel(Rgb c) {
  return (Pixel{c.r} << 16) | (Pixel{c.g} << 8) | Pixel{c.b};
}
constexpr Rgb ToRgb(Pixel p) {
  return Rgb{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}

constexpr Pixel kBlack = 0x000000;
constexpr Pixel kWhite = 0xFFFFFF;
// The top byte of a word that a picture with alpha reads as opaque; a DIB
// section and the frame's own surfaces leave it 0.
constexpr Pixel kOpaque = 0xFF000000;

// A local time of day, as the system clock gives it.
struct WallTime {
  uint16_t hour = 0;    // 0..23
  uint16_t minute = 0;  // 0..59
  uint16_t second = 0;  // 0..59
  friend bool operator==(WallTime, WallTime) = default;
};

}  // namespace corvanel::render
