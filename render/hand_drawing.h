#pragma once

#include "render/canvas.h"
#include "render/hand_geometry.h"

namespace corvanel::render {

// Paint the shapes in black on the work surface. Each sets the pen and
// brush it needs and leaves them set (the brush stays black).
void DrawSecondHand(Canvas& canvas, const SecondHandShape& shape);  // pen width 2
void DrawMinuteHand(Canvas& canvas, const MinuteHandShape& shape);  // pen width 1
void DrawHourHand(Canvas& canvas, const HourHandShape& hour, const DayHandShape& day);  // pen width 1

// All four hands in the watch's order: second, minute, hour (with the day hand).
void DrawHands(Canvas& canvas, const HandShapes& shapes);

}  // namespace corvanel::render
