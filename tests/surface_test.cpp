#include "render/surface.h"

#include <gtest/gtest.h>

namespace corvanel::render {
namespace {

TEST(SurfaceTest, ResizeKeepsTopLeftAndFillsNewArea) {
  Surface s(3, 2, 0x111111);
  s.Fill({1, 1, 2, 2}, 0x222222);
  s.SetSize(4, 3, 0x999999);
  ASSERT_EQ(s.GetSize(), (Size{4, 3}));
  const Pixel want[3][4] = {{0x111111, 0x111111, 0x111111, 0x999999},
                            {0x111111, 0x222222, 0x111111, 0x999999},
                            {0x999999, 0x999999, 0x999999, 0x999999}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s.At(x, y), want[y][x]) << x << "," << y;
}

TEST(SurfaceTest, SameSizeKeepsTheBufferAndZeroSideEmpties) {
  Surface s(5, 5, kWhite);
  const Pixel* before = s.Pixels().data();
  s.SetSize(5, 5, kBlack);
  EXPECT_EQ(s.Pixels().data(), before);
  EXPECT_EQ(s.At(4, 4), kWhite);
  s.SetSize(5, 0, kBlack);
  EXPECT_TRUE(s.Pixels().empty());
  s.SetSize(5, 2, kBlack);
  EXPECT_EQ(s.At(0, 0), kBlack);  // nothing survived the empty size
}

}  // namespace
}  // namespace corvanel::render
