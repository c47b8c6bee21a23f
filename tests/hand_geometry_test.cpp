/*
 * Checks the points computed for the watch's hands at a given time and window size. Whole sets of
 * shapes are compared with a table of worked examples, and smaller tests then pin single rules:
 * directions, the twelve-hour fold, a window of no height, and rounding. Comparisons are exact, so
 * a change that moves a point by one pixel fails.
 */
#include "render/hand_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace corvanel::render {

// These two stay outside the unnamed namespace, beside Point and Rect, so that GoogleTest finds
// them by argument-dependent lookup and prints coordinates when a comparison fails.
std::ostream& operator<<(std::ostream& os, Point p) { return os << '(' << p.x << ", " << p.y << ')'; }
std::ostream& operator<<(std::ostream& os, Rect r) {
  return os << '(' << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ')';
}

namespace {

// One time and size with the shapes expected. The outlines are closed, their last point repeating
// the first; in `minute` and `hour` index 2 is the tip, and `head` starts and ends at the hour
// hand's tip. `counterweight` reaches 2 pixels each way from `secondTail` at both sizes: a tail at
// (125, 135) gives (123, 133)-(127, 137).
struct WorkedExample {
  WallTime time;
  Size size;
  Point secondTip, secondTail;
  Rect counterweight;
  std::array<Point, 5> minute;
  std::array<Point, 5> hour;
  std::array<Point, 4> head;
  Rect circle;
  Point dayPivot, dayEnd;
};

// The shapes the face was designed against, worked out by hand.
const WorkedExample kExamples[] = {
    {{12, 0, 0}, {320, 320},
     {160, 223}, {160, 259}, {158, 257, 162, 261},
     {{{160, 193}, {157, 167}, {160, 102}, {163, 167}, {160, 193}}},
     {{{160, 193}, {157, 163}, {160, 132}, {163, 163}, {160, 193}}},
     {{{160, 132}, {154, 148}, {166, 148}, {160, 132}}},
     {153, 142, 167, 156},
     {160, 136}, {160, 157}},
    {{10, 8, 37}, {320, 320},
     {143, 268}, {167, 242}, {165, 240, 169, 244},
     {{{160, 193}, {177, 174}, {228, 132}, {181, 178}, {160, 193}}},
     {{{160, 193}, {133, 179}, {109, 159}, {137, 174}, {160, 193}}},
     {{{109, 159}, {119, 173}, {126, 162}, {109, 159}}},
     {116, 161, 130, 175},
     {160, 136}, {163, 157}},
    // Not square: the vertical offsets of all but the second hand stretch.
    {{10, 8, 37}, {240, 180},
     {107, 155}, {125, 135}, {123, 133, 127, 137},
     {{{120, 108}, {133, 97}, {171, 74}, {136, 99}, {120, 108}}},
     {{{120, 108}, {100, 100}, {83, 89}, {103, 97}, {120, 108}}},
     {{{83, 89}, {90, 97}, {95, 91}, {83, 89}}},
     {88, 89, 98, 99},
     {120, 76}, {123, 88}},
};

TEST(HandGeometryTest, WorkedExamples) {
  for (const WorkedExample& e : kExamples) {
    SCOPED_TRACE(testing::Message() << e.time.hour << ':' << e.time.minute << ':' << e.time.second
                                    << " at " << e.size.width << 'x' << e.size.height);
    const HandShapes s = AllHandPoints(e.time, e.size);
    EXPECT_EQ(s.second.tip, e.secondTip);
    EXPECT_EQ(s.second.tail, e.secondTail);
    EXPECT_EQ(s.second.counterweight, e.counterweight);
    EXPECT_EQ(s.minute.polygon, e.minute);
    EXPECT_EQ(s.hour.polygon, e.hour);
    EXPECT_EQ(s.hour.head, e.head);
    EXPECT_EQ(s.hour.circle, e.circle);
    EXPECT_EQ(s.day.pivot, e.dayPivot);
    EXPECT_EQ(s.day.end, e.dayEnd);
  }
}

// At :15 the second hand lies level, 26 pixels right of its pivot at (160, 249) and 10 left of it:
// 160 + 26 = 186 and 160 - 10 = 150. The minute tip is 91 below its pivot, 193 + 91 = 284,
// mirroring the 193 - 91 = 102 of twelve o'clock.
TEST(HandGeometryTest, HalfPastSixPointsTheSecondHandRightAndTheMinuteHandDown) {
  const HandShapes s = AllHandPoints({18, 30, 15}, {320, 320});
  EXPECT_EQ(s.second.tip, (Point{186, 249}));
  EXPECT_EQ(s.second.tail, (Point{150, 249}));
  EXPECT_EQ(s.minute.polygon[2], (Point{160, 284}));
}

// Each pair is twelve hours apart, such as 13:17 and 1:17: the hour hand must match, while the day
// hand must tell the two apart.
TEST(HandGeometryTest, HourHandFoldsToTwelveButTheDayHandDoesNot) {
  for (auto [pm, am] : {std::pair<uint16_t, uint16_t>{12, 0}, {13, 1}, {23, 11}}) {
    const HandShapes late = AllHandPoints({pm, 17, 0}, {320, 320});
    const HandShapes early = AllHandPoints({am, 17, 0}, {320, 320});
    EXPECT_EQ(late.hour.polygon, early.hour.polygon) << pm;
    EXPECT_EQ(late.hour.circle, early.hour.circle) << pm;
    EXPECT_NE(late.day.end, early.day.end) << pm;
  }
}

// The second hand is left out, since its offsets do not stretch with the height.
TEST(HandGeometryTest, ZeroHeightFlattensEveryScaledShape) {
  const HandShapes s = AllHandPoints({10, 8, 37}, {320, 0});
  for (Point p : s.minute.polygon) EXPECT_EQ(p.y, 0);
  for (Point p : s.hour.head) EXPECT_EQ(p.y, 0);
  EXPECT_EQ(s.day.end.y, 0);
}

// Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and the same below zero. Values
// just off a tie, such as 2.5000001, go to the nearest.
TEST(HandGeometryTest, RoundHalfEven) {
  const std::pair<long double, int32_t> cases[] = {
      {2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {-3.5L, -4}, {0.5L, 0}, {-0.5L, 0},
      {2.4999999L, 2}, {2.5000001L, 3}, {-2.5000001L, -3}, {7.0L, 7}, {-0.0L, 0}};
  for (auto [value, want] : cases) EXPECT_EQ(RoundHalfEven(value), want) << static_cast<double>(value);
}

}  // namespace
}  // namespace corvanel::render
