#pragma once

#include "render/canvas.h"
#include "render/hand_geometry.h"

namespace corvanel::render {

// Paint the shapes in `ink` (black, as a word of the picture drawn on) on
// the work surface. Each sets the pen and brush it needs and leaves them set.
void DrawSecondHand(Canvas& canvas, const SecondHandShape& shape, Pixel ink = kBlack);  // pen width 2
void DrawMinuteHand(Canvas& canvas, const MinuteHandShape& shape, Pixel ink = kBlack);  // pen width 1
void DrawHourHand(Canvas& canvas, const HourHandShape& hour, const DayHandShape& day, Pixel ink = kBlack);  // pen width 1

// All four hands in the watch's order: second, minute, hour (with the day hand).
void DrawHands(Canvas& canvas, const HandShapes& shapes, Pixel ink = kBlack);

}  // namespace corvanel::render
