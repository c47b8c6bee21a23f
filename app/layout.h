#pragma once

#include "render/face_scale.h"
#include "render/types.h"

namespace corvanel::app {

// The stored layout, in pixels at 96 DPI: the watch area at its largest is
// the face picture's size, and the window opens at it.
inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignSide = render::kPlainFaceSide;

// Design pixels at `dpi`, rounded to the nearest, halves away from zero.
int ScaleToDpi(int designPixels, int dpi);

// Label1's top-left in a watch area `areaHeight` high, both in units of
// `dpi` per inch: 8 from the left and 24 above the bottom (296 in the 320
// design), as it is anchored to the left and bottom edges.
render::Point LabelPlace(int areaHeight, int dpi);

}  // namespace corvanel::app
