// corvanel-frame: writes the frame the clock shows at a given time on a
// client area of a given size in device pixels, as a 24-bit bitmap file.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "assets/assets.h"
#include "render/bmp.h"
#include "render/frame.h"

namespace {

using corvanel::render::Size;
using corvanel::render::Surface;
using corvanel::render::WallTime;

constexpr const char* kTool = "corvanel-frame";
constexpr int32_t kMaxSide = 16384;

int Usage(const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n", kTool, problem.c_str());
  std::fprintf(stderr, "usage: %s --time HH:MM:SS --size WxH --out FILE.bmp [--face FACE.bmp]\n", kTool);
  return 2;
}

int Fail(const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n", kTool, problem.c_str());
  return 1;
}

// A run of decimal digits, nothing else, no larger than `max`: signs,
// spaces and values that would wrap a 32-bit integer are all refused.
std::optional<int32_t> ParseNumber(std::string_view text, int32_t max) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<WallTime> ParseTime(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  const auto h = ParseNumber(text.substr(0, 2), 23);
  const auto m = ParseNumber(text.substr(3, 2), 59);
  const auto s = ParseNumber(text.substr(6, 2), 59);
  if (!h || !m || !s) return std::nullopt;
  return WallTime{static_cast<uint16_t>(*h), static_cast<uint16_t>(*m), static_cast<uint16_t>(*s)};
}

std::optional<Size> ParseSize(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = ParseNumber(text.substr(0, x), kMaxSide);
  const auto h = ParseNumber(text.substr(x + 1), kMaxSide);
  if (!w || !h || *w < 1 || *h < 1) return std::nullopt;
  return Size{*w, *h};
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "not a regular file";
    close(fd);
    return false;
  }
  bytes.clear();
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  close(fd);
  return true;
}

// Writes beside the target and renames, so a failure leaves no partial file.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  // Only a new file or a plain one is replaced: never a device, a pipe or a directory.
  struct stat existing {};
  if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    error = "exists and is not a regular file";
    return false;
  }
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::strerror(errno);
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // mkstemp makes the file private; give it the mode a plain create would.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0 || close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

struct Arguments {
  WallTime time{};
  Size size{};
  std::string out;
  std::string facePath;
};

// Reads the command line into `args`; returns the exit code where the run
// ends here (help, or wrong usage), nothing where it goes on.
std::optional<int> ParseArguments(int argc, char** argv, Arguments& args) {
  bool haveTime = false, haveSize = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("usage: %s --time HH:MM:SS --size WxH --out FILE.bmp [--face FACE.bmp]\n", kTool);
      return 0;
    }
    if (i + 1 >= argc) return Usage("missing value for " + std::string(arg));
    const std::string_view value = argv[++i];
    if (arg == "--time") {
      const std::optional<WallTime> time = ParseTime(value);
      if (!time) return Usage("--time " + std::string(value) + ": expected HH:MM:SS, 00:00:00..23:59:59");
      args.time = *time;
      haveTime = true;
    } else if (arg == "--size") {
      const std::optional<Size> size = ParseSize(value);
      if (!size)
        return Usage("--size " + std::string(value) + ": expected WxH, each side 1.." + std::to_string(kMaxSide));
      args.size = *size;
      haveSize = true;
    } else if (arg == "--out") {
      args.out = value;
      if (args.out.empty()) return Usage("--out: empty path");
    } else if (arg == "--face") {
      args.facePath = value;
      if (args.facePath.empty()) return Usage("--face: empty path");
    } else {
      return Usage("unknown argument " + std::string(arg));
    }
  }
  if (!haveTime) return Usage("missing --time");
  if (!haveSize) return Usage("missing --size");
  if (args.out.empty()) return Usage("missing --out");
  return std::nullopt;
}

// The clock's own pictures, the plain face and the one twice as large, or
// the one picture at `facePath` for both, which then serves at every size.
bool ReadFaces(const std::string& facePath, Surface& plain, Surface& large, std::string& error) {
  std::vector<uint8_t> faceBytes;
  std::span<const uint8_t> face = corvanel::assets::FaceBmp();
  if (!facePath.empty()) {
    if (!ReadFile(facePath, faceBytes, error)) {
      error = facePath + ": " + error;
      return false;
    }
    face = faceBytes;
  }
  corvanel::render::BmpReadResult picture = corvanel::render::ReadBmp(face);
  if (!picture.ok) {
    error = (facePath.empty() ? "built-in face" : facePath) + ": " + picture.error;
    return false;
  }
  large = picture.image;
  if (facePath.empty()) {
    corvanel::render::BmpReadResult built = corvanel::render::ReadBmp(corvanel::assets::FaceBmp2x());
    if (!built.ok) {
      error = "built-in face at twice the size: " + built.error;
      return false;
    }
    large = std::move(built.image);
  }
  plain = std::move(picture.image);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (const std::optional<int> exit = ParseArguments(argc, argv, args)) return *exit;
  Surface plain, large;
  std::string error;
  if (!ReadFaces(args.facePath, plain, large, error)) return Fail(error);

  corvanel::render::Frame frame(std::move(plain), std::move(large));
  frame.FormCreate(args.size);
  frame.Tick(args.time);
  Surface shown(args.size.width, args.size.height, corvanel::render::kWhite);
  frame.Draw(shown.Bounds(), shown);
  if (!WriteFileAtomically(args.out, corvanel::render::EncodeBmp24(shown), error)) return Fail(args.out + ": " + error);
  return 0;
}
