#pragma once

#include <span>

#include "render/surface.h"
#include "render/types.h"

namespace corvanel::render {

// Draws on a Surface exactly as the Windows graphics layer draws the same
// calls on a 32-bit DIB section: no anti-aliasing, solid pens and brushes,
// source copy. Only what the watch needs is here.
class Canvas {
 public:
  explicit Canvas(Surface& target) : target_(&target) {}

  // A solid pen; width 0 and 1 both give the one-pixel cosmetic pen.
  void SetPen(Pixel colour, int32_t width) {
    penColour_ = colour;
    penWidth_ = width;
  }
  void SetBrush(Pixel colour) { brushColour_ = colour; }
  Pixel PenColour() const { return penColour_; }
  int32_t PenWidth() const { return penWidth_; }

  // Limits every later call to the pixels inside `clip` (and the surface).
  // Pixels inside come out exactly as they would without the clip.
  void SetClip(Rect clip) { clip_ = clip; }
  void ClearClip() { clip_ = kNoClip; }

  void MoveToEx(int32_t x, int32_t y) { position_ = {x, y}; }
  void LineTo(int32_t x, int32_t y);
  Point Position() const { return position_; }

  // Alternate fill with the brush, then the outline with the pen; every
  // vertex is used as given, a repeated closing vertex included. Fewer
  // than 2 or more than 64 vertices draw nothing.
  void Polygon(std::span<const Point> points);
  // The ellipse inscribed in the box, filled with the brush, outlined with
  // the pen. Boxes whose width plus height exceeds about 8000 draw nothing.
  void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);

  // Source copy, one to one, clipped to both surfaces. Sizes must be
  // positive (the mirroring blits are not supported and draw nothing).
  void BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const Surface& source,
              int32_t sourceX, int32_t sourceY);
  // Source copy in the colour-on-colour stretch mode: pixels are dropped or
  // repeated, never blended.
  void StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const Surface& source,
                  int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight);

 private:
  static constexpr Rect kNoClip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};

  // The clip within the surface: where a call may write.
  Rect VisibleClip() const;

  Surface* target_;
  Pixel penColour_ = kBlack;
  int32_t penWidth_ = 1;
  Pixel brushColour_ = kWhite;
  Point position_{};
  Rect clip_ = kNoClip;
};

}  // namespace corvanel::render
