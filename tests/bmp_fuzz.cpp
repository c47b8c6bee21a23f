// libFuzzer target for the BMP reader: any bytes at all are either refused
// with a reason or give an image that encodes and reads back unchanged.
// Built and run by tests/run_fuzz.sh with clang's fuzzer, ASan and UBSan.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "render/bmp.h"

using corvanel::render::BmpReadResult;
using corvanel::render::EncodeBmp24;
using corvanel::render::ReadBmp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const BmpReadResult r = ReadBmp({data, size});
  if (!r.ok) {
    if (r.error.empty() || !r.image.Pixels().empty()) std::abort();
    return 0;
  }
  const auto& image = r.image;
  if (image.Width() < 1 || image.Height() < 1 ||
      image.Pixels().size() != static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()))
    std::abort();
  // A pixel carries colour only: the top byte stays clear.
  for (const auto p : image.Pixels())
    if (p >> 24 != 0) std::abort();
  const std::vector<uint8_t> again = EncodeBmp24(image);
  const BmpReadResult back = ReadBmp(again);
  if (!back.ok || back.image.GetSize() != image.GetSize() ||
      std::memcmp(back.image.Pixels().data(), image.Pixels().data(), image.Pixels().size_bytes()) != 0)
    std::abort();
  return 0;
}
