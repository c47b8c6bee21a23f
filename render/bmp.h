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

// Reads an uncompressed (BI_RGB) 24-bit or 32-bit Windows bitmap, bottom-up
// or top-down.
// Strict: anything else, or anything inconsistent, is refused with a reason;
// it never reads outside `bytes`.
BmpReadResult ReadBmp(std::span<const uint8_t> bytes);

// Encodes as a 24-bit, bottom-up, uncompressed bitmap with a 14-byte file
// header and a 40-byte information header (rows padded to 4 bytes).
std::vector<uint8_t> EncodeBmp24(const Surface& image);

}  // namespace corvanel::render
