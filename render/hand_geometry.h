#pragma once

#include <array>

#include "render/types.h"

namespace corvanel::render {

// Where the hands go for a time of day on a surface of a size; pure, no clock
// and no pixels. The constants fit the 320 x 320 face picture's dial: main pivot
// (160, 193), seconds sub-dial (160, 249), upper sub-dial (160, 136).

struct SecondHandShape {
  Point tip;
  Point tail;
  Rect counterweight;  // the box handed to Ellipse, as GDI takes it
  friend bool operator==(const SecondHandShape&, const SecondHandShape&) = default;
};

struct MinuteHandShape {
  std::array<Point, 5> polygon;  // pivot, left shoulder, tip, right shoulder, pivot
  friend bool operator==(const MinuteHandShape&, const MinuteHandShape&) = default;
};

struct HourHandShape {
  std::array<Point, 5> polygon;  // pivot, left shoulder, tip, right shoulder, pivot
  std::array<Point, 4> head;     // tip, P1, P2, tip
  Rect circle;                   // the box handed to Ellipse
  friend bool operator==(const HourHandShape&, const HourHandShape&) = default;
};

struct DayHandShape {
  Point pivot;
  Point end;
  friend bool operator==(const DayHandShape&, const DayHandShape&) = default;
};

struct HandShapes {
  SecondHandShape second;
  MinuteHandShape minute;
  HourHandShape hour;
  DayHandShape day;
  friend bool operator==(const HandShapes&, const HandShapes&) = default;
};

// Every function needs size.width > 0: the vertical offsets are divided by it.
SecondHandShape SecondHandPoints(uint16_t second, Size size);
MinuteHandShape MinuteHandPoints(uint16_t minute, Size size);
HourHandShape HourHandPoints(uint16_t hour, uint16_t minute, Size size);
DayHandShape DayHandPoints(uint16_t hour, uint16_t minute, Size size);
HandShapes AllHandPoints(WallTime time, Size size);

// Rounds to the nearest integer, ties to even, like the FPU's default mode.
int32_t RoundHalfEven(long double value);

}  // namespace corvanel::render
