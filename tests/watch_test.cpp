#include "app/watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/site.h"
#include "link/texts.h"

namespace corvanel::app {
namespace {

using render::Rect;
using render::Size;
using render::Surface;
using render::WallTime;

// Records what the window logic asks of its desktop; the clock is set by the test.
class FakeHost : public WatchHost {
 public:
  WallTime Now() override {
    ++clockReads;
    return now;
  }
  void ShowFrame(const Surface& display, Rect damaged) override {
    ++framesShown;
    lastSize = display.GetSize();
    lastDamage = damaged;
  }
  void SetLabelVisible(bool visible) override { labelVisible = visible; }
  void SetLabelFontSize(int points) override { fontSize = points; }
  void SetTimerEnabled(bool enabled) override { timerEnabled = enabled; }
  void ShowAbout(std::string_view text) override { about.emplace_back(text); }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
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
  int clockReads = 0;
  int framesShown = 0;
  Size lastSize;
  Rect lastDamage;
  bool labelVisible = true;
  int fontSize = 0;
  bool timerEnabled = false;
  bool browserWorks = true;
  std::vector<std::string> about, messages, opened;
};

Surface Picture() { return Surface(320, 320, 0x4B50C3); }

TEST(WatchTest, TheFirstFrameIsShownBeforeAnyTick) {
  FakeHost host;
  TfWatch watch(host, Picture());
  watch.FormCreate({320, 320});
  EXPECT_EQ(host.framesShown, 1);
  EXPECT_EQ(host.lastDamage, (Rect{0, 0, 320, 320}));
}

TEST(WatchTest, EachTickReadsTheClockOnce) {
  FakeHost host;
  TfWatch watch(host, Picture());
  watch.FormCreate({320, 320});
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
  TfWatch watch(host, Picture());
  watch.FormCreate({320, 320});
  watch.FormActivate();
  for (int elapsed = 1; elapsed <= 200; ++elapsed) {
    host.Step();
    watch.Timer1Timer();
    if (!host.labelVisible) return elapsed;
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
  TfWatch watch(host, Picture());
  watch.FormCreate({320, 320});
  watch.FormActivate();
  EXPECT_TRUE(host.timerEnabled);
  watch.FormClose();
  EXPECT_FALSE(host.timerEnabled);
}

TEST(WatchTest, ResizeSetsTheFontSizeAndShowsTheNewSizeAtOnce) {
  FakeHost host;
  TfWatch watch(host, Picture());
  watch.FormCreate({320, 320});
  watch.FormResize({200, 150}, 208);
  EXPECT_EQ(host.fontSize, 8);
  EXPECT_EQ(host.lastSize, (Size{200, 150}));
  const int shown = host.framesShown;
  watch.FormResize({200, 150}, 208);  // the same size again
  EXPECT_EQ(host.framesShown, shown);
  watch.FormResize({320, 320}, 328);
  EXPECT_EQ(host.fontSize, 11);
}

TEST(WatchTest, VisitAndLabelOpenTheSiteAndReportAFailure) {
  FakeHost host;
  TfWatch watch(host, Picture());
  watch.FormCreate({320, 320});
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
  TfWatch watch(host, Picture());
  watch.mnuAboutCorvanelClick();
  EXPECT_EQ(host.about, (std::vector<std::string>{link::AboutText()}));
}

}  // namespace
}  // namespace corvanel::app
