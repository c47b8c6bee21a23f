/*
 * Checks WideInt against the compiler's 128-bit integer on random operands where that type exists,
 * and against hand-worked products and quotients on every build.
 */
#include "render/wide_int.h"

#include <gtest/gtest.h>

#include <random>

namespace corvanel::render {
namespace {

#if defined(__SIZEOF_INT128__)
__extension__ typedef __int128 Native;
__extension__ typedef unsigned __int128 NativeUnsigned;

// Joins the two halves; the high one is shifted as unsigned because left-shifting a negative
// signed value was undefined before C++20.
Native ToNative(WideInt w) {
  return static_cast<Native>((static_cast<NativeUnsigned>(w.High()) << 64) | w.Low());
}

// The 32-bit builds use WideInt where the 64-bit ones use the compiler's
// type; both must give the same answers for the rasterizer's sums.
TEST(WideIntTest, AgreesWithTheCompilersType) {
  // The fixed seed repeats the same operands on every run, so a failure can be reproduced.
  std::mt19937_64 random(20261215);
  const int64_t edges[] = {0, 1, -1, 2, -2, INT64_MAX, INT64_MIN + 1, int64_t{1} << 32, -(int64_t{1} << 40), 7, -7};
  auto pick = [&](int i) -> int64_t {
    switch (i % 4) {
      case 0: return edges[random() % std::size(edges)];
      case 1: return static_cast<int64_t>(random() % 2000001) - 1000000;
      // Keeps 33 random bits, so magnitudes reach just past 32 bits.
      case 2: return static_cast<int64_t>(random() >> 31) * (random() & 1 ? 1 : -1);
      default: return static_cast<int64_t>(random());
    }
  };
  for (int i = 0; i < 200000; ++i) {
    // Consecutive indices give each round one operand of each kind, and the kinds rotate through
    // the four roles as i grows.
    const int64_t a = pick(i), b = pick(i + 1), c = pick(i + 2), d = pick(i + 3);
    const WideInt w = WideInt(a) * b + c;
    const Native n = Native{a} * b + c;
    ASSERT_EQ(ToNative(w), n) << a << " * " << b << " + " << c;
    ASSERT_EQ(ToNative(-w - d), -n - d);
    ASSERT_EQ(w < WideInt(d), n < d);
    if (d != 0) {
      ASSERT_EQ(ToNative(w / d), n / d) << a << " * " << b << " + " << c << " / " << d;
      ASSERT_EQ(ToNative(w % d), n % d);
      // A quotient too big for 64 bits must lose the same high bits in both types.
      ASSERT_EQ(static_cast<int64_t>(w / d), static_cast<int64_t>(n / d));
    }
  }
}
#endif

TEST(WideIntTest, ProductsPastSixtyFourBits) {
  // The product is 15 * 2^80.
  const WideInt big = WideInt(int64_t{3} << 40) * (int64_t{5} << 40);
  EXPECT_EQ(static_cast<int64_t>(big / (int64_t{5} << 40)), int64_t{3} << 40);
  EXPECT_EQ(static_cast<int64_t>((-big) / (int64_t{3} << 40)), -(int64_t{5} << 40));
  EXPECT_EQ(static_cast<int64_t>(WideInt(-7) / 2), -3);  // truncates towards zero
  // The remainder takes the dividend's sign: -7 = -3 * 2 - 1.
  EXPECT_EQ(static_cast<int64_t>(WideInt(-7) % 2), -1);
}

}  // namespace
}  // namespace corvanel::render
