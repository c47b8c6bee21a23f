// corvanel-frame: writes the frame the clock shows at a given time on a
// client area of a given size in device pixels, as a 24-bit bitmap file.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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

}  // namespace

int main(int argc, char** argv) {
  std::optional<WallTime> time;
  std::optional<Size> size;
  std::string out;
  std::string facePath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("usage: %s --time HH:MM:SS --size WxH --out FILE.bmp [--face FACE.bmp]\n", kTool);
      return 0;
    }
    if (i + 1 >= argc) return Usage("missing value for " + std::string(arg));
    const std::string_view value = argv[++i];
    if (arg == "--time") {
      time = ParseTime(value);
      if (!time) return Usage("--time " + std::string(value) + ": expected HH:MM:SS, 00:00:00..23:59:59");
    } else if (arg == "--size") {
      size = ParseSize(value);
      if (!size)
        return Usage("--size " + std::string(value) + ": expected WxH, each side 1.." + std::to_string(kMaxSide));
    } else if (arg == "--out") {
      out = value;
      if (out.empty()) return Usage("--out: empty path");
    } else if (arg == "--face") {
      facePath = value;
      if (facePath.empty()) return Usage("--face: empty path");
    } else {
      return Usage("unknown argument " + std::string(arg));
    }
  }
  if (!time) return Usage("missing --time");
  if (!size) return Usage("missing --size");
  if (out.empty()) return Usage("missing --out");

  // The clock's own pictures, the plain face and the one twice as large,
  // or one picture given with --face that serves at every size.
  std::vector<uint8_t> faceBytes;
  std::span<const uint8_t> face = corvanel::assets::FaceBmp();
  if (!facePath.empty()) {
    std::string error;
    if (!ReadFile(facePath, faceBytes, error)) return Fail(facePath + ": " + error);
    face = faceBytes;
  }
  corvanel::render::BmpReadResult picture = corvanel::render::ReadBmp(face);
  if (!picture.ok) return Fail((facePath.empty() ? "built-in face" : facePath) + ": " + picture.error);
  corvanel::render::Surface large = picture.image;
  if (facePath.empty()) {
    corvanel::render::BmpReadResult built = corvanel::render::ReadBmp(corvanel::assets::FaceBmp2x());
    if (!built.ok) return Fail("built-in face at twice the size: " + built.error);
    large = std::move(built.image);
  }

  corvanel::render::Frame frame(std::move(picture.image), std::move(large));
  frame.FormCreate(*size);
  frame.Tick(*time);
  corvanel::render::Surface shown(size->width, size->height, corvanel::render::kWhite);
  frame.Draw(shown.Bounds(), shown);

  std::string error;
  if (!WriteFileAtomically(out, corvanel::render::EncodeBmp24(shown), error))
    return Fail(out + ": " + error);
  return 0;
}
