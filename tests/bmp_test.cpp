// The BMP reader: what EncodeBmp24 writes reads back; the layouts we accept
// read right; anything else is refused with a reason, never read past.

#include "render/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/assets.h"

namespace corvanel::render {
namespace {

// Reads from a heap block of exactly the input's length, so that under
// AddressSanitizer a read one byte past the end is caught (a vector may
// hold spare capacity there).
BmpReadResult ReadExact(std::span<const uint8_t> bytes) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  return ReadBmp({copy.get(), bytes.size()});
}

// The two headers field by field, in file order. The defaults describe a
// valid one-pixel, 24-bit, bottom-up bitmap whose single padded row follows
// the headers.
struct Header {
  char magic[2] = {'B', 'M'};
  std::optional<uint32_t> fileSize = std::nullopt;  // unset: the true length of the file
  uint32_t reserved = 0;
  uint32_t pixelOffset = 54;  // right after the 14 + 40 bytes of headers
  uint32_t infoSize = 40;     // the plain information header
  int32_t width = 1;
  int32_t height = 1;  // positive: bottom-up
  uint16_t planes = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;  // none (BI_RGB)
  uint32_t imageSize = 4;    // one row of 3 bytes, padded to 4
  int32_t xPixelsPerMetre = 0;
  int32_t yPixelsPerMetre = 0;
  uint32_t colours = 0;  // no colour table
  uint32_t importantColours = 0;
};

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The 54 header bytes, then `body` (the rest of a longer information
// header, a colour table, the pixels), all cut to `keep` bytes when given.
std::vector<uint8_t> Build(const Header& h, const std::vector<uint8_t>& body,
                           std::optional<size_t> keep = std::nullopt) {
  std::vector<uint8_t> out;
  out.push_back(static_cast<uint8_t>(h.magic[0]));
  out.push_back(static_cast<uint8_t>(h.magic[1]));
  Put(out, 0, 4);  // the file size, set below
  Put(out, h.reserved, 4);
  Put(out, h.pixelOffset, 4);
  Put(out, h.infoSize, 4);
  Put(out, static_cast<uint32_t>(h.width), 4);
  Put(out, static_cast<uint32_t>(h.height), 4);
  Put(out, h.planes, 2);
  Put(out, h.bits, 2);
  Put(out, h.compression, 4);
  Put(out, h.imageSize, 4);
  Put(out, static_cast<uint32_t>(h.xPixelsPerMetre), 4);
  Put(out, static_cast<uint32_t>(h.yPixelsPerMetre), 4);
  Put(out, h.colours, 4);
  Put(out, h.importantColours, 4);
  out.insert(out.end(), body.begin(), body.end());
  if (keep) out.resize(*keep);
  const uint32_t size = h.fileSize.value_or(static_cast<uint32_t>(out.size()));
  for (size_t i = 0; i < 4 && 2 + i < out.size(); ++i) out[2 + i] = static_cast<uint8_t>(size >> (8 * i));
  return out;
}

// One pixel, blue 0x11, green 0x22, red 0x33, and the row's pad byte.
const std::vector<uint8_t> kOnePixel = {0x11, 0x22, 0x33, 0x00};

std::vector<uint8_t> Zeros(size_t n) { return std::vector<uint8_t>(n, 0); }
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Surface Pattern(int32_t width, int32_t height) {
  Surface s(width, height, kBlack);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      s.Row(y)[x] = (static_cast<Pixel>(x * 37 + y * 101) * 0x010305u + 0x123456u) & 0xFFFFFFu;
  return s;
}

bool SamePixels(const Surface& a, const Surface& b) {
  return a.GetSize() == b.GetSize() &&
         std::equal(a.Pixels().begin(), a.Pixels().end(), b.Pixels().begin(), b.Pixels().end());
}

TEST(BmpTest, EncodedBitmapsReadBack) {
  // Widths 1..5 give every amount of row padding, 3, 2, 1 and 0 bytes.
  for (int32_t width = 1; width <= 5; ++width) {
    for (int32_t height = 1; height <= 3; ++height) {
      const Surface image = Pattern(width, height);
      const std::vector<uint8_t> bytes = EncodeBmp24(image);
      const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
      EXPECT_EQ(bytes.size(), 54 + stride * static_cast<size_t>(height)) << width << "x" << height;
      const BmpReadResult r = ReadExact(bytes);
      ASSERT_TRUE(r.ok) << width << "x" << height << ": " << r.error;
      EXPECT_TRUE(SamePixels(r.image, image)) << width << "x" << height;
    }
  }
}

TEST(BmpTest, TheShippedFaceReadsAndEncodesBackToTheSameFile) {
  for (std::span<const uint8_t> file : {assets::FaceBmp(), assets::FaceBmp2x()}) {
    const BmpReadResult r = ReadExact(file);
    ASSERT_TRUE(r.ok) << r.error;
    const std::vector<uint8_t> again = EncodeBmp24(r.image);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), file.begin(), file.end()));
  }
}

// Every layout we accept, each two pixels wide so a swapped column shows
// and two rows high so a flipped bitmap does.
TEST(BmpTest, AcceptedLayoutsReadTheRightPixels) {
  // Pixels as stored, blue, green, red (, fourth byte).
  const std::vector<uint8_t> row24a = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0};  // padded to 8
  const std::vector<uint8_t> row24b = {0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0, 0};
  const std::vector<uint8_t> row32a = {0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0x80};
  const std::vector<uint8_t> row32b = {0x07, 0x08, 0x09, 0x00, 0x0A, 0x0B, 0x0C, 0x7F};
  const Pixel a0 = 0x030201, a1 = 0x060504, b0 = 0x090807, b1 = 0x0C0B0A;
  struct Case {
    const char* name;
    Header header;
    std::vector<uint8_t> body;
    Pixel top[2], bottom[2];
  };
  const Case cases[] = {
      {"24-bit bottom-up", {.width = 2, .height = 2, .imageSize = 16}, Concat(row24a, row24b), {b0, b1}, {a0, a1}},
      {"24-bit top-down", {.width = 2, .height = -2, .imageSize = 16}, Concat(row24a, row24b), {a0, a1}, {b0, b1}},
      // The fourth byte of each pixel is not a colour and is dropped.
      {"32-bit bottom-up", {.width = 2, .height = 2, .bits = 32, .imageSize = 16}, Concat(row32a, row32b),
       {b0, b1}, {a0, a1}},
      {"32-bit top-down", {.width = 2, .height = -2, .bits = 32, .imageSize = 16}, Concat(row32a, row32b),
       {a0, a1}, {b0, b1}},
      // An image size of zero is allowed for uncompressed bitmaps.
      {"image size zero", {.width = 2, .height = 2, .imageSize = 0}, Concat(row24a, row24b), {b0, b1}, {a0, a1}},
      // The pixels start where the offset says, after a gap, and bytes
      // after the last row are ignored.
      {"gap and trailing bytes", {.pixelOffset = 58, .width = 2, .height = 2, .imageSize = 16},
       Concat(Concat({0xEE, 0xEE, 0xEE, 0xEE}, Concat(row24a, row24b)), {0xEE, 0xEE}), {b0, b1}, {a0, a1}},
      // The 124-byte header: 84 more header bytes before the pixels.
      {"124-byte header", {.pixelOffset = 138, .infoSize = 124, .width = 2, .height = 2, .imageSize = 16},
       Concat(Zeros(84), Concat(row24a, row24b)), {b0, b1}, {a0, a1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BmpReadResult r = ReadExact(Build(c.header, c.body));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.image.GetSize(), (Size{2, 2}));
    EXPECT_EQ(r.image.At(0, 0), c.top[0]);
    EXPECT_EQ(r.image.At(1, 0), c.top[1]);
    EXPECT_EQ(r.image.At(0, 1), c.bottom[0]);
    EXPECT_EQ(r.image.At(1, 1), c.bottom[1]);
  }
}

TEST(BmpTest, MalformedBitmapsAreRefusedWithAReason) {
  struct Case {
    const char* name;
    Header header;
    std::vector<uint8_t> body;
    std::optional<size_t> keep;  // cut the file to this many bytes
    const char* reason;          // a piece of the reason given
  };
  const std::optional<size_t> whole;
  const Case cases[] = {
      {"magic BA", {.magic = {'B', 'A'}}, kOnePixel, whole, "signature"},
      {"magic swapped", {.magic = {'M', 'B'}}, kOnePixel, whole, "signature"},
      {"empty file", {}, kOnePixel, 0, "truncated"},
      {"file header only", {}, kOnePixel, 14, "truncated"},
      {"information header one byte short", {}, kOnePixel, 53, "truncated"},
      {"pixels one byte short", {}, kOnePixel, 57, "past the end"},
      {"no pixels, image size zero", {.imageSize = 0}, {}, whole, "past the end"},
      {"file size one more", {.fileSize = 59}, kOnePixel, whole, "file size"},
      {"file size one less", {.fileSize = 57}, kOnePixel, whole, "file size"},
      {"file size zero", {.fileSize = 0}, kOnePixel, whole, "file size"},
      {"OS/2 core header", {.infoSize = 12}, kOnePixel, whole, "information header size"},
      {"information header size zero", {.infoSize = 0}, kOnePixel, whole, "information header size"},
      {"information header size 56", {.infoSize = 56}, kOnePixel, whole, "information header size"},
      // A 124-byte header that the 58-byte file cannot hold.
      {"124-byte header cut off", {.infoSize = 124}, kOnePixel, whole, "truncated information header"},
      {"width zero", {.width = 0}, kOnePixel, whole, "width"},
      {"width negative", {.width = -1}, kOnePixel, whole, "width"},
      {"width past the limit", {.width = 16385}, kOnePixel, whole, "width"},
      {"width INT32_MIN", {.width = INT32_MIN}, kOnePixel, whole, "width"},
      {"width INT32_MAX", {.width = INT32_MAX}, kOnePixel, whole, "width"},
      {"height zero", {.height = 0}, kOnePixel, whole, "height"},
      {"height past the limit", {.height = 16385}, kOnePixel, whole, "height"},
      {"top-down height past the limit", {.height = -16385}, kOnePixel, whole, "height"},
      // Its negation does not fit in 32 bits.
      {"height INT32_MIN", {.height = INT32_MIN}, kOnePixel, whole, "height"},
      {"height INT32_MAX", {.height = INT32_MAX}, kOnePixel, whole, "height"},
      {"planes zero", {.planes = 0}, kOnePixel, whole, "planes"},
      {"planes two", {.planes = 2}, kOnePixel, whole, "planes"},
      {"depth 1", {.bits = 1}, kOnePixel, whole, "depth"},
      {"depth 8", {.bits = 8}, kOnePixel, whole, "depth"},
      {"depth 16", {.bits = 16}, kOnePixel, whole, "depth"},
      {"depth 0", {.bits = 0}, kOnePixel, whole, "depth"},
      {"depth 48", {.bits = 48}, kOnePixel, whole, "depth"},
      {"RLE8", {.compression = 1}, kOnePixel, whole, "compression"},
      {"RLE4", {.compression = 2}, kOnePixel, whole, "compression"},
      // Three colour masks follow the header, then the pixel.
      {"32-bit BITFIELDS",
       {.pixelOffset = 66, .bits = 32, .compression = 3},
       Concat({0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0}, kOnePixel), whole, "compression"},
      // One colour table entry between the header and the pixel.
      {"colour table", {.pixelOffset = 58, .colours = 1}, Concat({1, 2, 3, 0}, kOnePixel), whole, "colour table"},
      {"colour table of 256", {.colours = 256}, kOnePixel, whole, "colour table"},
      {"pixel offset zero", {.pixelOffset = 0}, kOnePixel, whole, "inside the headers"},
      {"pixel offset inside the file header", {.pixelOffset = 10}, kOnePixel, whole, "inside the headers"},
      {"pixel offset one byte early", {.pixelOffset = 53}, kOnePixel, whole, "inside the headers"},
      // Right after 54 bytes, but the 124-byte header runs to 138.
      {"pixel offset inside a 124-byte header", {.pixelOffset = 54, .infoSize = 124},
       Concat(Zeros(84), kOnePixel), whole, "inside the headers"},
      {"pixel offset one byte late", {.pixelOffset = 55}, kOnePixel, whole, "past the end"},
      {"pixel offset at the end", {.pixelOffset = 58}, kOnePixel, whole, "past the end"},
      {"pixel offset past the end", {.pixelOffset = 59}, kOnePixel, whole, "past the end"},
      {"pixel offset 0xFFFFFFFF", {.pixelOffset = 0xFFFFFFFF}, kOnePixel, whole, "past the end"},
      {"image size short", {.imageSize = 3}, kOnePixel, whole, "image size"},
      {"image size long", {.imageSize = 8}, kOnePixel, whole, "image size"},
      {"image size 0xFFFFFFFF", {.imageSize = 0xFFFFFFFF}, kOnePixel, whole, "image size"},
      // Rows of 0x55555556 24-bit pixels: 32-bit arithmetic makes the row
      // 16 bytes, small enough to look readable.
      {"row size wraps to 16 bytes", {.width = 0x55555556, .imageSize = 16}, Zeros(16), whole, "width"},
      // 0x40000000 32-bit pixels: the row wraps to 0 bytes.
      {"row size wraps to zero", {.width = 0x40000000, .bits = 32, .imageSize = 0}, kOnePixel, whole, "width"},
      // 4-byte rows, 0x40000000 of them: the image wraps to 0 bytes.
      {"image size wraps to zero", {.height = 0x40000000, .imageSize = 0}, kOnePixel, whole, "height"},
      // The largest bitmap allowed, 1 GiB of pixels, in a 58-byte file.
      {"largest bitmap, no pixels", {.width = 16384, .height = -16384, .bits = 32, .imageSize = 0}, kOnePixel,
       whole, "past the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BmpReadResult r = ReadExact(Build(c.header, c.body, c.keep));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << "reason: " << r.error;
    EXPECT_TRUE(r.image.Pixels().empty());
  }
}

// Cut anywhere, with the file size field telling the truth about the cut,
// a bitmap is refused and nothing past the cut is read.
TEST(BmpTest, EveryTruncationIsRefused) {
  const std::vector<uint8_t> whole = EncodeBmp24(Pattern(3, 2));
  ASSERT_TRUE(ReadExact(whole).ok);
  for (size_t n = 0; n < whole.size(); ++n) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    for (size_t i = 0; i < 4 && 2 + i < n; ++i) cut[2 + i] = static_cast<uint8_t>(n >> (8 * i));
    const BmpReadResult r = ReadExact(cut);
    EXPECT_FALSE(r.ok) << n << " bytes";
    EXPECT_FALSE(r.error.empty()) << n << " bytes";
  }
}

}  // namespace
}  // namespace corvanel::render
