#include "render/hand_geometry.h"

#include <cfloat>
#include <cmath>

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

// Sines and cosines come from the x87 unit itself, so that every build and
// every C library gives the same last bits.
Real Sin(Real x) {
  Real r;
  __asm__("fsin" : "=t"(r) : "0"(x));
  return r;
}
Real Cos(Real x) {
  Real r;
  __asm__("fcos" : "=t"(r) : "0"(x));
  return r;
}

// x = px + rounded(sin a * r), y = py - rounded(cos a * r).
Point PlainPoint(double a, double r, Point pivot) {
  return {pivot.x + RoundHalfEven(Sin(a) * r), pivot.y - RoundHalfEven(Cos(a) * r)};
}

// As PlainPoint, but the vertical offset is stretched by H / W so a tip
// follows an ellipse that fits the surface. The order of operations is part
// of the result: H * r first, then times cos a, then divided by W.
Point ScaledPoint(double a, double r, Point pivot, Size size) {
  const Real stretched = static_cast<Real>(size.height) * r;
  return {pivot.x + RoundHalfEven(Sin(a) * r),
          pivot.y - RoundHalfEven((Cos(a) * stretched) / size.width)};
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
  const Real down = std::floor(value);
  const Real fraction = value - down;  // exact for every value the hands meet
  Real result = down;
  if (fraction > 0.5L) {
    result = down + 1;
  } else if (fraction == 0.5L) {
    result = std::fmod(down, 2.0L) == 0 ? down : down + 1;
  }
  return static_cast<int32_t>(result);
}

SecondHandShape SecondHandPoints(uint16_t second, Size size) {
  const Point pivot = SecondsPivot(size);
  const double a = static_cast<double>(static_cast<Real>(second) * kPi / 30);
  const double r1 = size.width / 12;  // tip radius
  const double r2 = size.width / 32;  // tail radius
  SecondHandShape shape;
  shape.tip = PlainPoint(a, r1, pivot);
  // The tail lies opposite the tip.
  shape.tail = {pivot.x - RoundHalfEven(Sin(a) * r2), pivot.y + RoundHalfEven(Cos(a) * r2)};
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
  return {{pivot, ScaledPoint(aL, shoulder, pivot, size), ScaledPoint(a, length, pivot, size),
           ScaledPoint(aR, shoulder, pivot, size), pivot}};
}

HourHandShape HourHandPoints(uint16_t hour, uint16_t minute, Size size) {
  const Point pivot = MainPivot(size);
  const uint16_t h = hour > 12 ? static_cast<uint16_t>(hour - 12) : hour;  // 0 and 12 stay
  const double a = static_cast<double>((static_cast<Real>(h) * kPi) / 6 + (static_cast<Real>(minute) * kPi) / 360);
  const double aL = static_cast<double>(a - 0.1L);
  const double aR = static_cast<double>(a + 0.1L);
  const double length = (size.width * 61) / 320;
  const double shoulder = static_cast<double>(static_cast<Real>(length) / 2);

  HourHandShape shape;
  const Point tip = ScaledPoint(a, length, pivot, size);
  shape.polygon = {pivot, ScaledPoint(aL, shoulder, pivot, size), tip,
                   ScaledPoint(aR, shoulder, pivot, size), pivot};

  // The head: a triangle from the tip back to a base just outside the
  // shoulders' angles.
  const double t = static_cast<double>(static_cast<Real>(length) / 4 + shoulder);
  const double aL2 = static_cast<double>(aL - 0.04L);
  const double aR2 = static_cast<double>(aR + 0.04L);
  shape.head = {tip, ScaledPoint(aL2, t, pivot, size), ScaledPoint(aR2, t, pivot, size), tip};

  const double u = static_cast<double>(static_cast<Real>(length) / 4.5L + shoulder);
  shape.circle = CircleBox(ScaledPoint(a, u, pivot, size), RoundHalfEven(static_cast<Real>(length) / 9));
  return shape;
}

DayHandShape DayHandPoints(uint16_t hour, uint16_t minute, Size size) {
  const Point pivot = DayPivot(size);
  const double r = (size.width * 32) / 480;
  // 120 degrees in 24 hours, from the 4 o'clock position at midnight; the
  // hour is not folded to twelve here. Summed in this order.
  const double b =
      static_cast<double>((4 * static_cast<Real>(kPi)) / 6 + (static_cast<Real>(hour) * kPi) / 36 + (static_cast<Real>(minute) * kPi) / 2160);
  return {pivot, ScaledPoint(b, r, pivot, size)};
}

HandShapes AllHandPoints(WallTime time, Size size) {
  return {SecondHandPoints(time.second, size), MinuteHandPoints(time.minute, size),
          HourHandPoints(time.hour, time.minute, size), DayHandPoints(time.hour, time.minute, size)};
}

}  // namespace corvanel::render
