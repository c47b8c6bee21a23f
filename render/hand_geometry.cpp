#include "render/hand_geometry.h"

#include <cfloat>

namespace corvanel::render {

// The hands are placed with 80-bit extended reals, the named angles and
// radii stored as doubles in between. A compiler without the x87 format
// would give other pixels at a few seconds of the day.
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit extended format");
#if !(defined(__i386__) || defined(__x86_64__))
#error "the hand geometry needs the x87 unit"
#endif

namespace {

using Real = long double;

// Not the full-precision constant: the value the hands were designed with.
constexpr double kPi = 3.14159265;

// A direction's sine and cosine, each taken once. They come from the x87
// unit itself, so that every build and every C library gives the same last
// bits.
struct Direction {
  Real sin;
  Real cos;
};

Direction Toward(double a) {
  Real sine;
  Real cosine;
  __asm__("fsin" : "=t"(sine) : "0"(static_cast<Real>(a)));
  __asm__("fcos" : "=t"(cosine) : "0"(static_cast<Real>(a)));
  return {sine, cosine};
}

// x = px + rounded(sin a * r), y = py - rounded(cos a * r).
Point PlainPoint(Direction d, double r, Point pivot) {
  return {pivot.x + RoundHalfEven(d.sin * r), pivot.y - RoundHalfEven(d.cos * r)};
}

// As PlainPoint, but the vertical offset is stretched by H / W so a tip
// follows an ellipse that fits the surface. The order of operations is part
// of the result: H * r first, then times cos a, then divided by W.
Point ScaledPoint(Direction d, double r, Point pivot, Size size) {
  const Real stretched = static_cast<Real>(size.height) * r;
  return {pivot.x + RoundHalfEven(d.sin * r), pivot.y - RoundHalfEven((d.cos * stretched) / size.width)};
}

Rect CircleBox(Point centre, int32_t k) {
  return {centre.x - k, centre.y - k, centre.x + k, centre.y + k};
}

// The pivots, from the face picture's 320 x 320 layout; integer division
// truncates, and the product is taken first.
Point MainPivot(Size s) { return {s.width / 2, (s.height * 193) / 320}; }
Point SecondsPivot(Size s) { return {s.width / 2, (s.height * 249) / 320}; }
Point DayPivot(Size s) { return {s.width / 2, (s.height * 136) / 320}; }

}  // namespace

int32_t RoundHalfEven(long double value) {
  // The x87 store rounds by the control word, which is round-to-nearest-even
  // unless someone changed it; the watch never does.
  int32_t result;
  __asm__("fistpl %0" : "=m"(result) : "t"(value) : "st");
  return result;
}

SecondHandShape SecondHandPoints(uint16_t second, Size size) {
  const Point pivot = SecondsPivot(size);
  const double a = static_cast<double>(static_cast<Real>(second) * kPi / 30);
  const double r1 = size.width / 12;  // tip radius
  const double r2 = size.width / 32;  // tail radius
  const Direction d = Toward(a);
  SecondHandShape shape;
  shape.tip = PlainPoint(d, r1, pivot);
  // The tail lies opposite the tip.
  shape.tail = {pivot.x - RoundHalfEven(d.sin * r2), pivot.y + RoundHalfEven(d.cos * r2)};
  shape.counterweight = CircleBox(shape.tail, RoundHalfEven(static_cast<Real>(r2) / 4));
  return shape;
}

MinuteHandShape MinuteHandPoints(uint16_t minute, Size size) {
  const Point pivot = MainPivot(size);
  // Whole-minute steps: the seconds do not move the minute hand.
  const double a = static_cast<double>(static_cast<Real>(minute) * kPi / 30);
  const double aL = static_cast<double>(a - 0.1L);
  const double aR = static_cast<double>(a + 0.1L);
  const double length = (size.width * 91) / 320;
  const double shoulder = size.width / 12;
  return {{pivot, ScaledPoint(Toward(aL), shoulder, pivot, size), ScaledPoint(Toward(a), length, pivot, size),
           ScaledPoint(Toward(aR), shoulder, pivot, size), pivot}};
}

HourHandShape HourHandPoints(uint16_t hour, uint16_t minute, Size size) {
  const Point pivot = MainPivot(size);
  const uint16_t h = hour > 12 ? static_cast<uint16_t>(hour - 12) : hour;  // 0 and 12 stay
  const double a = static_cast<double>((static_cast<Real>(h) * kPi) / 6 + (static_cast<Real>(minute) * kPi) / 360);
  const double aL = static_cast<double>(a - 0.1L);
  const double aR = static_cast<double>(a + 0.1L);
  const double length = (size.width * 61) / 320;
  const double shoulder = static_cast<double>(static_cast<Real>(length) / 2);

  const Direction along = Toward(a);
  const Direction left = Toward(aL);
  const Direction right = Toward(aR);
  HourHandShape shape;
  const Point tip = ScaledPoint(along, length, pivot, size);
  shape.polygon = {pivot, ScaledPoint(left, shoulder, pivot, size), tip, ScaledPoint(right, shoulder, pivot, size),
                   pivot};

  // The head: a triangle from the tip back to a base just outside the
  // shoulders' angles.
  const double t = static_cast<double>(static_cast<Real>(length) / 4 + shoulder);
  const double aL2 = static_cast<double>(aL - 0.04L);
  const double aR2 = static_cast<double>(aR + 0.04L);
  shape.head = {tip, ScaledPoint(Toward(aL2), t, pivot, size), ScaledPoint(Toward(aR2), t, pivot, size), tip};

  const double u = static_cast<double>(static_cast<Real>(length) / 4.5L + shoulder);
  shape.circle = CircleBox(ScaledPoint(along, u, pivot, size), RoundHalfEven(static_cast<Real>(length) / 9));
  return shape;
}

DayHandShape DayHandPoints(uint16_t hour, uint16_t minute, Size size) {
  const Point pivot = DayPivot(size);
  const double r = (size.width * 32) / 480;
  // 120 degrees in 24 hours, from the 4 o'clock position at midnight; the
  // hour is not folded to twelve here. Summed in this order.
  const double b =
      static_cast<double>((4 * static_cast<Real>(kPi)) / 6 + (static_cast<Real>(hour) * kPi) / 36 + (static_cast<Real>(minute) * kPi) / 2160);
  return {pivot, ScaledPoint(Toward(b), r, pivot, size)};
}

HandShapes AllHandPoints(WallTime time, Size size) {
  return {SecondHandPoints(time.second, size), MinuteHandPoints(time.minute, size),
          HourHandPoints(time.hour, time.minute, size), DayHandPoints(time.hour, time.minute, size)};
}

}  // namespace corvanel::render
