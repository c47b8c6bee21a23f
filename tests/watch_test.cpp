#include "app/watch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/layout.h"
#include "link/site.h"
#include "link/texts.h"

namespace corvanel::app {

// A failed comparison shows the reading as a date and a time, not as bytes.
void PrintTo(const ClockReading& reading, std::ostream* out) {
  char text[48];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", unsigned{reading.date.year},
                unsigned{reading.date.month}, unsigned{reading.date.day}, unsigned{reading.time.hour},
                unsigned{reading.time.minute}, unsigned{reading.time.second}, unsigned{reading.milliseconds});
  *out << text;
}

namespace {

using render::Rect;
using render::Size;
using render::Surface;
using render::WallTime;

// Records what the window logic asks of its desktop; the clock is set by the
// test: it gives the `coming` readings first, in order, then `now`.
class FakeHost : public WatchHost {
 public:
  ClockReading Now() override {
    ++clockReads;
    if (coming.empty()) return {now, milliseconds, {2024, 5, 17}};
    const ClockReading next = coming.front();
    coming.pop_front();
    return next;
  }
  void ArmTimer(int delayMs) override {
    timerEnabled = true;
    armed.push_back(delayMs);
  }
  void StopTimer() override { timerEnabled = false; }
  void Present(Rect damaged) override {
    ++framesShown;
    lastDamage = damaged;
  }
  void ShowLabel(const LabelState& state) override {
    label = state;
    ++labelCalls;
  }
  ShownLabel LabelShown() override {
    const render::Point p = label.topLeft;
    return {{p.x, p.y, p.x + 150, p.y + 19}, "Sans"};
  }
  void ShowTimeTexts(const ClockReading& reading) override { timeTexts.push_back(reading); }
  void ShowAbout(std::string_view text) override { about.emplace_back(text); }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  void ShowError(std::string_view text) override {
    errors.emplace_back(text);
    if (onError) onError();
  }
  bool Open(std::string_view url) override {
    opened.emplace_back(url);
    return browserWorks;
  }

  // Advances the clock by one second, wrapping the day.
  void Step() {
    int s = (now.hour * 60 + now.minute) * 60 + now.second + 1;
    s %= 86400;
    now = {static_cast<uint16_t>(s / 3600), static_cast<uint16_t>(s / 60 % 60), static_cast<uint16_t>(s % 60)};
  }

  WallTime now{10, 0, 0};
  uint16_t milliseconds = 0;
  std::deque<ClockReading> coming;
  int clockReads = 0;
  int framesShown = 0;
  Rect lastDamage;
  LabelState label;
  int labelCalls = 0;
  std::vector<ClockReading> timeTexts;  // what each ShowTimeTexts said
  bool timerEnabled = false;
  std::vector<int> armed;
  bool browserWorks = true;
  std::vector<std::string> about, messages, opened, errors;
  std::function<void()> onError;
};

// The window at its design size, 96 DPI, 328 wide outside.
constexpr WindowMetrics kDesign{{320, 320}, 320, 96, 328};

constexpr int kMargin = 2;

render::Frame::PictureSource Picture() {
  return [] { return Surface(320, 320, 0x4B50C3); };
}

TEST(WatchTest, TheFirstFrameIsShownBeforeAnyTick) {
  FakeHost host;
  TfWatch watch(host, kMargin, Picture());
  watch.FormCreate(kDesign);
  EXPECT_EQ(host.framesShown, 1);
  EXPECT_EQ(host.lastDamage, (Rect{0, 0, 320, 320}));
}

TEST(WatchTest, EachTickReadsTheClockOnce) {
  FakeHost host;
  TfWatch watch(host, kMargin, Picture());
  watch.FormCreate(kDesign);
  const int before = host.clockReads;
  for (int i = 0; i < 5; ++i) {
    host.Step();
    watch.Timer1Timer();
  }
  EXPECT_EQ(host.clockReads - before, 5);
}

// Seconds from the activation to the tick that hides the label, ticking
// once a second.
int SecondsUntilHidden(WallTime activatedAt) {
  FakeHost host;
  host.now = activatedAt;
  TfWatch watch(host, kMargin, Picture());
  watch.FormCreate(kDesign);
  watch.FormActivate();
  for (int elapsed = 1; elapsed <= 200; ++elapsed) {
    host.Step();
    watch.Timer1Timer();
    if (!host.label.visible) return elapsed;
  }
  return -1;
}

TEST(WatchTest, TheLabelGoesOneToTwoMinutesAfterActivation) {
  EXPECT_EQ(SecondsUntilHidden({9, 41, 20}), 100);
  EXPECT_EQ(SecondsUntilHidden({9, 41, 59}), 61);
  EXPECT_EQ(SecondsUntilHidden({9, 41, 0}), 120);
  EXPECT_EQ(SecondsUntilHidden({23, 59, 30}), 90);  // across midnight
}

TEST(WatchTest, ActivationStartsTheTimerAndCloseStopsIt) {
  FakeHost host;
  TfWatch watch(host, kMargin, Picture());
  watch.FormCreate(kDesign);
  watch.FormActivate();
  EXPECT_TRUE(host.timerEnabled);
  watch.FormClose();
  EXPECT_FALSE(host.timerEnabled);
}

TEST(WatchTest, ResizeSetsTheFontSizeAndShowsTheNewSizeAtOnce) {
  FakeHost host;
  TfWatch watch(host, kMargin, Picture());
  watch.FormCreate(kDesign);
  EXPECT_EQ(host.label, (LabelState{{8, 296}, 11, true}));
  watch.FormResize({{200, 150}, 150, 96, 208});
  EXPECT_EQ(host.label, (LabelState{{8, 126}, 8, true}));
  EXPECT_EQ(watch.Frame().GetSize(), (Size{200, 150}));
  const int shown = host.framesShown;
  const int labelCalls = host.labelCalls;
  watch.FormResize({{200, 150}, 150, 96, 208});  // the same size again
  EXPECT_EQ(host.framesShown, shown);
  EXPECT_EQ(host.labelCalls, labelCalls);
  watch.FormResize(kDesign);
  EXPECT_EQ(host.label.points, 11);
}

// The label keeps its design place in the host's units: logical pixels,
// or device pixels at the window's DPI.
TEST(WatchTest, TheLabelKeepsItsPlaceAtEveryDpi) {
  const struct {
    int areaHeight, dpi;
    render::Point expected;
  } cases[] = {
      {320, 96, {8, 296}}, {150, 96, {8, 126}}, {480, 144, {12, 444}}, {640, 192, {16, 592}}, {400, 120, {10, 370}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.areaHeight << " at " << c.dpi);
    EXPECT_EQ(LabelPlace(c.areaHeight, c.dpi), c.expected);
  }
}

// Each tick is armed for the host's margin past the next wall-clock second,
// from the tick's own reading; before the frame, so a failing frame does
// not stop the clock. Closing stops it, activating starts it again.
TEST(WatchTest, TheTickKeepsToTheWallClockSecond) {
  FakeHost host;
  host.milliseconds = 400;
  TfWatch watch(host, 15, Picture());
  watch.FormCreate(kDesign);
  ASSERT_EQ(host.armed, (std::vector<int>{615}));
  host.Step();
  host.milliseconds = 16;
  watch.Timer1Timer();
  EXPECT_EQ(host.armed.back(), 999);
  const int reads = host.clockReads;
  watch.FormActivate();  // already running: not armed again
  EXPECT_EQ(host.armed.size(), 2u);
  EXPECT_EQ(host.clockReads, reads + 1);
  watch.FormClose();
  EXPECT_FALSE(host.timerEnabled);
  watch.Timer1Timer();  // one last tick already on its way arms nothing
  EXPECT_FALSE(host.timerEnabled);
  watch.FormActivate();
  EXPECT_TRUE(host.timerEnabled);
}

TEST(WatchTest, TheTimeTextsChangeWithTheMinute) {
  FakeHost host;
  host.now = {10, 0, 58};
  TfWatch watch(host, kMargin, Picture());
  watch.FormCreate(kDesign);
  EXPECT_EQ(host.timeTexts.size(), 1u);
  for (int i = 0; i < 61; ++i) {
    host.Step();
    watch.Timer1Timer();
  }
  // 10:00:59 .. 10:01:59: one new minute.
  EXPECT_EQ(host.timeTexts.size(), 2u);
  host.now = {11, 1, 30};  // a jump of an hour, the same minute
  watch.Timer1Timer();
  EXPECT_EQ(host.timeTexts.size(), 3u);
}

// The time texts say the reading the frame was drawn from, date and all: a
// clock read again for them would give the next minute, and the next year.
TEST(WatchTest, TheTimeTextsSayTheReadingOfTheirTick) {
  const ClockReading lastOfTheYear{{23, 59, 59}, 999, {2024, 12, 31}};
  const ClockReading newYear{{0, 0, 0}, 0, {2025, 1, 1}};
  const struct {
    const char* name;
    bool created;  // the window is up, and the reading goes to a tick
  } cases[] = {{"the first frame", false}, {"a tick in a new minute", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;  // at 10:00:00
    TfWatch watch(host, kMargin, Picture());
    if (c.created) watch.FormCreate(kDesign);
    host.coming = {lastOfTheYear, newYear};
    if (c.created) {
      watch.Timer1Timer();
    } else {
      watch.FormCreate(kDesign);
    }
    ASSERT_FALSE(host.timeTexts.empty());
    EXPECT_EQ(host.timeTexts.back(), lastOfTheYear);
  }
}

TEST(WatchTest, AClickIsAPressAndAReleaseOnTheShownLabel) {
  const struct {
    const char* name;
    bool downOver, upOver, cancelled, click;
  } cases[] = {
      {"press and release over it", true, true, false, true},
      {"released elsewhere", true, false, false, false},
      {"pressed elsewhere", false, true, false, false},
      {"press lost to another window", true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    TfWatch watch(host, kMargin, Picture());
    watch.FormCreate(kDesign);
    EXPECT_EQ(watch.LabelButtonDown(c.downOver), c.downOver);
    if (c.cancelled) watch.LabelButtonCancelled();
    EXPECT_EQ(watch.LabelButtonUp(c.upOver), c.click);
  }
  // A label that went while pressed makes no click, and takes no press.
  FakeHost host;
  host.now = {10, 0, 30};
  TfWatch watch(host, kMargin, Picture());
  watch.FormCreate(kDesign);
  watch.LabelButtonDown(true);
  for (int i = 0; i < 100 && host.label.visible; ++i) {
    host.Step();
    watch.Timer1Timer();
  }
  ASSERT_FALSE(host.label.visible);
  EXPECT_FALSE(watch.LabelButtonUp(true));
  EXPECT_FALSE(watch.LabelButtonDown(true));
}

// The link's action for assistive tools opens the site while the label is
// shown, and does nothing once it has gone.
TEST(WatchTest, TheLinksActionFollowsOnlyAShownLabel) {
  FakeHost host;
  host.now = {10, 0, 30};
  TfWatch watch(host, kMargin, Picture());
  watch.FormCreate(kDesign);
  watch.FollowLink();
  EXPECT_EQ(host.opened, (std::vector<std::string>{link::kSiteAddress}));
  for (int i = 0; i < 100 && host.label.visible; ++i) {
    host.Step();
    watch.Timer1Timer();
  }
  ASSERT_FALSE(host.label.visible);
  watch.FollowLink();
  EXPECT_EQ(host.opened.size(), 1u);
}

// What escapes is shown in one box at a time; once that box is closed the
// next error shows again.
TEST(WatchTest, AnEscapedErrorIsShownOnceAtATime) {
  FakeHost host;
  TfWatch watch(host, kMargin, Picture());
  const auto fail = [&watch](const char* what) {
    try {
      throw std::runtime_error(what);
    } catch (...) {
      watch.ShowEscapedError();
    }
  };
  // Another tick fails while the first box is open.
  host.onError = [&] {
    host.onError = nullptr;
    fail("again");
  };
  fail("bmpWork: out of memory");
  fail("later");
  EXPECT_EQ(host.errors, (std::vector<std::string>{"bmpWork: out of memory", "later"}));
}

// One writer, one format: the readings, the activation with its reading
// next, the label as shown.
TEST(WatchTest, TheReportRecordsReadingsActivationsAndTheLabel) {
  const std::string path = testing::TempDir() + "/watch-report.txt";
  ASSERT_EQ(setenv("CORVANEL_TEST_REPORT", path.c_str(), 1), 0);
  {
    FakeHost host;
    host.now = {9, 5, 7};
    host.milliseconds = 3;
    TfWatch watch(host, kMargin, Picture(), {}, WindowReport::FromEnvironment("w"));
    watch.FormCreate(kDesign);
    watch.FormActivate();
    host.Step();
    host.milliseconds = 2;
    watch.Timer1Timer();
    watch.Report().Facts({{"caption", "Corvanel"}, {"window", "0 0 328 366"}});
  }
  unsetenv("CORVANEL_TEST_REPORT");
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "label visible=1 x=8 y=296 w=150 h=19 points=11 family=Sans",
                       "now 09:05:07.003",
                       "activate",
                       "now 09:05:07.003",
                       "now 09:05:08.002",
                       "fact caption=Corvanel",
                       "fact window=0 0 328 366",
                       "facts end",
                   }));
  std::remove(path.c_str());
}

TEST(WatchTest, VisitAndLabelOpenTheSiteAndReportAFailure) {
  FakeHost host;
  TfWatch watch(host, kMargin, Picture());
  watch.FormCreate(kDesign);
  watch.mnuVisitClick();
  watch.Label1Click();
  EXPECT_EQ(host.opened, (std::vector<std::string>{link::kSiteAddress, link::kSiteAddress}));
  EXPECT_TRUE(host.messages.empty());
  host.browserWorks = false;
  watch.Label1Click();
  watch.mnuVisitClick();
  EXPECT_EQ(host.messages, (std::vector<std::string>{link::kBrowserFailure, link::kBrowserFailure}));
}

TEST(WatchTest, AboutShowsTheAboutText) {
  FakeHost host;
  TfWatch watch(host, kMargin, Picture());
  watch.mnuAboutCorvanelClick();
  EXPECT_EQ(host.about, (std::vector<std::string>{link::AboutText()}));
}

}  // namespace
}  // namespace corvanel::app
