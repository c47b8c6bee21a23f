#pragma once

#include <windows.h>

#include <cstdint>

#include "render/surface.h"

namespace corvanel::app::win32 {

// A 32-bit top-down DIB section selected into its own memory DC: its pixel
// words 0x00RRGGBB are the render surfaces' words, so rows copy as they are.
class Dib {
 public:
  Dib() = default;
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  ~Dib();

  // Makes it width x height; the same size keeps the pixels.
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  HDC Dc() const { return dc_; }
  // Its pixels, for the frame to draw into; empty while it has no size.
  render::Surface Pixels() { return render::Surface::Over(bits_, width_, height_, width_); }

 private:
  void Release();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace corvanel::app::win32
