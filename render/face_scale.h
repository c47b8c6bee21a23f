#pragma once

#include "render/surface.h"
#include "render/types.h"

namespace corvanel::render {

// The plain face picture's side, the size the hands' constants are drawn for.
inline constexpr int32_t kPlainFaceSide = 320;

// A watch larger than the plain picture in either direction shows the
// larger one, the same face drawn at twice the size.
bool WantsLargerFace(Size size);

// Draws `picture` over the whole of `face`: up to the plain picture's side,
// a colour-on-colour stretch as the reference does; larger, along each
// direction an area average, a copy or a repeat as `face` is smaller, equal or larger.
void ScaleFace(const Surface& picture, Surface& face);

// The area average alone: each pixel of `face` the covered part of `picture`
// weighted by cover, in integers rounded half up so every build gives the
// same bytes; directions where `face` is not smaller repeat as StretchBlt does.
void AverageFace(const Surface& picture, Surface& face);

}  // namespace corvanel::render
