/*
 * Keeps a bitmap and the memory DC it is selected into as a pair, made and freed together. SetSize
 * replaces both when the size changes, and Release brings back the empty state.
 */
#include "app/win32/dib.h"

#include <stdexcept>

namespace corvanel::app::win32 {

Dib::~Dib() { Release(); }

void Dib::Release() {
  if (dc_) {
    // GDI does not delete a bitmap that is still selected into a DC, so the earlier object goes
    // back first.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

void Dib::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  Release();
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: rows top-down, as the surfaces hold them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  dc_ = CreateCompatibleDC(nullptr);
  // Both handles are already in members, so Release frees whichever one was made.
  if (!bitmap_ || !dc_ || !bits) {
    Release();
    throw std::runtime_error("Out of system resources: cannot create a bitmap for the watch");
  }
  previous_ = SelectObject(dc_, bitmap_);
  bits_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
}

}  // namespace corvanel::app::win32
