// corvanel-face-dump: a fingerprint of the face the clock shows at a few
// device sizes, so the Linux and Windows builds can be compared byte for
// byte. Prints the larger picture's size and FNV-1a hash, then one line per
// size. On Linux the larger picture is the built-in bitmap; on Windows it is
// the PNG in Corvanel.exe's resources, decoded as the program decodes it,
// and --decoded FILE also writes it as a bitmap for a look or a cmp.
//   corvanel-face-dump                                  (Linux)
//   corvanel-face-dump.exe Corvanel.exe [--decoded FILE.bmp]  (Windows)

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "render/bmp.h"
#include "render/frame.h"

#ifdef _WIN32
#include <windows.h>
#include <objbase.h>

#include "app/win32/png_face.h"
#endif

namespace {

using corvanel::render::Size;
using corvanel::render::Surface;

uint64_t Fnv1a(const Surface& s) {
  uint64_t value = 14695981039346656037ull;
  for (uint32_t p : s.Pixels()) {
    for (int i = 0; i < 4; ++i) {
      value ^= p & 0xFFu;
      value *= 1099511628211ull;
      p >>= 8;
    }
  }
  return value;
}

// The window at 100 to 200 % and beyond, a shrunk one, and odd shapes that
// average in one direction and repeat in the other.
constexpr Size kSizes[] = {{320, 320}, {400, 400}, {480, 480}, {560, 560}, {640, 640}, {200, 150},
                           {333, 250}, {479, 401}, {700, 500}, {800, 800}, {1280, 1024}};

int Fail(const std::string& what) {
  std::fprintf(stderr, "corvanel-face-dump: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  corvanel::render::BmpReadResult plain = corvanel::render::ReadBmp(corvanel::assets::FaceBmp());
  if (!plain.ok) return Fail("built-in face: " + plain.error);
  Surface large;
#ifdef _WIN32
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--decoded"))
    return Fail("usage: corvanel-face-dump.exe Corvanel.exe [--decoded FILE.bmp]");
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const HMODULE program = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!program) return Fail(std::string(argv[1]) + ": cannot load its resources");
  corvanel::app::win32::PngReadResult decoded = corvanel::app::win32::DecodePng(
      corvanel::app::win32::ResourceBytes(program, corvanel::app::win32::kLargeFaceResource));
  if (!decoded.ok) return Fail(std::string(argv[1]) + ": larger face: " + decoded.error);
  large = std::move(decoded.image);
  if (argc == 4) {
    const std::vector<uint8_t> bytes = corvanel::render::EncodeBmp24(large);
    FILE* out = std::fopen(argv[3], "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0)
      return Fail(std::string(argv[3]) + ": cannot write");
  }
#else
  (void)argv;
  if (argc != 1) return Fail("usage: corvanel-face-dump");
  corvanel::render::BmpReadResult built = corvanel::render::ReadBmp(corvanel::assets::FaceBmp2x());
  if (!built.ok) return Fail("built-in face at twice the size: " + built.error);
  large = std::move(built.image);
#endif
  std::printf("larger %dx%d %016llx\n", large.Width(), large.Height(), static_cast<unsigned long long>(Fnv1a(large)));
  for (Size size : kSizes) {
    corvanel::render::Frame frame(plain.image, large);
    frame.FormCreate(size);
    std::printf("%dx%d %016llx\n", size.width, size.height, static_cast<unsigned long long>(Fnv1a(frame.Face())));
  }
  return 0;
}
