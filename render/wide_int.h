/*
 * Supplies Wide, which is the compiler's own __int128 where that exists and WideInt elsewhere.
 * WideInt holds two's complement in two unsigned 64-bit words, so sums, negation and products work
 * on the raw bits without looking at signs. Division takes the signs off, divides the magnitudes
 * bit by bit and puts the sign back, and the remainder is derived from that quotient.
 */
#pragma once

#include <cstdint>

namespace corvanel::render {

// A signed 128-bit integer for the products of distances that overflow 64
// bits, on 32-bit targets, which lack __int128: it wraps as __int128 does and
// divides truncating towards zero, with only the operations the rasterizer needs.
class WideInt {
 public:
  constexpr WideInt() = default;
  // The sign fills the whole high word: -1 becomes all ones in both words.
  constexpr WideInt(int64_t v)  // NOLINT: converts like a built-in integer
      : high_(v < 0 ? ~uint64_t{0} : 0), low_(static_cast<uint64_t>(v)) {}

  explicit constexpr operator int64_t() const { return static_cast<int64_t>(low_); }

  friend constexpr WideInt operator+(WideInt a, WideInt b) {
    const uint64_t low = a.low_ + b.low_;
    // An unsigned sum smaller than one of its terms has wrapped, which is the carry into the high
    // word.
    return WideInt(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr WideInt operator-(WideInt a) { return WideInt(~a.high_, ~a.low_) + WideInt(1); }
  friend constexpr WideInt operator-(WideInt a, WideInt b) { return a + -b; }
  friend constexpr WideInt operator*(WideInt a, WideInt b) {
    WideInt r = MultiplyWords(a.low_, b.low_);
    // Cross products start at bit 64, so they touch only the high word; high times high would
    // start at bit 128 and drops out.
    r.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return r;
  }
  friend constexpr WideInt operator/(WideInt a, WideInt b) {
    const WideInt q = DivideMagnitudes(a.Magnitude(), b.Magnitude());
    return a.Negative() != b.Negative() ? -q : q;
  }
  // Takes the dividend's sign: -7 / 2 is -3, so -7 % 2 is -7 + 6 = -1.
  friend constexpr WideInt operator%(WideInt a, WideInt b) { return a - (a / b) * b; }

  friend constexpr bool operator==(WideInt a, WideInt b) { return a.high_ == b.high_ && a.low_ == b.low_; }
  friend constexpr bool operator<(WideInt a, WideInt b) {
    // Only the high words carry a sign; -1 and -2 share theirs, and the unsigned low words order
    // them.
    const int64_t ha = static_cast<int64_t>(a.high_);
    const int64_t hb = static_cast<int64_t>(b.high_);
    return ha != hb ? ha < hb : a.low_ < b.low_;
  }
  friend constexpr bool operator>(WideInt a, WideInt b) { return b < a; }
  friend constexpr bool operator<=(WideInt a, WideInt b) { return !(b < a); }
  friend constexpr bool operator>=(WideInt a, WideInt b) { return !(a < b); }

  constexpr uint64_t High() const { return high_; }
  constexpr uint64_t Low() const { return low_; }

 private:
  constexpr WideInt(uint64_t high, uint64_t low) : high_(high), low_(low) {}

  constexpr bool Negative() const { return (high_ >> 63) != 0; }
  constexpr WideInt Magnitude() const { return Negative() ? -*this : *this; }

  // The full 128-bit product of two words, from 32-bit halves.
  static constexpr WideInt MultiplyWords(uint64_t a, uint64_t b) {
    const uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32;
    const uint64_t bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
    const uint64_t lowLow = aLow * bLow;
    const uint64_t lowHigh = aLow * bHigh;
    const uint64_t highLow = aHigh * bLow;
    // Three terms below 2^32 cannot overflow 64 bits; what exceeds 32 bits is carried into the
    // high word.
    const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFF) + (highLow & 0xFFFFFFFF);
    return WideInt(aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
                   (middle << 32) | (lowLow & 0xFFFFFFFF));
  }

  // Unsigned long division, a bit at a time: slow, but only far
  // coordinates ever come here.
  static constexpr WideInt DivideMagnitudes(WideInt top, WideInt below) {
    // A zero divisor gives 0, which makes % return the dividend.
    if (below.high_ == 0 && below.low_ == 0) return WideInt();
    WideInt quotient;
    WideInt rest;
    for (int bit = 127; bit >= 0; --bit) {
      // The rest stays below the divisor, at most 2^127, so this shift loses no bit.
      rest = WideInt((rest.high_ << 1) | (rest.low_ >> 63), rest.low_ << 1);
      const uint64_t topBit = bit >= 64 ? (top.high_ >> (bit - 64)) & 1 : (top.low_ >> bit) & 1;
      rest.low_ |= topBit;
      if (!UnsignedLess(rest, below)) {
        rest = rest - below;
        if (bit >= 64) {
          quotient.high_ |= uint64_t{1} << (bit - 64);
        } else {
          quotient.low_ |= uint64_t{1} << bit;
        }
      }
    }
    return quotient;
  }
  // Separate from operator<, which would read the magnitude 2^127 of the lowest value as negative.
  static constexpr bool UnsignedLess(WideInt a, WideInt b) {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }

  uint64_t high_ = 0;
  uint64_t low_ = 0;
};

#if defined(__SIZEOF_INT128__)
__extension__ typedef __int128 Wide;
#else
using Wide = WideInt;
#endif

}  // namespace corvanel::render
