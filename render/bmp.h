#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "render/surface.h"

namespace corvanel::render {

struct BmpReadResult {
  bool ok = false;
  std::string error;  // a short reason when !ok, e.g. "height 0, expected 1..16384"
  Surface image;
};

// Reads an uncompressed (BI_RGB) 24- or 32-bit bitmap, bottom-up or top-down.
// Strict: anything else, or anything inconsistent, is refused with a reason,
// and it never reads outside `bytes`.
BmpReadResult ReadBmp(std::span<const uint8_t> bytes);

// Encodes as a 24-bit, bottom-up, uncompressed bitmap with a 14-byte file
// header and a 40-byte information header (rows padded to 4 bytes).
std::vector<uint8_t> EncodeBmp24(const Surface& image);

// What a bitmap is written with, here and wherever else one is made (the
// icon's images): little-endian fields, rows padded to whole 32-bit words,
// and the 40-byte information header of an uncompressed bitmap.
void PutLe16(std::vector<uint8_t>& out, uint32_t value);
void PutLe32(std::vector<uint8_t>& out, uint32_t value);
uint64_t BmpRowBytes(int64_t width, uint32_t bitsPerPixel);
// A positive `height` is bottom-up; `paletteColours` entries follow the header.
void PutBmpInfoHeader(std::vector<uint8_t>& out, int32_t width, int32_t height, uint16_t bitsPerPixel,
                      uint32_t imageBytes, uint32_t paletteColours);

}  // namespace corvanel::render
