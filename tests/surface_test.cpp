#include "render/surface.h"

#include <gtest/gtest.h>

#include <utility>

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

// A copy of a surface owns a copy of its pixels, a copy of a view is the
// same view, and a surface moved from is empty, size and all.
TEST(SurfaceTest, CopiesOwnTheirPixelsAndViewsStayViews) {
  Surface owned(2, 2, 0x111111);
  Surface copy = owned;
  copy.Row(1)[1] = 0x222222;
  EXPECT_EQ(owned.At(1, 1), 0x111111u);
  Surface moved = std::move(copy);
  EXPECT_EQ(moved.At(1, 1), 0x222222u);
  EXPECT_EQ(copy.GetSize(), (Size{0, 0}));  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(copy.Pixels().empty());       // NOLINT(bugprone-use-after-move)

  Pixel memory[3 * 4] = {};
  Surface view = Surface::Over(memory + 1, 2, 3, 4);
  Surface alias = view;
  alias.Fill(alias.Bounds(), 0x333333);
  EXPECT_EQ(view.At(1, 2), 0x333333u);
  EXPECT_EQ(memory[0], 0u);
  EXPECT_EQ(memory[3], 0u);
  EXPECT_EQ(memory[9] + memory[10], 2 * 0x333333u);
  EXPECT_EQ(view.Pixels().size(), 2u * 4u + 2u);
  // Resizing a view gives a surface of its own and leaves the memory be.
  view.SetSize(3, 3, kWhite);
  view.Fill(view.Bounds(), kBlack);
  EXPECT_EQ(memory[9], 0x333333u);
}

}  // namespace
}  // namespace corvanel::render
