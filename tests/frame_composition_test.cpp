// Frame composition: a damaged-rectangle tick gives exactly the frame a full
// composition gives, and changes nothing on screen outside the rectangle it
// returns, over a whole day, across size changes and across jumps in time.

#include "render/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "render/bmp.h"
#include "render/hand_drawing.h"

namespace corvanel::render {
namespace {

constexpr int32_t kSecondsPerDay = 24 * 60 * 60;

// The whole-day sweep ticks every second; under the sanitizers a tick costs
// some twenty times more, so the day is walked in steps of 7 s instead:
// 7 is prime to 60, so every second-hand position is still met, and every
// step is also a skipped-second jump.
#ifdef CORVANEL_SANITIZE
constexpr int32_t kDayStride = 7;
#else
constexpr int32_t kDayStride = 1;
#endif

WallTime TimeOfDay(int32_t seconds) {
  seconds %= kSecondsPerDay;
  return {static_cast<uint16_t>(seconds / 3600), static_cast<uint16_t>(seconds / 60 % 60),
          static_cast<uint16_t>(seconds % 60)};
}

std::string Name(WallTime t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u%02u%02u", unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
  return text;
}

std::string Name(Rect r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", r.left, r.top, r.right, r.bottom);
  return text;
}

std::string Name(Size s) {
  char text[32];
  std::snprintf(text, sizeof text, "%dx%d", s.width, s.height);
  return text;
}

// A face with no black and no white pixel, and hardly two neighbours
// alike: a hand pixel left behind or a face pixel not put back cannot hide
// in it, as it could in the dark parts of the real face.
Surface PatternFace(int32_t width, int32_t height) {
  Surface s(width, height, kBlack);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t v = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
      v ^= v >> 15;
      // Each channel in 0x20..0xDF.
      s.Row(y)[x] = 0x202020u + (v & 0xBFBFBFu);
    }
  }
  return s;
}

Surface Decode(std::span<const uint8_t> bytes) {
  BmpReadResult r = ReadBmp(bytes);
  EXPECT_TRUE(r.ok) << r.error;
  return std::move(r.image);
}

bool SamePixels(const Surface& a, const Surface& b) {
  return a.GetSize() == b.GetSize() &&
         (a.Pixels().empty() || std::memcmp(a.Pixels().data(), b.Pixels().data(), a.Pixels().size_bytes()) == 0);
}

// The first pixel, row by row, that differs between two surfaces of one
// size outside `inside`.
std::optional<Point> FirstChangeOutside(const Surface& before, const Surface& after, Rect inside) {
  if (after.Pixels().empty()) return std::nullopt;
  inside = Intersect(inside, after.Bounds());
  const size_t rowBytes = static_cast<size_t>(after.Width()) * sizeof(Pixel);
  for (int32_t y = 0; y < after.Height(); ++y) {
    const Pixel* a = before.Row(y);
    const Pixel* b = after.Row(y);
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    for (int32_t x = 0; x < after.Width(); ++x) {
      const bool covered = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
      if (a[x] != b[x] && !covered) return Point{x, y};
    }
  }
  return std::nullopt;
}

// Writes `a`, `b` and their difference into the build tree and returns the
// names. In the difference, equal pixels are `a` washed out to a light
// grey, differing ones red, and `outline` (when not empty) is drawn in green.
std::string WriteMismatch(const std::string& stem, const Surface& a, const char* aName, const Surface& b,
                          const char* bName, Rect outline = {}) {
  const std::string dir = CORVANEL_TEST_OUTPUT_DIR;
  Surface diff(std::max(a.Width(), b.Width()), std::max(a.Height(), b.Height()), 0xFF00FF);
  for (int32_t y = 0; y < std::min(a.Height(), b.Height()); ++y) {
    for (int32_t x = 0; x < std::min(a.Width(), b.Width()); ++x) {
      const Rgb c = ToRgb(a.At(x, y));
      const auto grey = static_cast<uint8_t>(192 + (c.r + c.g + c.b) / 12);
      diff.Row(y)[x] = a.At(x, y) == b.At(x, y) ? ToPixel({grey, grey, grey}) : 0xFF0000;
    }
  }
  if (!outline.Empty()) {
    const Rect r = Intersect(outline, diff.Bounds());
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x)
        if ((y == r.top || y == r.bottom - 1 || x == r.left || x == r.right - 1) && diff.At(x, y) != 0xFF0000)
          diff.Row(y)[x] = 0x00C000;
  }
  std::string names;
  for (const auto& [suffix, image] : {std::pair<std::string, const Surface*>{aName, &a}, {bName, &b}, {"diff", &diff}}) {
    const std::string path = dir + "/" + stem + "-" + suffix + ".bmp";
    const std::vector<uint8_t> bytes = EncodeBmp24(*image);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    names += "\n  " + path;
  }
  return names;
}

// A colour no face or hand has: a pixel a draw missed shows as it.
constexpr Pixel kUndrawn = 0xFF00FF;

// The whole of `frame` as it stands, drawn on a surface of its own.
Surface Composed(const Frame& frame) {
  Surface s(frame.GetSize().width, frame.GetSize().height, kUndrawn);
  frame.Draw(s.Bounds(), s);
  return s;
}

// Two frames kept at one size: `ticked` only ever ticks, and `shown`, the
// frame on show, receives only each tick's damage, as a host's picture
// does; `full` is composed whole at every tick. `drawn` holds the hands
// drawn straight on the face, past any frame's bookkeeping.
class TickChecker {
 public:
  TickChecker(const Surface& picture, const Surface& largePicture, Size size)
      : ticked_(picture, largePicture), full_(picture, largePicture) {
    ticked_.FormCreate(size);
    full_.FormCreate(size);
  }

  void Resize(Size size) {
    ticked_.FormResize(size);
    full_.FormResize(size);
  }

  // Ticks to `time`; the frame on show must equal the full composition and
  // differ from the one before only inside the returned rectangle. After a
  // size change the whole frame must be damaged. `checkDrawn` also checks
  // the full composition against the hands drawn straight on the face.
  testing::AssertionResult Tick(WallTime time, Rect* damageOut = nullptr, bool checkDrawn = true) {
    const Rect damage = ticked_.Tick(time);
    if (damageOut) *damageOut = damage;
    const Size size = ticked_.GetSize();
    const bool newSize = shown_.GetSize() != size;
    if (newSize) shown_ = Surface(size.width, size.height, kUndrawn);
    const Surface before = shown_;
    ticked_.Draw(damage, shown_);
    full_.Tick(time);
    const Surface whole = Composed(full_);
    const std::string stem = "frame-" + Name(time) + "-" + Name(size);
    if (!SamePixels(shown_, whole))
      return testing::AssertionFailure() << "tick to " << Name(time) << " differs from the full composition:"
                                         << WriteMismatch(stem, shown_, "ticked", whole, "full");
    // And the full composition is the face with the hands of this time
    // drawn on it, whatever the frame remembers of earlier times.
    if (checkDrawn && !whole.Pixels().empty()) {
      drawn_ = full_.Face();
      Canvas canvas(drawn_);
      DrawHands(canvas, AllHandPoints(time, size));
      if (!SamePixels(whole, drawn_))
        return testing::AssertionFailure() << "full composition at " << Name(time)
                                           << " differs from the face with the hands drawn on it:"
                                           << WriteMismatch(stem, whole, "full", drawn_, "drawn");
    }
    if (!damage.Empty() && Intersect(damage, shown_.Bounds()) != damage)
      return testing::AssertionFailure() << "damage " << Name(damage) << " reaches outside the frame";
    if (newSize) {
      if (!shown_.Pixels().empty() && damage != shown_.Bounds())
        return testing::AssertionFailure() << "first tick at a new size damaged only " << Name(damage);
    } else if (const auto p = FirstChangeOutside(before, shown_, damage)) {
      return testing::AssertionFailure() << "drawing the tick to " << Name(time) << " changed (" << p->x << ", "
                                         << p->y << ") outside the damage " << Name(damage) << ":"
                                         << WriteMismatch(stem, before, "before", shown_, "after", damage);
    }
    return testing::AssertionSuccess();
  }

  // The whole frame drawn again on show, as after an expose: it is the
  // frame as it stands, and later ticks build on it.
  testing::AssertionResult Redraw() {
    ticked_.Draw(shown_.Bounds(), shown_);
    if (!SamePixels(shown_, Composed(ticked_)))
      return testing::AssertionFailure() << "a whole redraw differs from the frame as it stands";
    return testing::AssertionSuccess();
  }

  Frame& Ticked() { return ticked_; }

 private:
  Frame ticked_;
  Frame full_;
  Surface shown_;
  Surface drawn_;
};

// The day in eight parts that run side by side; each part starts a step
// early, so the tick into its first second is an ordinary one too.
constexpr int32_t kDayParts = 8;

class FrameDayTest : public testing::TestWithParam<int32_t> {};

TEST_P(FrameDayTest, EverySecondTicksToTheFullFrame) {
  const Surface face = PatternFace(320, 320);
  TickChecker check(face, {}, {320, 320});
  // Through midnight twice: the day starts at 23:59:00 and ends after 00:00:59.
  const int32_t start = kSecondsPerDay - 60;
  const int32_t ticks = (kSecondsPerDay + 120) / kDayStride + 1;
  const int32_t part = GetParam();
  const int32_t first = ticks * part / kDayParts;
  const int32_t last = ticks * (part + 1) / kDayParts;
  int32_t emptyTicks = 0;
  for (int32_t n = std::max(0, first - 1); n < last; ++n) {
    const int32_t t = start + n * kDayStride;
    Rect damage;
    // The hands drawn afresh every 17th tick: 17 is prime to 60, so they
    // still meet every second of the minute.
    ASSERT_TRUE(check.Tick(TimeOfDay(t), &damage, t % 17 == 0));
    if (damage.Empty()) ++emptyTicks;
  }
  // Every tick moves the second hand at least.
  EXPECT_EQ(emptyTicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Day, FrameDayTest, testing::Range(0, kDayParts));

// The real face, with its larger picture, through shrinking, a zero
// height, a single pixel, a narrow tall window and growing past the
// picture: at each size a minute and a half of successive ticks, then
// jumps of 7 min 13 s that take every hand round its dial, stretched.
TEST(FrameTest, TicksMatchTheFullFrameAcrossSizeChanges) {
  const Surface face = Decode(assets::FaceBmp());
  const Surface face2x = Decode(assets::FaceBmp2x());
  TickChecker check(face, face2x, {320, 320});
  const Size sizes[] = {{320, 320}, {200, 150}, {320, 0}, {320, 320}, {1, 1},  {17, 240},
                        {320, 320}, {0, 320},   {641, 400}, {320, 320}, {320, 321}};
  int32_t t = 10 * 3600 + 8 * 60 + 37;
  for (Size size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    check.Resize(size);
    EXPECT_EQ(check.Ticked().GetSize(), size);
    for (int32_t i = 0; i < 90; ++i) ASSERT_TRUE(check.Tick(TimeOfDay(t++)));
    for (int32_t i = 0; i < 200; ++i, t += 433) ASSERT_TRUE(check.Tick(TimeOfDay(t)));
  }
}

// Each sequence starts right after a create, so its first tick is full and
// the rest redraw only where the hands of the frame before moved.
TEST(FrameTest, TicksMatchTheFullFrameAcrossJumps) {
  const Surface face = PatternFace(320, 320);
  struct Jump {
    const char* name;
    std::vector<int32_t> times;  // seconds of the day, each ticked in turn
  };
  const int32_t noon = 12 * 3600;
  const Jump jumps[] = {
      {"one second back", {noon + 10, noon + 11, noon + 12, noon + 11, noon + 12, noon + 13}},
      {"back and forth", {noon, noon + 1, noon, noon + 1, noon, noon + 1}},
      {"hours back", {noon + 5, noon + 6, noon + 7, 3 * 3600 + 1, 3 * 3600 + 2}},
      {"skipped seconds", {noon, noon + 1, noon + 6, noon + 7, noon + 37, noon + 38}},
      {"skipped minutes", {noon + 59, noon + 60, noon + 300, noon + 301, noon + 3599, noon + 3600}},
      {"a second twice", {noon, noon + 1, noon + 1, noon + 2, noon + 2, noon + 2, noon + 3}},
      {"a second twice right after creation", {noon, noon, noon + 1}},
      {"midnight backwards", {0, 1, 0, kSecondsPerDay - 1, 0, 1}},
      {"half a day, same hour hand", {noon + 600, 600, noon + 600, 601}},
  };
  for (const Jump& jump : jumps) {
    SCOPED_TRACE(jump.name);
    TickChecker check(face, {}, {320, 320});
    std::optional<int32_t> previous;
    for (int32_t t : jump.times) {
      Rect damage;
      ASSERT_TRUE(check.Tick(TimeOfDay(t), &damage)) << "at " << Name(TimeOfDay(t));
      if (previous == t) {
        EXPECT_TRUE(damage.Empty()) << "the same second twice damaged " << Name(damage);
      }
      previous = t;
    }
  }
}

// A whole redraw in between (an expose) leaves the tick bookkeeping sound,
// and a resize to the same size keeps it.
TEST(FrameTest, TicksStayExactAroundWholeRedrawsAndSameSizeResizes) {
  const Surface face = PatternFace(320, 320);
  TickChecker check(face, {}, {320, 320});
  const int32_t t0 = 7 * 3600 + 59 * 60 + 50;
  for (int32_t i = 0; i < 30; ++i) {
    if (i % 7 == 3) {
      ASSERT_TRUE(check.Redraw()) << i;
    }
    if (i % 5 == 2) check.Resize({320, 320});
    ASSERT_TRUE(check.Tick(TimeOfDay(t0 + i))) << i;
  }
}

// After any chain of resizes the face is the original picture stretched
// to the new size, never a stretch of an earlier, smaller face.
TEST(FrameTest, ResizeStretchesTheOriginalPictureAgain) {
  const Surface face = Decode(assets::FaceBmp());
  const Surface face2x = Decode(assets::FaceBmp2x());
  Frame frame(face, face2x);
  frame.FormCreate({320, 320});
  // The picture at its own size is copied one to one.
  EXPECT_TRUE(SamePixels(frame.Face(), face));
  const WallTime time{10, 8, 37};
  const Size chain[] = {{200, 150}, {320, 0}, {17, 240}, {1, 1}, {320, 320}, {640, 640}, {333, 200}, {320, 320}};
  for (Size size : chain) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    frame.FormResize(size);
    frame.Tick(time);
    Frame fresh(face, face2x);
    fresh.FormCreate(size);
    fresh.Tick(time);
    EXPECT_TRUE(SamePixels(frame.Face(), fresh.Face()))
        << WriteMismatch("resize-face-" + Name(size),
                         frame.Face(), "resized", fresh.Face(), "fresh");
    EXPECT_TRUE(SamePixels(Composed(frame), Composed(fresh)))
        << WriteMismatch("resize-frame-" + Name(size),
                         Composed(frame), "resized", Composed(fresh), "fresh");
  }
  // Back at the picture's size and at twice it, the face is each picture whole.
  frame.FormResize({320, 320});
  EXPECT_TRUE(SamePixels(frame.Face(), face));
  frame.FormResize({640, 640});
  EXPECT_TRUE(SamePixels(frame.Face(), face2x));
}

// The frame keeps no picture: each new size asks for one, the larger only
// where the size needs it, and the same size asks for nothing. A larger
// picture that fails leaves the plain one stretched; with no picture at
// all the face is white.
TEST(FrameTest, APictureIsAskedForAtEachNewSizeTheLargerOnlyWhereNeeded) {
  const Surface face = Decode(assets::FaceBmp());
  const Surface face2x = Decode(assets::FaceBmp2x());
  int plainAsked = 0;
  int largeAsked = 0;
  Frame frame(
      [&] {
        ++plainAsked;
        return face;
      },
      [&] {
        ++largeAsked;
        return face2x;
      });
  frame.FormCreate({320, 320});
  frame.FormResize({200, 150});
  frame.FormResize({320, 320});
  EXPECT_EQ(largeAsked, 0);
  frame.FormResize({321, 320});
  frame.FormResize({640, 640});
  frame.FormResize({320, 320});
  frame.FormResize({480, 330});
  frame.FormResize({480, 330});
  EXPECT_EQ(plainAsked, 4);
  EXPECT_EQ(largeAsked, 3);
  frame.Tick({10, 8, 37});
  Frame given(face, face2x);
  given.FormCreate({480, 330});
  given.Tick({10, 8, 37});
  EXPECT_TRUE(SamePixels(Composed(frame), Composed(given)));

  Frame failing([&] { return face; }, [] { return Surface(); });
  failing.FormCreate({640, 640});
  Frame plain(face);
  plain.FormCreate({640, 640});
  EXPECT_TRUE(SamePixels(failing.Face(), plain.Face()));

  Frame none([] { return Surface(); });
  none.FormCreate({30, 20});
  EXPECT_TRUE(SamePixels(none.Face(), Surface(30, 20, kWhite)));
}

// A host's picture is memory of its own with rows further apart than the
// frame is wide (the frame below a menu, beside a margin): a draw there
// gives the same pixels and touches nothing around them.
TEST(FrameTest, DrawsIntoMemoryAHostShows) {
  Frame frame(Decode(assets::FaceBmp()));
  frame.FormCreate({200, 150});
  frame.Tick({4, 41, 52});
  const Surface whole = Composed(frame);
  const int32_t stride = 213;
  std::vector<Pixel> memory(static_cast<size_t>(stride) * 160, kUndrawn);
  // The second picture ends short of the frame, as a window a pixel
  // narrower than the frame's device size does: the frame is cut there.
  for (const Size picture : {Size{200, 150}, Size{199, 148}}) {
    SCOPED_TRACE(Name(picture));
    std::fill(memory.begin(), memory.end(), kUndrawn);
    Surface shown = Surface::Over(memory.data() + 5 * stride + 7, picture.width, picture.height, stride);
    EXPECT_EQ(frame.Draw({-3, -3, 400, 400}, shown), (Rect{0, 0, picture.width, picture.height}));
    for (int32_t y = 0; y < 160; ++y)
      for (int32_t x = 0; x < stride; ++x) {
        const bool inside = x >= 7 && x < 7 + picture.width && y >= 5 && y < 5 + picture.height;
        const Pixel want = inside ? whole.At(x - 7, y - 5) : kUndrawn;
        ASSERT_EQ(memory[static_cast<size_t>(y) * stride + x], want) << x << "," << y;
      }
  }
}

// A host whose picture reads the top byte as alpha has every word of the
// frame topped with it, face and hands alike, and no colour changed.
TEST(FrameTest, TheHostsTopByteTopsEveryWordAndChangesNoColour) {
  const Surface face = Decode(assets::FaceBmp());
  for (const Size size : {Size{320, 320}, Size{200, 150}}) {
    SCOPED_TRACE(Name(size));
    Frame plain([&] { return face; });
    Frame opaque([&] { return face; }, {}, kOpaque);
    plain.FormCreate(size);
    opaque.FormCreate(size);
    for (const WallTime time : {WallTime{10, 8, 37}, WallTime{10, 8, 38}}) {
      plain.Tick(time);
      opaque.Tick(time);
    }
    const Surface a = Composed(plain);
    const Surface b = Composed(opaque);
    for (int32_t y = 0; y < size.height; ++y)
      for (int32_t x = 0; x < size.width; ++x) ASSERT_EQ(b.At(x, y), a.At(x, y) | kOpaque) << x << "," << y;
  }
}

TEST(FrameTest, AZeroSideGivesAnEmptyFrameAndTheFaceComesBack) {
  const Surface face = Decode(assets::FaceBmp());
  for (Size empty : {Size{320, 0}, Size{0, 320}, Size{0, 0}, Size{-5, 40}}) {
    SCOPED_TRACE(testing::Message() << empty.width << "x" << empty.height);
    Frame frame(face);
    frame.FormCreate({320, 320});
    frame.Tick({1, 2, 3});
    frame.FormResize(empty);
    EXPECT_TRUE(frame.Tick({1, 2, 4}).Empty());
    EXPECT_TRUE(frame.Face().Pixels().empty());
    // Drawing an empty frame leaves the picture on show as it was.
    Surface shown(320, 320, kUndrawn);
    frame.Draw(shown.Bounds(), shown);
    EXPECT_TRUE(SamePixels(shown, Surface(320, 320, kUndrawn)));
    frame.FormResize({320, 320});
    EXPECT_EQ(frame.Tick({1, 2, 6}), (Rect{0, 0, 320, 320}));
    EXPECT_TRUE(SamePixels(frame.Face(), face));
  }
}

}  // namespace
}  // namespace corvanel::render
