// corvanel-geometry-dump: a fingerprint of the hand geometry over a whole
// day, so builds for different processors and systems can be compared.
// For each size and each hour it prints one FNV-1a hash of every point and
// box AllHandPoints gives for the 3600 seconds of that hour; two builds
// agree when their outputs are the same text, and a difference names the
// size and the hour to look at.

#include <cstdint>
#include <cstdio>

#include "render/hand_geometry.h"

namespace {

using corvanel::render::HandShapes;
using corvanel::render::Point;
using corvanel::render::Rect;
using corvanel::render::Size;

struct Fnv1a {
  uint64_t value = 14695981039346656037ull;
  void Add(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
      value ^= u & 0xFFu;
      value *= 1099511628211ull;
      u >>= 8;
    }
  }
  void Add(Point p) {
    Add(p.x);
    Add(p.y);
  }
  void Add(Rect r) {
    Add(r.left);
    Add(r.top);
    Add(r.right);
    Add(r.bottom);
  }
};

void AddShapes(Fnv1a& hash, const HandShapes& s) {
  hash.Add(s.second.tip);
  hash.Add(s.second.tail);
  hash.Add(s.second.counterweight);
  for (Point p : s.minute.polygon) hash.Add(p);
  for (Point p : s.hour.polygon) hash.Add(p);
  for (Point p : s.hour.head) hash.Add(p);
  hash.Add(s.hour.circle);
  hash.Add(s.day.pivot);
  hash.Add(s.day.end);
}

// The shipped size, a small window, odd and unequal sides, and a large one
// where the products of the vertical stretch get long.
constexpr Size kSizes[] = {{320, 320}, {160, 120}, {241, 317}, {333, 97}, {1920, 1080}};

}  // namespace

int main() {
  for (Size size : kSizes) {
    for (uint16_t hour = 0; hour < 24; ++hour) {
      Fnv1a hash;
      for (uint16_t minute = 0; minute < 60; ++minute) {
        for (uint16_t second = 0; second < 60; ++second) {
          AddShapes(hash, corvanel::render::AllHandPoints({hour, minute, second}, size));
        }
      }
      std::printf("%dx%d %02u %016llx\n", size.width, size.height, static_cast<unsigned>(hour),
                  static_cast<unsigned long long>(hash.value));
    }
  }
  return 0;
}
