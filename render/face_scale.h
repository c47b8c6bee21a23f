#pragma once

#include "render/surface.h"
#include "render/types.h"

namespace corvanel::render {

// The plain face picture's side, the size the hands' constants are drawn for.
inline constexpr int32_t kPlainFaceSide = 320;

// A watch larger than the plain picture in either direction shows the
// larger one, the same face drawn at twice the size.
bool WantsLargerFace(Size size);

// Draws `picture` over the whole of `face`, by the one rule for a device
// size: up to the plain picture's side in both directions, a colour-on-colour
// stretch as the reference does (pixels dropped or repeated); larger, along
// each direction an area average where `face` is smaller than `picture`,
// the pixels as they are where it is the same, repeated where it is larger.
void ScaleFace(const Surface& picture, Surface& face);

// The area average alone: each pixel of `face` is the mean of the part of
// `picture` it covers, weighted by how much of each pixel it covers, in
// integers rounded half up, so every build gives the same bytes. Directions
// in which `face` is not smaller are repeated as StretchBlt repeats them.
void AverageFace(const Surface& picture, Surface& face);

}  // namespace corvanel::render
