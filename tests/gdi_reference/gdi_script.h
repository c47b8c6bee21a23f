#pragma once

// The little drawing language both sides of the GDI comparison speak: the
// reference program runs it with the real GDI under Wine, the comparison
// test runs it with Canvas, and each prints one hash per frame. One
// command per line:
//
//   surface W H            a fresh work surface (contents undefined until cleared)
//   clear SEED             fill the work surface with noise
//   source W H SEED        a fresh source surface filled with noise
//   picture PATH           the face picture from a raw dump (see dump)
//   clip L T R B | noclip  the clip rectangle (replaces the previous one)
//   pen RRGGBB WIDTH       a solid pen; brush RRGGBB a solid brush
//   move X Y | line X Y    MoveToEx / LineTo
//   poly N X0 Y0 ...       Polygon, alternate fill
//   ellipse L T R B        Ellipse
//   blt X Y W H SX SY      BitBlt from the source, source copy
//   stretch X Y W H SX SY SW SH   StretchBlt from the source, colour on colour
//   hash                   print "h <hash of the work surface>"
//   dump PATH              write the work surface as a raw dump
//   day W H                the watch at every second of the day, one hash each
//   dayframe W H SECOND PATH   the raw dump of one of those frames
//
// A raw dump is two little-endian int32 (width, height) and then the
// pixels, top row first, as 0x00RRGGBB little-endian words.

#include <cstdint>
#include <cstdio>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace corvanel::gdiref {

// Noise that both sides generate alike: every pixel is a hash of the seed
// and its index.
inline uint32_t NoisePixel(uint64_t seed, uint64_t index) {
  uint64_t z = seed * 0x9E3779B97F4A7C15ull + index + 1;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<uint32_t>(z) & 0xFFFFFFu;
}

// 64-bit FNV-1a over the pixel words, each taken as one unit with its top
// byte cleared.
inline uint64_t HashPixels(std::span<const uint32_t> pixels) {
  uint64_t h = 14695981039346656037ull;
  for (const uint32_t p : pixels) {
    h ^= p & 0xFFFFFFu;
    h *= 1099511628211ull;
  }
  return h;
}

inline bool WriteRawDump(const std::string& path, int32_t width, int32_t height, std::span<const uint32_t> pixels) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const int32_t size[2] = {width, height};
  bool ok = std::fwrite(size, sizeof size, 1, f) == 1;
  for (const uint32_t p : pixels) {
    const uint32_t v = p & 0xFFFFFFu;
    ok = ok && std::fwrite(&v, sizeof v, 1, f) == 1;
  }
  return std::fclose(f) == 0 && ok;
}

inline bool ReadRawDump(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  int32_t size[2] = {0, 0};
  bool ok = std::fread(size, sizeof size, 1, f) == 1 && size[0] >= 0 && size[1] >= 0 && size[0] <= 16384 &&
            size[1] <= 16384;
  if (ok) {
    width = size[0];
    height = size[1];
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    ok = pixels.empty() || std::fread(pixels.data(), sizeof(uint32_t), pixels.size(), f) == pixels.size();
  }
  std::fclose(f);
  return ok;
}

// Runs a script against a backend, which provides one method per command.
// Returns false (with the line in `error`) on the first bad line.
template <class Backend>
bool RunScript(const std::string& script, Backend& backend, std::string& error) {
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string op;
    if (!(in >> op)) continue;
    bool ok = true;
    if (op == "surface") {
      int32_t w = 0, h = 0;
      ok = static_cast<bool>(in >> w >> h) && backend.NewSurface(w, h);
    } else if (op == "clear") {
      uint64_t seed = 0;
      ok = static_cast<bool>(in >> seed);
      if (ok) backend.Clear(seed);
    } else if (op == "source") {
      int32_t w = 0, h = 0;
      uint64_t seed = 0;
      ok = static_cast<bool>(in >> w >> h >> seed) && backend.NewSource(w, h, seed);
    } else if (op == "picture") {
      std::string path;
      ok = static_cast<bool>(in >> path) && backend.LoadPicture(path);
    } else if (op == "clip") {
      int32_t l = 0, t = 0, r = 0, b = 0;
      ok = static_cast<bool>(in >> l >> t >> r >> b);
      if (ok) backend.Clip(l, t, r, b);
    } else if (op == "noclip") {
      backend.NoClip();
    } else if (op == "pen") {
      uint32_t colour = 0;
      int32_t width = 0;
      ok = static_cast<bool>(in >> std::hex >> colour >> std::dec >> width);
      if (ok) backend.Pen(colour, width);
    } else if (op == "brush") {
      uint32_t colour = 0;
      ok = static_cast<bool>(in >> std::hex >> colour);
      if (ok) backend.Brush(colour);
    } else if (op == "move" || op == "line") {
      int32_t x = 0, y = 0;
      ok = static_cast<bool>(in >> x >> y);
      if (ok && op == "move") backend.MoveTo(x, y);
      if (ok && op == "line") backend.LineTo(x, y);
    } else if (op == "poly") {
      int32_t n = 0;
      ok = static_cast<bool>(in >> n) && n >= 0 && n <= 1000;
      std::vector<int32_t> xy(static_cast<size_t>(ok ? 2 * n : 0));
      for (int32_t& v : xy) ok = ok && static_cast<bool>(in >> v);
      if (ok) backend.Polygon(xy);
    } else if (op == "ellipse") {
      int32_t l = 0, t = 0, r = 0, b = 0;
      ok = static_cast<bool>(in >> l >> t >> r >> b);
      if (ok) backend.Ellipse(l, t, r, b);
    } else if (op == "blt") {
      int32_t x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0;
      ok = static_cast<bool>(in >> x >> y >> w >> h >> sx >> sy);
      if (ok) backend.BitBlt(x, y, w, h, sx, sy);
    } else if (op == "stretch") {
      int32_t x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0, sw = 0, sh = 0;
      ok = static_cast<bool>(in >> x >> y >> w >> h >> sx >> sy >> sw >> sh);
      if (ok) backend.StretchBlt(x, y, w, h, sx, sy, sw, sh);
    } else if (op == "hash") {
      backend.Hash();
    } else if (op == "dump") {
      std::string path;
      ok = static_cast<bool>(in >> path) && backend.Dump(path);
    } else if (op == "day") {
      int32_t w = 0, h = 0;
      ok = static_cast<bool>(in >> w >> h) && w > 0 && h > 0 && backend.Day(w, h, -1, "");
    } else if (op == "dayframe") {
      int32_t w = 0, h = 0, second = 0;
      std::string path;
      ok = static_cast<bool>(in >> w >> h >> second >> path) && w > 0 && h > 0 && second >= 0 && second < 86400 &&
           backend.Day(w, h, second, path);
    } else {
      ok = false;
    }
    if (!ok) {
      error = line;
      return false;
    }
  }
  return true;
}

}  // namespace corvanel::gdiref
