// Canvas against the real GDI: the same drawing scripts run through the
// reference program under Wine and through Canvas, and every frame must
// hash alike. On a mismatch the first differing frame is written into the
// build tree as reference, ours and diff pictures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "render/bmp.h"
#include "render/canvas.h"
#include "render/hand_drawing.h"
#include "render/hand_geometry.h"
#include "tests/gdi_reference/gdi_script.h"

namespace corvanel::render {
namespace {

namespace fs = std::filesystem;
using gdiref::HashPixels;
using gdiref::NoisePixel;

// Scripts, logs, raw dumps and pictures of a run go here. RunReference and FacePicture create the
// directory themselves before they write, so neither needs the other to have run.
const fs::path kOutDir = fs::path(CORVANEL_BUILD_DIR) / "canvas_gdi";

// NoisePixel is given just the seed and the pixel's index, so a script can name a whole picture by
// one number instead of carrying its pixels.
void FillNoise(Surface& s, uint64_t seed) {
  auto pixels = s.Pixels();
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = NoisePixel(seed, i);
}

// The scripts' commands done with Canvas.
class CanvasBackend {
 public:
  // One entry per "hash" command, or one per second from Day, in script order. The tests match
  // them by index with the hashes the reference prints.
  std::vector<uint64_t> hashes;

  bool NewSurface(int32_t w, int32_t h) {
    // The surface is replaced first, then a new Canvas is built over it, so clip, pen, brush and
    // position set by the case before do not carry over. source_ and picture_ are left alone,
    // which lets a script set them once for many surfaces.
    work_ = Surface(w, h, 0);
    canvas_.emplace(work_);
    return w > 0 && h > 0;
  }
  // Written straight to the pixels and not through canvas_, so a clip does not limit it. On noise,
  // a pixel drawn in the wrong place or left out shows up in the hash, which a flat background
  // could hide.
  void Clear(uint64_t seed) { FillNoise(work_, seed); }
  bool NewSource(int32_t w, int32_t h, uint64_t seed) {
    source_ = Surface(w, h, 0);
    FillNoise(source_, seed);
    return w > 0 && h > 0;
  }
  bool LoadPicture(const std::string& path) {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    // picture_ is replaced after the dump has been read, so a failed load leaves the earlier
    // picture in place.
    if (!gdiref::ReadRawDump(path, w, h, pixels)) return false;
    picture_ = Surface(w, h, 0);
    std::copy(pixels.begin(), pixels.end(), picture_.Pixels().begin());
    return true;
  }
  void Clip(int32_t l, int32_t t, int32_t r, int32_t b) { canvas_->SetClip({l, t, r, b}); }
  void NoClip() { canvas_->ClearClip(); }
  void Pen(uint32_t colour, int32_t width) { canvas_->SetPen(colour, width); }
  void Brush(uint32_t colour) { canvas_->SetBrush(colour); }
  void MoveTo(int32_t x, int32_t y) { canvas_->MoveToEx(x, y); }
  void LineTo(int32_t x, int32_t y) { canvas_->LineTo(x, y); }
  void Polygon(const std::vector<int32_t>& xy) {
    // The script gives a flat list x0 y0 x1 y1 and so on: ten numbers make five points.
    std::vector<Point> points(xy.size() / 2);
    for (size_t i = 0; i < points.size(); ++i) points[i] = {xy[2 * i], xy[2 * i + 1]};
    canvas_->Polygon(points);
  }
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) { canvas_->Ellipse(l, t, r, b); }
  void BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
    canvas_->BitBlt(x, y, w, h, source_, sx, sy);
  }
  void StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    canvas_->StretchBlt(x, y, w, h, source_, sx, sy, sw, sh);
  }
  void Hash() { hashes.push_back(HashPixels(work_.Pixels())); }
  bool Dump(const std::string& path) { return gdiref::WriteRawDump(path, work_.Width(), work_.Height(), work_.Pixels()); }

  // The watch, as the reference draws it: the face stretched once, then
  // per second the face copied and the hands drawn by DrawHands.
  bool Day(int32_t w, int32_t h, int32_t onlySecond, const std::string& path) {
    // A "picture" command must come first: with a picture of no width there is nothing to stretch,
    // and the command fails.
    if (picture_.Width() == 0) return false;
    Surface face(w, h, 0);
    Surface work(w, h, 0);
    Canvas(face).StretchBlt(0, 0, w, h, picture_, 0, 0, picture_.Width(), picture_.Height());
    for (int32_t second = 0; second < 86400; ++second) {
      // A negative onlySecond hashes the whole day. Otherwise just the one frame is drawn and
      // dumped, which is how a mismatch found by hash is turned into a picture.
      if (onlySecond >= 0 && second != onlySecond) continue;
      // Second 45296 gives 45296 / 3600 = 12 hours, 754 % 60 = 34 minutes and 45296 % 60 = 56
      // seconds, so 12:34:56.
      const WallTime time{static_cast<uint16_t>(second / 3600), static_cast<uint16_t>(second / 60 % 60),
                          static_cast<uint16_t>(second % 60)};
      // A new Canvas for each frame starts without the pen, brush and position DrawHands left
      // behind. The copy of the face then covers all of work, which wipes out the hands of the
      // second before.
      Canvas canvas(work);
      canvas.BitBlt(0, 0, w, h, face, 0, 0);
      DrawHands(canvas, AllHandPoints(time, {w, h}));
      if (onlySecond >= 0) return gdiref::WriteRawDump(path, w, h, work.Pixels());
      hashes.push_back(HashPixels(work.Pixels()));
    }
    return true;
  }

 private:
  Surface work_, source_, picture_;
  // Empty until the first NewSurface. The drawing commands dereference it unchecked, so a script
  // has to give "surface" before any of them. It draws into work_ and is declared after it, so it
  // is destroyed first.
  std::optional<Canvas> canvas_;
};

// For the shell commands passed to std::system: spaces and other special characters in a path stay
// literal. The text must not hold a single quote itself, as that would end the quoting.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Just the exact value "1" turns the Wine tests off; unset, empty or "0" leaves them on.
bool WineWanted() {
  const char* skip = std::getenv("CORVANEL_SKIP_WINE");
  return !(skip && std::string(skip) == "1");
}

// Variable assignments to put in front of a shell command, hence the space at the end. Debug
// output is silenced, and mscoree and mshtml are disabled so that Wine does not stop to offer
// installing Mono or Gecko.
std::string WineEnvironment() {
  return "WINEPREFIX=" + Quote(CORVANEL_WINE_PREFIX) + " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' ";
}

// Runs a script through the reference program; false with a reason when it
// could not run.
bool RunReference(const std::string& name, const std::string& script, std::vector<uint64_t>& hashes,
                  std::string& why) {
  fs::create_directories(kOutDir);
  const fs::path scriptPath = kOutDir / (name + ".script");
  const fs::path outPath = kOutDir / (name + ".out");
  const fs::path logPath = kOutDir / (name + ".log");
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before the reference opens it.
  std::ofstream(scriptPath) << script;
  // The harness makes the prefix on first use, under a lock the runs beside
  // this one wait on, from the template the Wine tests' prefixes share.
  const std::string prepare = Quote(CORVANEL_PYTHON) + " " + Quote(CORVANEL_WINE_PREFIX_TOOL) +
                              " make --bits 64 " + Quote(CORVANEL_WINE_PREFIX) + " > /dev/null 2> " +
                              Quote(logPath.string());
  if (std::system(prepare.c_str()) != 0) {
    why = "making the Wine prefix failed, see " + logPath.string();
    return false;
  }
  // Standard output, which carries the hashes, is kept apart from the messages in the log. The log
  // is opened afresh here, so after this command it no longer holds what the prefix step wrote.
  const std::string command = WineEnvironment() + Quote(CORVANEL_WINE64) + " " + Quote(CORVANEL_GDIREF_EXE) + " " +
                              Quote(scriptPath.string()) + " > " + Quote(outPath.string()) + " 2> " +
                              Quote(logPath.string());
  if (std::system(command.c_str()) != 0) {
    why = "the reference failed: " + command + " (see " + logPath.string() + ")";
    return false;
  }
  std::ifstream out(outPath);
  std::string tag, hex;
  // Looks for the word "h" followed by a hash in hexadecimal and passes over other words one at a
  // time. Hashes are appended, so the caller hands in an empty vector.
  while (out >> tag) {
    if (tag != "h" || !(out >> hex)) continue;
    hashes.push_back(std::stoull(hex, nullptr, 16));
  }
  return true;
}

// Binary PPM: a text header, then three bytes per pixel, red first. 0x00123456 is written as 12 34
// 56, and the top byte is dropped.
void WritePpm(const fs::path& path, int32_t w, int32_t h, const std::vector<uint32_t>& px) {
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << w << ' ' << h << "\n255\n";
  for (const uint32_t p : px) f.put(static_cast<char>(p >> 16)).put(static_cast<char>(p >> 8)).put(static_cast<char>(p));
}

// Writes reference, ours and a diff (differing pixels red on a dimmed copy)
// and describes where they differ.
std::string WriteComparison(const std::string& name, const fs::path& refRaw, const fs::path& ourRaw) {
  int32_t rw = 0, rh = 0, ow = 0, oh = 0;
  std::vector<uint32_t> ref, ours;
  // The problem is returned as text and not raised as a failure, since the result goes into the
  // message of a test that is failing already.
  if (!gdiref::ReadRawDump(refRaw.string(), rw, rh, ref) || !gdiref::ReadRawDump(ourRaw.string(), ow, oh, ours)) {
    return "could not read the dumps " + refRaw.string() + " and " + ourRaw.string();
  }
  const fs::path refPpm = kOutDir / (name + "_reference.ppm");
  const fs::path ourPpm = kOutDir / (name + "_ours.ppm");
  const fs::path diffPpm = kOutDir / (name + "_diff.ppm");
  // Both pictures are written before the sizes are compared, so they can be looked at even when no
  // diff can be made.
  WritePpm(refPpm, rw, rh, ref);
  WritePpm(ourPpm, ow, oh, ours);
  std::ostringstream text;
  if (rw != ow || rh != oh) {
    text << "sizes differ: reference " << rw << "x" << rh << ", ours " << ow << "x" << oh;
    return text.str();
  }
  std::vector<uint32_t> diff(ref.size());
  int count = 0;
  std::ostringstream where;
  for (size_t i = 0; i < ref.size(); ++i) {
    // Colour alone counts; a difference in the top byte is ignored.
    const bool differs = (ref[i] & 0xFFFFFF) != (ours[i] & 0xFFFFFF);
    // Shifting the whole pixel by two divides each channel by four, and the mask clears the bits
    // that slid in from the channel above: 0xFF8040 becomes 0x3FE010, then 0x3F2010.
    diff[i] = differs ? 0xFF0000u : ((ref[i] >> 2) & 0x3F3F3Fu);
    // Each differing pixel is counted, but just the first twelve are listed. The index turns into
    // a position by the width: 325 in a picture 320 wide is (5,1). The stream goes back to decimal
    // after the two colours, or the next position would print in hexadecimal.
    if (differs && ++count <= 12) {
      where << " (" << i % static_cast<size_t>(rw) << "," << i / static_cast<size_t>(rw) << ") ref " << std::hex
            << ref[i] << " ours " << ours[i] << std::dec;
    }
  }
  WritePpm(diffPpm, rw, rh, diff);
  text << count << " pixels differ:" << where.str() << "\n  reference " << refPpm.string() << "\n  ours      "
       << ourPpm.string() << "\n  diff      " << diffPpm.string();
  return text.str();
}

// Runs the cases on both sides, the reference in a second process while
// Canvas works here, and checks every frame. Each case is a self-contained
// script ending in "hash"; on the first mismatch that case is run again on
// both sides with a dump in place of the hash.
void CompareCases(const std::string& name, const std::string& preamble, const std::vector<std::string>& cases,
                  const std::vector<std::string>& labels) {
  // GTEST_SKIP and the ASSERT macros return from this function alone, not from the test that
  // called it, so a test should make this call its last step.
  if (!WineWanted()) GTEST_SKIP() << "CORVANEL_SKIP_WINE=1";
  ASSERT_TRUE(fs::exists(CORVANEL_WINE64)) << CORVANEL_WINE64 << " is missing: install wine64";
  ASSERT_TRUE(fs::exists(CORVANEL_GDIREF_EXE)) << CORVANEL_GDIREF_EXE << " is missing: build the gdiref target";
  // The cases run as one script, so Wine is started once for all of them. The preamble must not
  // hold a "hash" of its own, because frame i is taken to belong to case i.
  std::string script = preamble;
  for (const std::string& c : cases) script += c;
  const auto started = std::chrono::steady_clock::now();
  std::vector<uint64_t> reference;
  std::string why;
  bool ran = false;
  // The thread fills reference, why and ran, so none of them may be read before the join. Nothing
  // in between may return early either, such as an ASSERT: destroying a thread that has not been
  // joined ends the program.
  std::thread wine([&] { ran = RunReference(name, script, reference, why); });
  CanvasBackend ours;
  std::string bad;
  const bool parsed = gdiref::RunScript(script, ours, bad);
  wine.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s: %zu frames compared in %.1f s\n", name.c_str(), ours.hashes.size(), seconds);
  ASSERT_TRUE(parsed) << "bad script line: " << bad;
  ASSERT_TRUE(ran) << why;
  // The loop below indexes both lists by case number, which is sound when each case gives exactly
  // one frame on each side.
  ASSERT_EQ(reference.size(), ours.hashes.size()) << "the reference printed a different number of frames";
  int mismatches = 0;
  std::string first;
  for (size_t i = 0; i < cases.size(); ++i) {
    if (reference[i] == ours.hashes[i]) continue;
    // Later mismatches are just counted. A repeat run starts Wine again, which would take long if
    // many cases differed.
    if (mismatches++ > 0) continue;
    const std::string stem = name + "_" + std::to_string(i);
    const fs::path refRaw = kOutDir / (stem + "_reference.raw");
    const fs::path ourRaw = kOutDir / (stem + "_ours.raw");
    std::string dumpCase = cases[i];
    // The last "hash" in the case, four letters, becomes "dump" and a path; the rest stays the
    // same, so the same frame is drawn. The preamble goes in front again because the repeat starts
    // from an empty state.
    dumpCase.replace(dumpCase.rfind("hash"), 4, "dump " + refRaw.string());
    std::vector<uint64_t> unused;
    std::string whyDump;
    // The result is not checked here: if no dump was written, WriteComparison reports that it
    // could not read it.
    RunReference(stem, preamble + dumpCase, unused, whyDump);
    dumpCase = cases[i];
    dumpCase.replace(dumpCase.rfind("hash"), 4, "dump " + ourRaw.string());
    CanvasBackend again;
    gdiref::RunScript(preamble + dumpCase, again, bad);
    first = "first mismatch: " + labels[i] + "\n" + cases[i] + WriteComparison(stem, refRaw, ourRaw);
  }
  EXPECT_EQ(mismatches, 0) << mismatches << " of " << cases.size() << " frames differ; " << first;
}

// Six digits with leading zeros, from the low 24 bits: 0xFF gives "0000ff".
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%06x", v & 0xFFFFFFu);
  return text;
}

// Writes random test scripts. All choices come from one generator in sequence, so adding or
// removing a draw changes every case after it. Both sides are given the same finished text, so a
// different sequence changes which cases are tested but not whether the comparison is fair.
class RandomCases {
 public:
  explicit RandomCases(uint64_t seed) : rng_(seed) {}
  // Both ends are included, and lo must not be above hi.
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool OneIn(int n) { return Uniform(0, n - 1) == 0; }
  // A coordinate around a side of the given length, now and then far out.
  int Around(int side) {
    if (OneIn(20)) return Uniform(-4 * side - 50, 5 * side + 50);
    // For a side of 90 this gives -35 to 125, so shapes often cross an edge; the rare far range
    // above gives -410 to 500.
    return Uniform(-side / 3 - 5, side + side / 3 + 5);
  }
  std::string Colour() { return Hex(static_cast<uint32_t>(Uniform(0, 0xFFFFFF))); }

  // The index picks the kind of drawing by its remainder modulo 5, so 6000 cases give 1200 of
  // each, and it also seeds the background. The label says what was drawn, for the failure
  // message.
  std::string Case(int index, std::string& label) {
    std::ostringstream s;
    const int w = OneIn(10) ? Uniform(1, 4) : Uniform(5, 120);
    const int h = OneIn(10) ? Uniform(1, 4) : Uniform(5, 120);
    s << "surface " << w << ' ' << h << "\nclear " << index << "\n";
    std::ostringstream what;
    if (OneIn(3)) {
      // The clip may begin outside the surface, reach past its far edge or be empty, as the added
      // width and height can be 0.
      const int l = Uniform(-10, w), t = Uniform(-10, h);
      s << "clip " << l << ' ' << t << ' ' << l + Uniform(0, w + 10) << ' ' << t + Uniform(0, h + 10) << "\n";
      what << "clipped ";
    }
    // Widths 1 and 2 dominate: 7 in 16 cases get width 1, 6 in 16 width 2, 2 in 16 a width from 3
    // to 7, and 1 in 16 width 0.
    const int penWidth = OneIn(2) ? (OneIn(4) ? Uniform(3, 7) : 2) : (OneIn(8) ? 0 : 1);
    s << "pen " << Colour() << ' ' << penWidth << "\nbrush " << Colour() << "\n";
    switch (index % 5) {
      case 0: {
        what << "lines, pen " << penWidth;
        s << "move " << Around(w) << ' ' << Around(h) << "\n";
        const int n = Uniform(1, 4);
        for (int i = 0; i < n; ++i) {
          if (OneIn(8)) {
            // Coordinates are absolute, so this line runs to within two pixels of the top left
            // corner. Each line starts where the one before ended.
            s << "line " << Uniform(-2, 2) << ' ' << Uniform(-2, 2) << "\n";
          } else if (penWidth != 2 && OneIn(15)) {
            // Far enough out to be cut down before the line is stepped.
            s << "line " << (OneIn(2) ? 1 : -1) * (0x10000000 + Uniform(0, 99999)) << ' ' << Around(h) << "\n";
          } else {
            s << "line " << Around(w) << ' ' << Around(h) << "\n";
          }
        }
        break;
      }
      case 1: {
        const int n = Uniform(2, 10);
        what << "polygon of " << n << ", pen " << penWidth;
        std::vector<std::pair<int, int>> p;
        const int spread = Uniform(3, std::max(w, h) + 20);
        const int cx = Around(w), cy = Around(h);
        for (int i = 0; i < n; ++i) p.emplace_back(cx + Uniform(-spread, spread), cy + Uniform(-spread, spread));
        // Half the polygons repeat their first point at the end, and one in ten begins with an
        // edge of no length. The count is written after this, so it includes the added point,
        // while the label gives n without it.
        if (OneIn(2)) p.push_back(p.front());
        if (OneIn(10)) p[1] = p[0];
        s << "poly " << p.size();
        for (auto [x, y] : p) s << ' ' << x << ' ' << y;
        s << "\n";
        break;
      }
      case 2: {
        // Watch-like boxes now and then; otherwise boxes at most twice as
        // long as wide (beyond that the reference's ellipse region is not
        // fully defined).
        int bw = Uniform(0, 40), bh = Uniform(0, 40);
        if (OneIn(4)) bw = bh = 2 * Uniform(1, 8);
        // A width of 30 allows heights from 15 to 60, so a height of 5 is raised to 15. Boxes with
        // a side of 2 or less are left as they are.
        if (bw > 2 && bh > 2) bh = std::clamp(bh, (bw + 1) / 2, 2 * bw);
        const int l = Around(w), t = Around(h);
        // A sign of -1 puts the right edge left of the left one, or the bottom above the top, so
        // boxes with swapped corners are drawn too.
        const int sx = OneIn(6) ? -1 : 1, sy = OneIn(6) ? -1 : 1;
        what << "ellipse " << bw << "x" << bh << ", pen " << penWidth;
        s << "ellipse " << l << ' ' << t << ' ' << l + sx * bw << ' ' << t + sy * bh << "\n";
        break;
      }
      case 3: {
        const int sw = Uniform(1, 100), sh = Uniform(1, 100);
        // The offset keeps this seed apart from the background's, which is the plain index below
        // 6000. With the same noise in both, a blit that copied nothing could go unnoticed.
        s << "source " << sw << ' ' << sh << ' ' << index + 100000 << "\n";
        s << "blt " << Around(w) << ' ' << Around(h) << ' ' << Uniform(1, 80) << ' ' << Uniform(1, 80) << ' '
          << Uniform(-20, sw + 5) << ' ' << Uniform(-20, sh + 5) << "\n";
        what << "BitBlt";
        break;
      }
      default: {
        const int sw = Uniform(1, 100), sh = Uniform(1, 100);
        s << "source " << sw << ' ' << sh << ' ' << index + 100000 << "\n";
        // Sizes of 1 for the target and 2 for the source are made more frequent, so that shrinking
        // two pixels to one comes up often.
        const int dw = OneIn(8) ? 1 : Uniform(1, 150), dh = OneIn(8) ? 1 : Uniform(1, 150);
        const int rw = OneIn(8) ? 2 : Uniform(1, 120), rh = OneIn(8) ? 2 : Uniform(1, 120);
        s << "stretch " << Around(w) << ' ' << Around(h) << ' ' << dw << ' ' << dh << ' ' << Uniform(-30, sw) << ' '
          << Uniform(-30, sh) << ' ' << rw << ' ' << rh << "\n";
        what << "StretchBlt";
        break;
      }
    }
    // The one "hash" of the case, which CompareCases counts on both for matching frames and for
    // swapping in a dump.
    s << "hash\n";
    label = "case " + std::to_string(index) + " (" + what.str() + ")";
    return s.str();
  }

 private:
  std::mt19937_64 rng_;
};

TEST(WineCompare, RandomPrimitivesMatchGdi) {
  RandomCases random(20261215);
  std::vector<std::string> cases, labels;
  for (int i = 0; i < 6000; ++i) {
    std::string label;
    cases.push_back(random.Case(i, label));
    labels.push_back(label);
  }
  CompareCases("random", "", cases, labels);
}

TEST(WineCompare, StretchToEverySizeMatchesGdi) {
  std::vector<std::string> cases, labels;
  auto add = [&](int surfaceW, int surfaceH, int w, int h, int sx, int sy, int sw, int sh) {
    std::ostringstream s;
    s << "surface " << surfaceW << ' ' << surfaceH << "\nclear 5\nstretch 0 0 " << w << ' ' << h << ' ' << sx << ' '
      << sy << ' ' << sw << ' ' << sh << "\nhash\n";
    cases.push_back(s.str());
    labels.push_back("320x320 from (" + std::to_string(sx) + "," + std::to_string(sy) + ") " + std::to_string(sw) +
                     "x" + std::to_string(sh) + " to " + std::to_string(w) + "x" + std::to_string(h));
  };
  // Four sweeps: width alone, height alone, both together, and one growing while the other
  // shrinks, from 1x320 to 320x1.
  for (int n = 1; n <= 320; ++n) {
    add(320, 320, n, 320, 0, 0, 320, 320);
    add(320, 320, 320, n, 0, 0, 320, 320);
    add(320, 320, n, n, 0, 0, 320, 320);
    add(320, 320, n, 321 - n, 0, 0, 320, 320);
  }
  for (auto [w, h] : {std::pair{640, 480}, {700, 7}, {7, 700}, {321, 321}, {699, 350}, {640, 640}}) {
    add(700, 700, w, h, 0, 0, 320, 320);
  }
  add(700, 700, 640, 640, 10, 10, 33, 47);
  // The source rectangle runs from 300 to 340 in a picture 320 wide and high, so half of it in
  // each direction lies outside.
  add(700, 700, 500, 300, 300, 300, 40, 40);
  // The preamble makes the source once. It outlives each new surface, so the cases need not build
  // it again.
  CompareCases("stretch", "source 320 320 99\n", cases, labels);
}

// The corners of each rule: every direction and length of short lines,
// every small ellipse box, the one-pixel stretches, empty and repeated
// points, and the coordinates where far points are cut down.
TEST(WineCompare, HandPickedCasesMatchGdi) {
  std::vector<std::string> cases, labels;
  auto add = [&](const std::string& label, const std::string& body, int w = 40, int h = 40) {
    cases.push_back("surface " + std::to_string(w) + " " + std::to_string(h) + "\nclear " +
                    std::to_string(cases.size()) + "\nbrush 00ff00\n" + body + "hash\n");
    labels.push_back(label);
  };
  for (int width : {1, 2, 3, 4}) {
    for (int x = -12; x <= 12; ++x) {
      for (int y = -12; y <= 12; ++y) {
        // Keeps the ends on the outer ring and those within one pixel of an axis: (12,7) and (1,7)
        // are drawn, (5,7) is not.
        if (std::abs(x) != 12 && std::abs(y) != 12 && std::abs(x) > 1 && std::abs(y) > 1) continue;
        add("line to (" + std::to_string(x) + "," + std::to_string(y) + ") pen " + std::to_string(width),
            "pen ff0000 " + std::to_string(width) + "\nmove 20 20\nline " + std::to_string(20 + x) + " " +
                std::to_string(20 + y) + "\n");
      }
    }
  }
  for (int width : {1, 2}) {
    for (int w = 0; w <= 24; ++w) {
      for (int h = 0; h <= 24; ++h) {
        // The same two to one limit as in the random ellipses: 10x20 is drawn, 10x21 is not, and
        // 2x24 is, being thin.
        if (w > 2 && h > 2 && (w > 2 * h || h > 2 * w)) continue;
        add("ellipse " + std::to_string(w) + "x" + std::to_string(h) + " pen " + std::to_string(width),
            "pen ff0000 " + std::to_string(width) + "\nellipse 7 6 " + std::to_string(7 + w) + " " +
                std::to_string(6 + h) + "\n");
      }
    }
  }
  for (const char* body : {"poly 2 5 5 30 20\n", "poly 3 5 5 5 5 5 5\n", "poly 4 5 5 30 20 30 20 5 5\n",
                           "poly 5 20 20 17 -6 20 -71 23 -6 20 20\n", "poly 4 10 10 30 10 30 30 10 30\n",
                           "poly 6 2 2 38 2 2 38 38 38 20 -5 2 2\n"}) {
    for (int width : {1, 2}) add(std::string("polygon ") + body, "pen ff0000 " + std::to_string(width) + "\n" + body);
  }
  add("empty wide line", "pen ff0000 2\nmove 20 20\nline 20 20\n");
  add("empty wide line at the edge", "pen ff0000 2\nmove 0 0\nline 0 0\n");
  // 268435456 is 0x10000000, the distance the random far lines start from. The list has values on
  // it, one below it and beyond it, in both directions.
  for (const char* far : {"268435456 20", "-268435456 20", "268435455 20", "20 268435456", "20 -268435456",
                          "268435463 -268435463", "2000000000 7"}) {
    add(std::string("far line to ") + far, std::string("pen ff0000 1\nmove 3 9\nline ") + far + "\n");
  }
  for (const char* blit : {"stretch 5 5 1 20 0 0 2 20\n", "stretch 5 5 20 1 0 0 20 2\n", "stretch 5 5 1 1 0 0 2 2\n",
                           "stretch 5 5 1 20 -1 0 2 20\n", "stretch -3 -4 30 33 -5 -6 20 20\n",
                           "stretch 0 0 40 40 10 10 20 20\n", "stretch 0 0 7 40 15 -10 30 30\n",
                           "stretch 2 2 35 35 0 0 1 1\n", "stretch 0 0 40 40 29 29 5 5\n"}) {
    add(std::string("source 30x30, ") + blit, std::string("source 30 30 77\n") + blit);
    add(std::string("clipped, source 30x30, ") + blit, std::string("source 30 30 77\nclip 8 3 27 31\n") + blit);
  }
  CompareCases("picked", "", cases, labels);
}

// Gives the path of a raw dump that both sides load. If the bitmap is absent or refused, noise of
// the same size takes its place; the comparison still holds, since both read the same file.
fs::path FacePicture() {
  fs::create_directories(kOutDir);
  const fs::path raw = kOutDir / "face.raw";
  Surface picture(320, 320, 0);
  const fs::path bmp = fs::path(CORVANEL_SOURCE_DIR) / "assets" / "face.bmp";
  bool loaded = false;
  if (fs::exists(bmp)) {
    std::ifstream f(bmp, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    BmpReadResult read = ReadBmp(bytes);
    if (read.ok) {
      picture = std::move(read.image);
      loaded = true;
    }
  }
  if (!loaded) FillNoise(picture, 2026);
  // Written aside and renamed, as tests running beside this one may be reading it.
  const fs::path written = kOutDir / ("face.raw." + std::to_string(getpid()));
  gdiref::WriteRawDump(written.string(), picture.Width(), picture.Height(), picture.Pixels());
  // The process number gives each writer its own file. Both names lie in the same directory, so
  // the rename replaces the old file in one step and a reader sees either the old or the new one
  // whole.
  fs::rename(written, raw);
  return raw;
}

// Each size is a test of its own, so the sizes run side by side.
class WineDayTest : public testing::TestWithParam<std::pair<int, int>> {};

// Works like CompareCases, but one "day" command yields all 86400 frames, so the index of a hash
// is the second of the day. Just the first differing second is drawn again, with "dayframe", to
// get pictures.
TEST_P(WineDayTest, EverySecondOfTheDayMatchesGdi) {
  if (!WineWanted()) GTEST_SKIP() << "CORVANEL_SKIP_WINE=1";
  const fs::path picture = FacePicture();
  const auto [w, h] = GetParam();
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  const std::string script = "picture " + picture.string() + "\nday " + std::to_string(w) + " " + std::to_string(h) + "\n";
  ASSERT_TRUE(fs::exists(CORVANEL_WINE64)) << CORVANEL_WINE64 << " is missing: install wine64";
  ASSERT_TRUE(fs::exists(CORVANEL_GDIREF_EXE)) << CORVANEL_GDIREF_EXE << " is missing: build the gdiref target";
  const auto started = std::chrono::steady_clock::now();
  std::vector<uint64_t> reference;
  std::string why;
  bool ran = false;
  std::thread wine([&] { ran = RunReference("day_" + size, script, reference, why); });
  CanvasBackend ours;
  std::string bad;
  const bool parsed = gdiref::RunScript(script, ours, bad);
  // Joined ahead of the ASSERT lines, which could otherwise return while the thread still runs and
  // writes to these locals.
  wine.join();
  std::printf("day %s: %zu frames compared in %.1f s\n", size.c_str(), ours.hashes.size(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  ASSERT_TRUE(parsed) << bad;
  ASSERT_TRUE(ran) << why;
  ASSERT_EQ(reference.size(), ours.hashes.size());
  // Together with the check above, this makes it valid to index both lists up to 86399 below.
  ASSERT_EQ(ours.hashes.size(), 86400u);
  int mismatches = 0;
  int firstSecond = -1;
  for (int second = 0; second < 86400; ++second) {
    // The counter is raised just for seconds that differ, as && stops at the first false part; its
    // old value is 0 once, which marks the first such second.
    if (reference[second] != ours.hashes[second] && mismatches++ == 0) firstSecond = second;
  }
  if (mismatches == 0) return;
  // Size and second are both in the name, so tests for other sizes running at the same time do not
  // overwrite these files.
  const std::string stem = "day_" + size + "_" + std::to_string(firstSecond);
  const fs::path refRaw = kOutDir / (stem + "_reference.raw");
  const fs::path ourRaw = kOutDir / (stem + "_ours.raw");
  const std::string frame = "picture " + picture.string() + "\ndayframe " + std::to_string(w) + " " +
                            std::to_string(h) + " " + std::to_string(firstSecond) + " ";
  std::vector<uint64_t> unused;
  RunReference(stem, frame + refRaw.string() + "\n", unused, why);
  CanvasBackend again;
  gdiref::RunScript(frame + ourRaw.string() + "\n", again, bad);
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", firstSecond / 3600, firstSecond / 60 % 60, firstSecond % 60);
  ADD_FAILURE() << size << ": " << mismatches << " of 86400 frames differ, the first at " << time << ": "
                << WriteComparison(stem, refRaw, ourRaw);
}

// Besides the face's own 320x320, these cover odd sizes, strongly unequal sides and a single
// pixel, where the stretch and the scaling of the hands round the most.
INSTANTIATE_TEST_SUITE_P(Sizes, WineDayTest,
                         testing::Values(std::pair{320, 320}, std::pair{241, 187}, std::pair{200, 150},
                                         std::pair{320, 100}, std::pair{17, 9}, std::pair{1, 1}, std::pair{3, 320}),
                         [](const testing::TestParamInfo<std::pair<int, int>>& size) {
                           // GoogleTest accepts just letters, digits and underscores in these
                           // names, so the sides are joined by an "x", as in 320x100.
                           return std::to_string(size.param.first) + "x" + std::to_string(size.param.second);
                         });

}  // namespace
}  // namespace corvanel::render
