// Nothing allocates per tick: every global operator new is replaced by one
// that counts while a window is open. It replaces them for the whole
// program, so it is a program of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/host.h"
#include "app/watch.h"
#include "assets/assets.h"
#include "render/bmp.h"
#include "render/frame.h"
#include "tests/counting_new.h"

using corvanel::allocation_count::CountAllocations;

namespace corvanel::render {
namespace {

WallTime TimeOfDay(int32_t seconds) {
  seconds %= 24 * 60 * 60;
  return {static_cast<uint16_t>(seconds / 3600), static_cast<uint16_t>(seconds / 60 % 60),
          static_cast<uint16_t>(seconds % 60)};
}

int* volatile sink = nullptr;

TEST(AllocTest, TheCounterSeesAnAllocation) {
  // Through a volatile pointer, so the compiler cannot drop the pair.
  EXPECT_EQ(CountAllocations([] { sink = new int(1); }), 1);
  delete sink;
}

TEST(AllocTest, TicksAndSameSizeResizesAllocateNothing) {
  BmpReadResult face = ReadBmp(assets::FaceBmp());
  ASSERT_TRUE(face.ok) << face.error;
  BmpReadResult face2x = ReadBmp(assets::FaceBmp2x());
  ASSERT_TRUE(face2x.ok) << face2x.error;
  Frame frame(std::move(face.image), std::move(face2x.image));
  frame.FormCreate({320, 320});
  // The frame on show, as a host keeps it: each tick draws its damage there.
  Surface shown(320, 320, kWhite);
  const auto tick = [&](int32_t t) { frame.Draw(frame.Tick(TimeOfDay(t)), shown); };
  // From 22:00 through midnight: every hand moves, the day wraps.
  const int32_t start = 22 * 3600;
  tick(start);
  EXPECT_EQ(CountAllocations([&] {
              for (int32_t i = 1; i <= 10000; ++i) tick(start + i);
            }),
            0);
  // Drawing it whole again, as after an expose.
  EXPECT_EQ(CountAllocations([&] {
              for (int32_t i = 0; i < 100; ++i) frame.Draw(shown.Bounds(), shown);
            }),
            0);
  EXPECT_EQ(CountAllocations([&] { frame.FormResize({320, 320}); }), 0);
  // The ticks after a same-size resize go on without allocating.
  EXPECT_EQ(CountAllocations([&] {
              for (int32_t i = 0; i < 100; ++i) tick(i);
            }),
            0);
  // And at a size the larger picture serves.
  frame.FormResize({641, 400});
  shown.SetSize(641, 400, kWhite);
  tick(0);
  EXPECT_EQ(CountAllocations([&] {
              for (int32_t i = 1; i <= 1000; ++i) tick(i * 13);
            }),
            0);
}

}  // namespace
}  // namespace corvanel::render

namespace corvanel::app {
namespace {

using render::Size;
using render::Surface;

// A desktop that presents into memory: the frame on show is a surface of
// its own that follows the frame's size, and the clock reads `seconds`.
class MemoryHost : public WatchHost {
 public:
  ClockReading Now() override { return {render::TimeOfDay(seconds), 7, {2024, 5, 17}}; }
  void ArmTimer(int delayMs) override { armedMs = delayMs; }
  void StopTimer() override { armedMs = -1; }
  void Present(render::Rect damaged) override {
    const Size size = frame->GetSize();
    if (size != shown.GetSize()) shown.SetSize(size.width, size.height, render::kWhite);
    frame->Draw(damaged, shown);
    ++presented;
  }
  void ShowLabel(const LabelState& state) override { label = state; }
  ShownLabel LabelShown() override { return {}; }
  void ShowTimeTexts(const ClockReading&) override {}
  void ShowAbout(std::string_view) override {}
  void ShowMessage(std::string_view) override {}
  void ShowError(std::string_view) override {}
  bool Open(std::string_view) override { return true; }

  int32_t seconds = 0;
  const render::Frame* frame = nullptr;  // the window logic's, set once it is made
  Surface shown;
  LabelState label;
  int armedMs = -1;
  int presented = 0;
};

// The carried face, read afresh at each new size as the hosts read it.
render::Frame::PictureSource Carried(std::span<const uint8_t> (*bytes)()) {
  return [bytes] { return std::move(render::ReadBmp(bytes()).image); };
}

// The frame at `seconds` as a frame of its own composes it whole.
Surface Composed(Size size, int32_t seconds) {
  render::Frame frame(Carried(assets::FaceBmp), Carried(assets::FaceBmp2x));
  frame.FormCreate(size);
  frame.Tick(render::TimeOfDay(seconds));
  Surface out(size.width, size.height, render::kWhite);
  frame.Draw(out.Bounds(), out);
  return out;
}

bool SamePixels(const Surface& a, const Surface& b) {
  return a.GetSize() == b.GetSize() && std::ranges::equal(a.Pixels(), b.Pixels());
}

// The ticks a test ran, by kind, with the allocations each kind made. The
// label goes on a new minute's tick, so its count holds the minute's too.
struct TickCounts {
  int plainTicks = 0;
  long plain = 0;
  long acrossAMinute = 0;  // the most one such tick made
  long labelHide = -1;     // -1 until the label goes
};

// `count` ticks a second apart through the host's clock, each counted
// alone: a tick that hides the label or starts a new minute is set apart.
TickCounts Ticks(TfWatch& watch, MemoryHost& host, int count) {
  TickCounts counts;
  for (int i = 0; i < count; ++i) {
    ++host.seconds;
    const bool newMinute = host.seconds % 60 == 0;
    const bool labelShown = watch.LabelVisible();
    const long made = CountAllocations([&] { watch.Timer1Timer(); });
    if (labelShown && !watch.LabelVisible()) {
      counts.labelHide = made;
    } else if (newMinute) {
      counts.acrossAMinute = std::max(counts.acrossAMinute, made);
    } else {
      ++counts.plainTicks;
      counts.plain += made;
    }
  }
  return counts;
}

// The whole tick, from the clock's reading to the frame on show in the
// host's memory, with the real face and frame: nothing allocates. A new
// minute, the label's going and a resize are counted apart and printed.
TEST(AllocTest, TheWholeTickAllocatesNothing) {
  // The report writes a line a tick; a user's clock has none.
  unsetenv("CORVANEL_TEST_REPORT");
  MemoryHost host;
  host.seconds = 10 * 3600 + 30;
  TfWatch watch(host, 2, Carried(assets::FaceBmp), Carried(assets::FaceBmp2x));
  host.frame = &watch.Frame();
  watch.FormCreate({{320, 320}, 320, 96, 328});
  // Activated at 10:00:30, the label goes at 10:02:00, within the ticks.
  watch.FormActivate();
  const long first = CountAllocations([&] {
    ++host.seconds;
    watch.Timer1Timer();
  });
  const int presentedBefore = host.presented;
  const TickCounts counts = Ticks(watch, host, 100);
  EXPECT_EQ(counts.plain, 0);
  EXPECT_EQ(counts.plainTicks, 98);
  ASSERT_NE(counts.labelHide, -1) << "the label never went";
  EXPECT_FALSE(host.label.visible);
  EXPECT_EQ(host.presented - presentedBefore, 100);
  EXPECT_EQ(host.armedMs, 1000 - 7 + 2);
  EXPECT_TRUE(SamePixels(host.shown, Composed({320, 320}, host.seconds)));
  std::printf("allocations: the first tick %ld, a tick across a minute %ld, the label's going %ld\n", first,
              counts.acrossAMinute, counts.labelHide);

  // Smaller, then at a density that takes the larger face, then the same
  // size again: each tick at the new size allocates nothing either.
  const struct {
    const char* name;
    WindowMetrics metrics;
  } resizes[] = {
      {"smaller", {{200, 240}, 240, 96, 208}},
      {"twice as dense", {{640, 640}, 640, 192, 656}},
      {"the same size", {{640, 640}, 640, 192, 656}},
  };
  for (const auto& r : resizes) {
    SCOPED_TRACE(r.name);
    const long resize = CountAllocations([&] { watch.FormResize(r.metrics); });
    const TickCounts after = Ticks(watch, host, 100);
    EXPECT_EQ(after.plain, 0);
    EXPECT_GE(after.plainTicks, 98);
    EXPECT_TRUE(SamePixels(host.shown, Composed(r.metrics.frame, host.seconds)));
    std::printf("allocations: a resize to %dx%d (%s) %ld, then a tick across a minute %ld\n", r.metrics.frame.width,
                r.metrics.frame.height, r.name, resize, after.acrossAMinute);
  }
}

}  // namespace
}  // namespace corvanel::app
