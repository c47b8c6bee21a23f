// The face at a device size: the plain picture stretched as the reference
// stretches it up to its own size, the larger one averaged above it; an
// average that keeps flat colour flat and the dial's rings on the pivots.

#include "render/face_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "assets/assets.h"
#include "render/bmp.h"
#include "render/canvas.h"
#include "render/frame.h"

namespace corvanel::render {
namespace {

#ifdef CORVANEL_SANITIZE
constexpr int32_t kSideStride = 7;
#else
constexpr int32_t kSideStride = 1;
#endif

Surface Decode(std::span<const uint8_t> bytes) {
  BmpReadResult r = ReadBmp(bytes);
  EXPECT_TRUE(r.ok) << r.error;
  return std::move(r.image);
}

Surface Scaled(const Surface& picture, Size size) {
  Surface face(size.width, size.height, kWhite);
  ScaleFace(picture, face);
  return face;
}

TEST(FaceScaleTest, UpToThePlainSideItIsTheReferenceStretch) {
  const Surface face = Decode(assets::FaceBmp());
  for (Size size : {Size{320, 320}, Size{200, 150}, Size{17, 240}, Size{1, 1}, Size{320, 97}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    Surface stretched(size.width, size.height, kWhite);
    Canvas(stretched).StretchBlt(0, 0, size.width, size.height, face, 0, 0, 320, 320);
    EXPECT_TRUE(std::equal(stretched.Pixels().begin(), stretched.Pixels().end(), Scaled(face, size).Pixels().begin()));
  }
  EXPECT_TRUE(std::ranges::equal(Scaled(face, {320, 320}).Pixels(), face.Pixels()));
}

TEST(FaceScaleTest, TheLargerPictureAtItsOwnSizeIsCopiedOneToOne) {
  const Surface face2x = Decode(assets::FaceBmp2x());
  EXPECT_TRUE(std::ranges::equal(Scaled(face2x, {640, 640}).Pixels(), face2x.Pixels()));
}

// Three pixels into two: each new pixel covers one and a half old ones, so
// the middle one counts half as much as the outer one on its side. Rows
// follow the same rule, and where the face is wider the pixels repeat.
TEST(FaceScaleTest, EachPixelIsTheMeanOfWhatItCovers) {
  Surface picture(3, 3, 0);
  const Pixel row[3] = {0x000000, 0x5A5A5A, 0xFFFFFF};  // 0, 90, 255
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x) picture.Row(y)[x] = y == 1 ? row[x] : row[0];
  Surface face(2, 3, kWhite);
  AverageFace(picture, face);
  // (2 * 0 + 90) / 3 = 30 and (90 + 2 * 255) / 3 = 200.
  EXPECT_EQ(face.At(0, 1), 0x1E1E1Eu);
  EXPECT_EQ(face.At(1, 1), 0xC8C8C8u);
  EXPECT_EQ(face.At(0, 0), 0u);
  // Two rows of three: row 1 counts a third in each, (2 * 0 + 200) / 3 = 66.67 rounds up.
  Surface square(2, 2, kWhite);
  AverageFace(picture, square);
  EXPECT_EQ(square.At(1, 0), 0x434343u);
  EXPECT_EQ(square.At(1, 1), 0x434343u);
  // Twice as wide, one to one down: every pixel twice.
  Surface wide(6, 3, kWhite);
  AverageFace(picture, wide);
  for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(wide.At(x, 1), row[x / 2]) << x;
}

// However the sides divide, the weights of each pixel add up to the same
// total: a picture of one colour gives that colour everywhere.
TEST(FaceScaleTest, AFlatPictureStaysFlat) {
  const Pixel colours[] = {0x4B50C3, 0xFFFFFF, 0x010203, 0xFEFDFC};
  const Size pictures[] = {{640, 640}, {320, 320}, {333, 97}};
  const Size sizes[] = {{321, 321}, {400, 400}, {479, 481}, {639, 640}, {641, 641}, {1280, 720},
                        {700, 200}, {5, 400},   {480, 13},  {1000, 999}, {322, 640}, {2000, 2000}};
  for (Pixel colour : colours) {
    for (Size from : pictures) {
      const Surface picture(from.width, from.height, colour);
      for (Size size : sizes) {
        const Surface face = Scaled(picture, size);
        const auto odd = std::ranges::find_if(face.Pixels(), [&](Pixel p) { return p != colour; });
        EXPECT_TRUE(odd == face.Pixels().end()) << std::hex << colour << std::dec << " from " << from.width << "x"
                                                << from.height << " at " << size.width << "x" << size.height;
      }
    }
  }
}

int Luma(Pixel p) {
  const Rgb c = ToRgb(p);
  return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

// A ring of the dial, found as in the face test by walking out from its
// centre past `start` (in the plain picture's pixels) to where the luma
// crosses the threshold.
struct Ring {
  const char* name;
  int32_t y;  // the centre's row in the plain picture: the hands put it at H * y div 320
  double start;
  int threshold;
  bool seekDark;
  bool sidewaysOnly;  // the 12 covers the upper dial's top
};

// How far from pixel (x, y) along (dx, dy) the luma crosses the ring's
// threshold, to a fraction of a pixel (linear between the two pixels
// either side), or -1 when it never does.
double Edge(const Surface& face, const Ring& ring, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  const double scale = (dx != 0 ? face.Width() : face.Height()) / 320.0;
  const auto first = static_cast<int32_t>(ring.start * scale);
  int before = Luma(face.At(x + dx * first, y + dy * first));
  for (int32_t k = first + 1;; ++k) {
    const int32_t px = x + dx * k, py = y + dy * k;
    if (px < 0 || py < 0 || px >= face.Width() || py >= face.Height()) return -1;
    const int now = Luma(face.At(px, py));
    if ((now < ring.threshold) == ring.seekDark) return k - 1 + double(before - ring.threshold) / (before - now);
    before = now;
  }
}

// The three centres the hands turn on, placed by their integer arithmetic
// (W div 2, H * y div 320), are within a device pixel of the centres of the
// rings drawn around them at every size from the plain picture's to twice
// it. Above that the repeated pixels add up to half a pixel and the
// truncated pivot lags the picture by up to side / 1280 more.
double Allowed(int32_t side) { return side <= 640 ? 1.0 : 1.0 + side / 1280.0; }

TEST(FaceScaleTest, TheRingsStayOnThePivotsAtEveryScale) {
  const Surface face = Decode(assets::FaceBmp());
  const Surface face2x = Decode(assets::FaceBmp2x());
  const Ring rings[] = {
      {"centre boss", 193, 0, 128, false, false},
      {"dial edge", 193, 94, 200, true, false},
      {"seconds dial marks", 249, 23, 170, true, false},
      {"upper dial marks", 136, 1, 128, true, true},
  };
  std::vector<Size> sizes;
  for (int32_t side = 320; side <= 1280; side += side > 640 ? 11 * kSideStride : kSideStride) sizes.push_back({side, side});
  for (Size odd : {Size{480, 400}, Size{400, 560}, Size{700, 640}, Size{641, 330}, Size{330, 641}}) sizes.push_back(odd);
  for (Size size : sizes) {
    Frame frame(face, face2x);
    frame.FormCreate(size);
    const Surface& shown = frame.Face();
    for (const Ring& ring : rings) {
      SCOPED_TRACE(testing::Message() << ring.name << " at " << size.width << "x" << size.height);
      const int32_t x = size.width / 2, y = size.height * ring.y / 320;
      const double right = Edge(shown, ring, x, y, 1, 0), left = Edge(shown, ring, x, y, -1, 0);
      ASSERT_TRUE(right > 0 && left > 0);
      EXPECT_LE(std::abs(right - left) / 2, Allowed(size.width)) << "right " << right << ", left " << left;
      if (ring.sidewaysOnly) continue;
      const double down = Edge(shown, ring, x, y, 0, 1), up = Edge(shown, ring, x, y, 0, -1);
      ASSERT_TRUE(down > 0 && up > 0);
      EXPECT_LE(std::abs(down - up) / 2, Allowed(size.height)) << "down " << down << ", up " << up;
    }
  }
}

}  // namespace
}  // namespace corvanel::render
