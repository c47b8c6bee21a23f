#include "render/hand_drawing.h"

namespace corvanel::render {

namespace {
void Ellipse(Canvas& canvas, Rect box) { canvas.Ellipse(box.left, box.top, box.right, box.bottom); }

// Black pen and black brush, as every hand sets them before it draws.
void BlackPen(Canvas& canvas, int32_t width) {
  canvas.SetPen(kBlack, width);
  canvas.SetBrush(kBlack);
}
}  // namespace

void DrawSecondHand(Canvas& canvas, const SecondHandShape& shape) {
  BlackPen(canvas, 2);
  canvas.MoveToEx(shape.tip.x, shape.tip.y);
  canvas.LineTo(shape.tail.x, shape.tail.y);
  // The counterweight is outlined with the same two-pixel pen.
  Ellipse(canvas, shape.counterweight);
}

void DrawMinuteHand(Canvas& canvas, const MinuteHandShape& shape) {
  BlackPen(canvas, 1);
  canvas.Polygon(shape.polygon);
}

void DrawHourHand(Canvas& canvas, const HourHandShape& hour, const DayHandShape& day) {
  BlackPen(canvas, 1);
  canvas.Polygon(hour.polygon);
  canvas.Polygon(hour.head);
  Ellipse(canvas, hour.circle);
  canvas.MoveToEx(day.pivot.x, day.pivot.y);
  canvas.LineTo(day.end.x, day.end.y);
}

void DrawHands(Canvas& canvas, const HandShapes& shapes) {
  DrawSecondHand(canvas, shapes.second);
  DrawMinuteHand(canvas, shapes.minute);
  DrawHourHand(canvas, shapes.hour, shapes.day);
}

}  // namespace corvanel::render
