// The committed face picture: the exact file layout the program carries, a
// clean background, and artwork centred on the pixels the hands pivot on.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 320;
constexpr size_t kPixelsAt = 54;
constexpr size_t kStride = kSide * 3;

const std::vector<uint8_t>& Face() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(CORVANEL_FACE_BMP, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

struct Bgr {
  uint8_t b, g, r;
  friend bool operator==(Bgr, Bgr) = default;
};

// Rows are stored bottom-up.
Bgr At(int x, int y) {
  const uint8_t* p = Face().data() + kPixelsAt + static_cast<size_t>(kSide - 1 - y) * kStride +
                     static_cast<size_t>(x) * 3;
  return {p[0], p[1], p[2]};
}

int Luma(int x, int y) {
  const Bgr c = At(x, y);
  return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

TEST(FaceTest, HeaderIsExactlyTheOneWeShip) {
  ASSERT_EQ(Face().size(), 307254u) << CORVANEL_FACE_BMP;
  const std::array<uint8_t, 54> want = {
      'B', 'M',                // type
      0x36, 0xB0, 0x04, 0x00,  // file size 307254
      0, 0, 0, 0,              // reserved
      54, 0, 0, 0,             // pixels right after the two headers
      40, 0, 0, 0,             // information header size
      0x40, 0x01, 0, 0,        // width 320
      0x40, 0x01, 0, 0,        // height 320, positive: bottom-up
      1, 0,                    // planes
      24, 0,                   // bits per pixel
      0, 0, 0, 0,              // uncompressed
      0x00, 0xB0, 0x04, 0x00,  // image size 307200
      0, 0, 0, 0, 0, 0, 0, 0,  // resolution unspecified
      0, 0, 0, 0, 0, 0, 0, 0,  // no colour table
  };
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(Face()[i], want[i]) << "header byte " << i;
}

TEST(FaceTest, BorderIsThePlainBackground) {
  ASSERT_EQ(Face().size(), 307254u);
  const Bgr blue{195, 80, 75};
  for (int i = 0; i < kSide; ++i) {
    EXPECT_EQ(At(i, 0), blue) << i << ",0";
    EXPECT_EQ(At(i, kSide - 1), blue) << i << "," << kSide - 1;
    EXPECT_EQ(At(0, i), blue) << "0," << i;
    EXPECT_EQ(At(kSide - 1, i), blue) << kSide - 1 << "," << i;
  }
}

// Walks out from a centre pixel until the luma crosses a threshold, in the
// four axis directions and the four diagonals. A ring centred on the pixel
// is met at the same step on every axis and at the same step on every
// diagonal; a ring off by a pixel is not.
struct Ring {
  const char* name;
  int cx, cy;
  int start;      // first distance looked at, past anything drawn inside the ring
  int threshold;  // luma
  bool seekDark;  // stop at the first pixel darker than the threshold, else lighter
  bool skipTop;   // the 12 covers the upper dial's top, so only look sideways and down
};

TEST(FaceTest, RingsAreCentredOnTheHandPivots) {
  ASSERT_EQ(Face().size(), 307254u);
  const Ring rings[] = {
      {"centre boss", 160, 193, 0, 128, false, false},
      {"dial edge", 160, 193, 94, 200, true, false},
      {"seconds dial marks", 160, 249, 3, 128, true, false},
      {"upper dial marks", 160, 136, 1, 128, true, true},
  };
  struct Dir {
    int dx, dy;
  };
  const Dir axes[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  const Dir diagonals[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (const Ring& ring : rings) {
    // A diagonal step is 1.41 pixels long; 7/10 of the start is just short of it.
    auto step = [&](Dir d) {
      const int first = d.dx != 0 && d.dy != 0 ? ring.start * 7 / 10 : ring.start;
      for (int k = first; k < kSide; ++k) {
        const int x = ring.cx + d.dx * k, y = ring.cy + d.dy * k;
        if (x < 0 || y < 0 || x >= kSide || y >= kSide) break;
        if ((Luma(x, y) < ring.threshold) == ring.seekDark) return k;
      }
      return -1;
    };
    for (const auto& group : {std::span<const Dir>(axes), std::span<const Dir>(diagonals)}) {
      std::vector<int> steps;
      for (const Dir d : group)
        if (!(ring.skipTop && d.dy < 0)) steps.push_back(step(d));
      ASSERT_GT(steps.front(), ring.start * 7 / 10) << ring.name << ": no edge past the start";
      for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], steps.front()) << ring.name << ": direction " << i << " of " << steps.size();
    }
  }
}

}  // namespace
