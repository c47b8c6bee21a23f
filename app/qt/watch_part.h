#pragma once

#include <QPoint>

#include "render/frame.h"
#include "render/surface.h"

class QImage;

namespace corvanel::qt {

// The watch area of a picture of the window (the toolkit's backing store,
// or a grab of the window) as a surface the frame draws into: the frame's
// size at `origin` in device pixels, clipped to the picture. Empty where
// the picture is not made of 32-bit words.
render::Surface WatchPart(QImage& picture, QPoint origin, render::Size frame);

// Draws `area` of the frame into the watch area, opaque: the frame's words
// have a top byte of 0, and a picture with alpha would show them transparent.
void DrawOpaque(const render::Frame& frame, render::Rect area, render::Surface& watchPart);

}  // namespace corvanel::qt
