/*
 * Converts between the bytes of a bitmap file and a Surface. The reader checks the headers field
 * by field before it makes the image or touches a pixel, and the first failed check returns its
 * reason through Fail. The writer appends to one growing byte vector, so its calls must follow the
 * file's field order. Both directions take the row size from BmpRowBytes and so agree on the
 * padding.
 */
#include "render/bmp.h"

#include <cstring>

namespace corvanel::render {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// Large enough for any face we ship (and its 2x form), small enough that
// width * height * 4 never overflows.
constexpr int64_t kMaxSide = 16384;

// Built from single bytes, so neither the host's byte order nor the alignment of `p` matters. The
// caller must already have checked that the bytes exist.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
int32_t S32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// `ok` keeps its default of false and the image stays default-constructed.
BmpReadResult Fail(std::string reason) {
  BmpReadResult r;
  r.error = std::move(reason);
  return r;
}

}  // namespace

// Low byte first, and bits above the sixteenth are dropped: 0x1234 becomes 34 12.
void PutLe16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  PutLe16(out, value & 0xFFFF);
  PutLe16(out, value >> 16);
}

// Rounds the row's bits up to whole 32-bit words. At 24 bits a width of 5 gives 120 bits, (120 +
// 31) / 32 = 4 words, so 16 bytes: 15 of pixels and one of padding. The width must not be
// negative.
uint64_t BmpRowBytes(int64_t width, uint32_t bitsPerPixel) {
  return ((static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

void PutBmpInfoHeader(std::vector<uint8_t>& out, int32_t width, int32_t height, uint16_t bitsPerPixel,
                      uint32_t imageBytes, uint32_t paletteColours) {
  PutLe32(out, kInfoHeaderSize);
  PutLe32(out, static_cast<uint32_t>(width));
  PutLe32(out, static_cast<uint32_t>(height));
  PutLe16(out, 1);  // planes
  PutLe16(out, bitsPerPixel);
  PutLe32(out, 0);  // uncompressed
  PutLe32(out, imageBytes);
  PutLe32(out, 0);  // horizontal and vertical resolution: unspecified
  PutLe32(out, 0);
  PutLe32(out, paletteColours);  // colours used
  PutLe32(out, 0);               // all of them important
}

BmpReadResult ReadBmp(std::span<const uint8_t> bytes) {
  // Guarantees 54 bytes, which covers every fixed-offset header read below, whichever header size
  // the file declares.
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize)
    return Fail("truncated header: " + std::to_string(bytes.size()) + " bytes");
  const uint8_t* p = bytes.data();
  if (p[0] != 'B' || p[1] != 'M') return Fail("not a bitmap: no \"BM\" signature");
  const uint32_t fileSize = U32(p + 2);
  if (fileSize != bytes.size())
    return Fail("file size field " + std::to_string(fileSize) + ", file has " + std::to_string(bytes.size()));
  const uint32_t dataOffset = U32(p + 10);
  const uint8_t* info = p + kFileHeaderSize;
  const uint32_t infoSize = U32(info);
  // The plain information header and its two later extensions.
  if (infoSize != 40 && infoSize != 108 && infoSize != 124)
    return Fail("information header size " + std::to_string(infoSize) + ", expected 40, 108 or 124");
  if (uint64_t{kFileHeaderSize} + infoSize > bytes.size()) return Fail("truncated information header");
  const int64_t width = S32(info + 4);
  const int64_t rawHeight = S32(info + 8);
  const uint16_t planes = U16(info + 12);
  const uint16_t bits = U16(info + 14);
  const uint32_t compression = U32(info + 16);
  const uint32_t imageSize = U32(info + 20);
  const uint32_t paletteColours = U32(info + 32);

  if (width < 1 || width > kMaxSide)
    return Fail("width " + std::to_string(width) + ", expected 1.." + std::to_string(kMaxSide));
  // A negative height marks a top-down bitmap.
  const bool topDown = rawHeight < 0;
  // Held in 64 bits, so even the lowest 32-bit height can be negated; the range check then refuses
  // it.
  const int64_t height = topDown ? -rawHeight : rawHeight;
  if (height < 1 || height > kMaxSide)
    return Fail("height " + std::to_string(rawHeight) + ", expected 1.." + std::to_string(kMaxSide));
  if (planes != 1) return Fail("planes " + std::to_string(planes) + ", expected 1");
  if (bits != 24 && bits != 32) return Fail("depth " + std::to_string(bits) + " bits, expected 24 or 32");
  if (compression != 0) return Fail("compression " + std::to_string(compression) + ", expected none");
  if (paletteColours != 0)
    return Fail("colour table of " + std::to_string(paletteColours) + " entries, expected none");

  const uint64_t stride = BmpRowBytes(width, bits);
  const uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
  // Zero is accepted as a size left unstated.
  if (imageSize != 0 && imageSize != pixelBytes)
    return Fail("image size field " + std::to_string(imageSize) + ", expected " + std::to_string(pixelBytes));
  // A gap between the headers and the pixels is allowed, an overlap is not.
  if (dataOffset < kFileHeaderSize + infoSize)
    return Fail("pixel data offset " + std::to_string(dataOffset) + " inside the headers");
  // The offset is tested first so that the subtraction cannot wrap. Bytes left over after the
  // pixels are accepted.
  if (dataOffset > bytes.size() || bytes.size() - dataOffset < pixelBytes)
    return Fail("pixel data past the end: offset " + std::to_string(dataOffset) + " + " +
                std::to_string(pixelBytes) + " bytes, file has " + std::to_string(bytes.size()));

  BmpReadResult result;
  result.image = Surface(static_cast<int32_t>(width), static_cast<int32_t>(height), kBlack);
  const uint32_t bytesPerPixel = bits / 8;
  for (int64_t y = 0; y < height; ++y) {
    // Surface rows run from the top, so in a bottom-up file of height 3, y = 0 reads stored row 2.
    const int64_t storedRow = topDown ? y : height - 1 - y;
    const uint8_t* src = p + dataOffset + static_cast<uint64_t>(storedRow) * stride;
    Pixel* dst = result.image.Row(static_cast<int32_t>(y));
    // Stored order is blue, green, red: bytes 10 20 30 (hex) become 0x302010. The fourth byte of a
    // 32-bit pixel is skipped.
    for (int64_t x = 0; x < width; ++x, src += bytesPerPixel)
      dst[x] = (Pixel{src[2]} << 16) | (Pixel{src[1]} << 8) | Pixel{src[0]};
  }
  result.ok = true;
  return result;
}

std::vector<uint8_t> EncodeBmp24(const Surface& image) {
  const uint32_t width = static_cast<uint32_t>(image.Width());
  const uint32_t height = static_cast<uint32_t>(image.Height());
  const uint32_t stride = static_cast<uint32_t>(BmpRowBytes(width, 24));
  // At the reader's largest side, 49152 * 16384 is about 805 million, which fits in 32 bits.
  const uint32_t pixelBytes = stride * height;
  std::vector<uint8_t> out;
  out.reserve(kFileHeaderSize + kInfoHeaderSize + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  PutLe32(out, kFileHeaderSize + kInfoHeaderSize + pixelBytes);
  PutLe32(out, 0);  // reserved
  PutLe32(out, kFileHeaderSize + kInfoHeaderSize);
  PutBmpInfoHeader(out, image.Width(), image.Height(), 24, pixelBytes, 0);  // bottom-up, no colour table
  // The test comes before the decrement, so the unsigned counter runs from height - 1 down to 0
  // and ends there; a height of 0 writes no rows.
  for (uint32_t row = height; row-- > 0;) {
    const Pixel* src = image.Row(static_cast<int32_t>(row));
    for (uint32_t x = 0; x < width; ++x) {
      out.push_back(static_cast<uint8_t>(src[x]));
      out.push_back(static_cast<uint8_t>(src[x] >> 8));
      out.push_back(static_cast<uint8_t>(src[x] >> 16));
    }
    for (uint32_t pad = width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace corvanel::render
