#include "link/link_state.h"

#include <gtest/gtest.h>

#include "link/texts.h"

namespace corvanel::link {
namespace {

TEST(LinkTest, FontSizeFollowsTheOuterWidth) {
  const std::pair<int, int> cases[] = {{328, 11}, {300, 10}, {256, 9}, {255, 8}, {224, 8},
                                       {160, 8},  {0, 8},    {383, 12}, {384, 12}, {1000, 12}};
  for (auto [width, points] : cases) EXPECT_EQ(LabelFontSize(width), points) << width;
}

TEST(LinkTest, TextsAreExact) {
  EXPECT_EQ(VisitCommandCaption(), "&Visit corvanel.example");
  EXPECT_EQ(AboutText(), "     Corvanel\n\n© 2026 The Corvanel developers\n\n  www.corvanel.example");
}

// Seconds of successive ticks after an activation, and the tick (index)
// on which the label goes, or -1 when it stays.
struct RolloverCase {
  const char* what;
  uint16_t activatedAt;
  std::vector<uint16_t> ticks;
  int hidesAt;
};

TEST(LinkTest, RolloverRule) {
  const RolloverCase cases[] = {
      {"two rollovers hide it", 20, {21, 59, 0, 1, 59, 0}, 5},
      {"one rollover clears the first wrap only", 20, {21, 59, 0, 30, 59}, -1},
      {"a late tick that skips a second still rolls over", 57, {58, 0, 58, 0}, 3},
      {"a repeated second is no rollover", 30, {30, 30, 31, 31}, -1},
      {"activation at 59", 59, {0, 1, 59, 0}, 3},
  };
  for (const RolloverCase& c : cases) {
    LinkState state;
    state.Activate(c.activatedAt);
    int hid = -1;
    for (size_t i = 0; i < c.ticks.size(); ++i)
      if (state.Rollover(c.ticks[i])) hid = hid < 0 ? static_cast<int>(i) : hid;
    EXPECT_EQ(hid, c.hidesAt) << c.what;
    EXPECT_EQ(state.LabelVisible(), c.hidesAt < 0) << c.what;
  }
}

TEST(LinkTest, BeforeAnyActivationTheFirstRolloverHides) {
  LinkState state;
  EXPECT_FALSE(state.Rollover(10));
  EXPECT_FALSE(state.Rollover(59));
  EXPECT_TRUE(state.Rollover(0));
}

TEST(LinkTest, ReturningBeforeItHasGoneRestartsItsTimeButNeverBringsItBack) {
  LinkState state;
  state.Activate(20);
  EXPECT_FALSE(state.Rollover(0));  // the first wrap
  state.Activate(30);               // back to the window: waiting for a first wrap again
  EXPECT_FALSE(state.Rollover(0));
  EXPECT_FALSE(state.Rollover(59));
  EXPECT_TRUE(state.Rollover(0));   // the second wrap since the return
  state.Activate(5);
  EXPECT_FALSE(state.Rollover(0));
  EXPECT_FALSE(state.Rollover(59));
  EXPECT_FALSE(state.Rollover(0));  // gone already: nothing to hide
  EXPECT_FALSE(state.LabelVisible());
}

}  // namespace
}  // namespace corvanel::link
