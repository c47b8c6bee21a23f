#pragma once

#include <cstdint>
#include <span>

namespace corvanel::assets {

// The face picture the program carries: a 320 x 320, 24-bit bitmap file.
std::span<const uint8_t> FaceBmp();
// The same face drawn at twice the size (640 x 640), for dense screens.
std::span<const uint8_t> FaceBmp2x();

}  // namespace corvanel::assets
