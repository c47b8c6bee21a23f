// The reference side of the GDI comparison: runs a drawing script (see
// gdi_script.h) with the real GDI on 32-bit top-down DIB sections and
// prints one hash per frame. Built with the MinGW cross compiler and run
// under Wine by the comparison test.
//
//   gdiref SCRIPT     exit 0 on success, 1 on a bad script line, 2 on wrong usage

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/hand_geometry.h"
#include "tests/gdi_reference/gdi_script.h"

namespace {

using corvanel::gdiref::HashPixels;
using corvanel::gdiref::NoisePixel;

// The script's words hold red in the high byte while a COLORREF holds it in the low one: 0xFF8000
// becomes 0x000080FF.
COLORREF ToColorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A memory DC with a 32-bit top-down DIB section selected into it.
class Dib {
 public:
  Dib() = default;
  // Not copyable: two copies would each delete the same DC and bitmap.
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  ~Dib() { Reset(); }

  // May be called again on the same object; the old DC and bitmap go first. After a failure,
  // whatever was created stays in the members for the next Reset to free.
  bool Create(int32_t width, int32_t height) {
    Reset();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 the first in memory, the order that noise, hashes and raw
    // dumps all count pixels in.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc_ || !bitmap_ || !bits) return false;
    // The DC's first bitmap is kept so that Reset can put it back before deleting ours.
    old_ = SelectObject(dc_, bitmap_);
    bits_ = static_cast<uint32_t*>(bits);
    width_ = width;
    height_ = height;
    // Both modes are DC state and hold for every later call. A new DC would otherwise stretch with
    // BLACKONWHITE, which combines dropped rows with kept ones instead of leaving them out.
    SetStretchBltMode(dc_, COLORONCOLOR);
    SetPolyFillMode(dc_, ALTERNATE);
    return true;
  }

  HDC Dc() const { return dc_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  std::span<uint32_t> Pixels() {
    // GDI may batch drawing calls, so they must be finished before the memory is touched directly.
    // The span holds only until the next Create.
    GdiFlush();
    return {bits_, static_cast<size_t>(width_) * static_cast<size_t>(height_)};
  }

 private:
  void Reset() {
    if (dc_) {
      if (old_) SelectObject(dc_, old_);
      DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    old_ = nullptr;
    bits_ = nullptr;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// Keeps one created pen or brush selected, deleting the one it replaces.
class Selected {
 public:
  ~Selected() { Drop(); }
  // Takes ownership of `object`. The new one is selected before the old is deleted, since an
  // object must not be deleted while a DC still uses it.
  void Select(HDC dc, HGDIOBJ object) {
    const HGDIOBJ previous = SelectObject(dc, object);
    // Only the first call meets the DC's own object; later ones get back `current_`.
    if (!original_) original_ = previous;
    if (current_) DeleteObject(current_);
    current_ = object;
    dc_ = dc;
  }
  // Must run while the DC still exists. Afterwards the holder is empty and can serve another DC.
  void Drop() {
    if (dc_ && original_) SelectObject(dc_, original_);
    if (current_) DeleteObject(current_);
    current_ = original_ = nullptr;
    dc_ = nullptr;
  }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ original_ = nullptr;
  HGDIOBJ current_ = nullptr;
};

void FillNoise(std::span<uint32_t> pixels, uint64_t seed) {
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = NoisePixel(seed, i);
}

class GdiBackend {
 public:
  bool NewSurface(int32_t w, int32_t h) {
    // Create deletes the DC these are selected into, so they are let go first. The new DC starts
    // with default pen, brush, clip and position, and a script has to set them again after
    // `surface`.
    pen_.Drop();
    brush_.Drop();
    return work_.Create(w, h);
  }
  void Clear(uint64_t seed) { FillNoise(work_.Pixels(), seed); }
  bool NewSource(int32_t w, int32_t h, uint64_t seed) {
    if (!source_.Create(w, h)) return false;
    FillNoise(source_.Pixels(), seed);
    return true;
  }
  bool LoadPicture(const std::string& path) {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!corvanel::gdiref::ReadRawDump(path, w, h, pixels) || !picture_.Create(w, h)) return false;
    std::copy(pixels.begin(), pixels.end(), picture_.Pixels().begin());
    return true;
  }
  void Clip(int32_t l, int32_t t, int32_t r, int32_t b) {
    HRGN region = CreateRectRgn(l, t, r, b);
    SelectClipRgn(work_.Dc(), region);
    // SelectClipRgn works on a copy of the region, so ours can go at once. The right and bottom
    // edges are outside: 0 0 10 10 lets through pixels 0 to 9.
    DeleteObject(region);
  }
  void NoClip() { SelectClipRgn(work_.Dc(), nullptr); }
  void Pen(uint32_t colour, int32_t width) { pen_.Select(work_.Dc(), CreatePen(PS_SOLID, width, ToColorRef(colour))); }
  void Brush(uint32_t colour) { brush_.Select(work_.Dc(), CreateSolidBrush(ToColorRef(colour))); }
  void MoveTo(int32_t x, int32_t y) { MoveToEx(work_.Dc(), x, y, nullptr); }
  void LineTo(int32_t x, int32_t y) { ::LineTo(work_.Dc(), x, y); }
  void Polygon(const std::vector<int32_t>& xy) {
    // Coordinates come as flat x, y pairs: six numbers make three points.
    std::vector<POINT> points(xy.size() / 2);
    for (size_t i = 0; i < points.size(); ++i) points[i] = POINT{xy[2 * i], xy[2 * i + 1]};
    ::Polygon(work_.Dc(), points.data(), static_cast<int>(points.size()));
  }
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) { ::Ellipse(work_.Dc(), l, t, r, b); }
  void BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
    ::BitBlt(work_.Dc(), x, y, w, h, source_.Dc(), sx, sy, SRCCOPY);
  }
  void StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    ::StretchBlt(work_.Dc(), x, y, w, h, source_.Dc(), sx, sy, sw, sh, SRCCOPY);
  }
  void Hash() { std::printf("h %016llx\n", static_cast<unsigned long long>(HashPixels(work_.Pixels()))); }
  bool Dump(const std::string& path) {
    return corvanel::gdiref::WriteRawDump(path, work_.Width(), work_.Height(), work_.Pixels());
  }

  // The watch: the face picture stretched to the size once, then for every
  // second the face copied to the work surface and the hands drawn on it
  // with the same calls, pens and brushes the watch uses.
  bool Day(int32_t w, int32_t h, int32_t onlySecond, const std::string& path) {
    Dib face, work;
    // A `picture` command must have come before; without one the width is 0 and the script stops
    // at this line. The surfaces here are separate, so the script's clip, pen and brush have no
    // effect on the day.
    if (!picture_.Width() || !face.Create(w, h) || !work.Create(w, h)) return false;
    ::StretchBlt(face.Dc(), 0, 0, w, h, picture_.Dc(), 0, 0, picture_.Width(), picture_.Height(), SRCCOPY);
    const HDC dc = work.Dc();
    // Declared after `work`, so destroyed before it, while its DC still exists.
    Selected pen, brush;
    for (int32_t second = 0; second < 86400; ++second) {
      // A negative `onlySecond` means the whole day.
      if (onlySecond >= 0 && second != onlySecond) continue;
      // Second 36517 gives 10:08:37: 36517 / 3600 = 10, 36517 / 60 = 608 and 608 % 60 = 8, 36517 %
      // 60 = 37.
      const corvanel::render::WallTime time{static_cast<uint16_t>(second / 3600),
                                            static_cast<uint16_t>(second / 60 % 60),
                                            static_cast<uint16_t>(second % 60)};
      const corvanel::render::HandShapes s = corvanel::render::AllHandPoints(time, {w, h});
      ::BitBlt(dc, 0, 0, w, h, face.Dc(), 0, 0, SRCCOPY);
      // The 2-wide pen serves the second hand's line and the outline of its counterweight; the
      // other hands get the 1-wide pen below. Selecting a new pen each time frees the last, so
      // handles do not pile up over 86400 frames.
      pen.Select(dc, CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
      brush.Select(dc, CreateSolidBrush(RGB(0, 0, 0)));
      MoveToEx(dc, s.second.tip.x, s.second.tip.y, nullptr);
      ::LineTo(dc, s.second.tail.x, s.second.tail.y);
      ::Ellipse(dc, s.second.counterweight.left, s.second.counterweight.top, s.second.counterweight.right,
                s.second.counterweight.bottom);
      pen.Select(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
      PolygonOf(dc, s.minute.polygon);
      PolygonOf(dc, s.hour.polygon);
      PolygonOf(dc, s.hour.head);
      ::Ellipse(dc, s.hour.circle.left, s.hour.circle.top, s.hour.circle.right, s.hour.circle.bottom);
      MoveToEx(dc, s.day.pivot.x, s.day.pivot.y, nullptr);
      ::LineTo(dc, s.day.end.x, s.day.end.y);
      // A single frame is dumped and prints no hash.
      if (onlySecond >= 0) return corvanel::gdiref::WriteRawDump(path, w, h, work.Pixels());
      std::printf("h %016llx\n", static_cast<unsigned long long>(HashPixels(work.Pixels())));
    }
    return true;
  }

 private:
  template <size_t N>
  static void PolygonOf(HDC dc, const std::array<corvanel::render::Point, N>& shape) {
    // Copied field by field, as the geometry's Point and GDI's POINT are separate types.
    std::array<POINT, N> points;
    for (size_t i = 0; i < N; ++i) points[i] = POINT{shape[i].x, shape[i].y};
    ::Polygon(dc, points.data(), static_cast<int>(N));
  }

  Dib work_, source_, picture_;
  // Declared after `work_`, so they are destroyed first and can still restore its DC.
  Selected pen_, brush_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "gdiref: usage: gdiref SCRIPT\n");
    return 2;
  }
  // Binary mode keeps a carriage return at a line's end, but the word-by-word reading skips it as
  // white space.
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "gdiref: %s: cannot open\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << file.rdbuf();
  // Static because stdout still uses the buffer when it is flushed after main returns. It must be
  // set before anything is printed.
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  GdiBackend backend;
  std::string bad;
  if (!corvanel::gdiref::RunScript(text.str(), backend, bad)) {
    // Hashes from the lines before the bad one still come out, ahead of the error message.
    std::fflush(stdout);
    std::fprintf(stderr, "gdiref: %s: bad line: %s\n", argv[1], bad.c_str());
    return 1;
  }
  std::fflush(stdout);
  return 0;
}
