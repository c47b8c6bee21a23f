#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

#include "render/surface.h"

namespace corvanel::app::win32 {

struct PngReadResult {
  bool ok = false;
  std::string error;  // a short reason when !ok, e.g. "pixel format is not 24-bit BGR"
  render::Surface image;
};

// Decodes a PNG with the Windows Imaging Component. Strict as the BMP
// reader: only a 24-bit RGB picture of 1..4096 pixels a side, as the face is
// stored, is taken. Needs COM on the calling thread.
PngReadResult DecodePng(std::span<const uint8_t> bytes);

// The bytes of the RCDATA resource `name` in `module`; empty when missing.
std::span<const uint8_t> ResourceBytes(HMODULE module, const wchar_t* name);

// The name the larger face goes by in the resources.
inline constexpr wchar_t kLargeFaceResource[] = L"FACE2X";

}  // namespace corvanel::app::win32
