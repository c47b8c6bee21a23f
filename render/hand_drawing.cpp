#include "render/hand_drawing.h"

namespace corvanel::render {

namespace {
void Ellipse(Canvas& canvas, Rect box) { canvas.Ellipse(box.left, box.top, box.right, box.bottom); }

// Pen and brush of one colour, as every hand sets them before it draws.
void InkPen(Canvas& canvas, int32_t width, Pixel ink) {
  canvas.SetPen(ink, width);
  canvas.SetBrush(ink);
}
}  // namespace

void DrawSecondHand(Canvas& canvas, const SecondHandShape& shape, Pixel ink) {
  InkPen(canvas, 2, ink);
  canvas.MoveToEx(shape.tip.x, shape.tip.y);
  canvas.LineTo(shape.tail.x, shape.tail.y);
  // The counterweight is outlined with the same two-pixel pen.
  Ellipse(canvas, shape.counterweight);
}

void DrawMinuteHand(Canvas& canvas, const MinuteHandShape& shape, Pixel ink) {
  InkPen(canvas, 1, ink);
  canvas.Polygon(shape.polygon);
}

void DrawHourHand(Canvas& canvas, const HourHandShape& hour, const DayHandShape& day, Pixel ink) {
  InkPen(canvas, 1, ink);
  canvas.Polygon(hour.polygon);
  canvas.Polygon(hour.head);
  Ellipse(canvas, hour.circle);
  canvas.MoveToEx(day.pivot.x, day.pivot.y);
  canvas.LineTo(day.end.x, day.end.y);
}

void DrawHands(Canvas& canvas, const HandShapes& shapes, Pixel ink) {
  DrawSecondHand(canvas, shapes.second, ink);
  DrawMinuteHand(canvas, shapes.minute, ink);
  DrawHourHand(canvas, shapes.hour, shapes.day, ink);
}

}  // namespace corvanel::render
