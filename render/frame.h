#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "render/canvas.h"
#include "render/hand_geometry.h"
#include "render/surface.h"

namespace corvanel::render {

// The three surfaces of the watch and the frame composed on them each tick.
// bmpFace holds the face picture stretched to the client size, bmpWork the
// frame under composition, bmpTop the frame on show. A finished tick
// reaches the display whole: bmpWork and bmpTop trade places, so no second
// full copy is made and no half-drawn frame is ever on show (a whole frame
// is drawn on bmpTop itself, between two reads by the host). Display()
// may therefore name another buffer after every composed frame; read it anew.
class Frame {
 public:
  // Keeps the original picture, so the face can be stretched again at any
  // size. `largePicture`, when given, is the same face drawn larger; it
  // serves whenever the surface is larger than the plain picture.
  explicit Frame(Surface facePicture, Surface largePicture = {});
  // The same, with the larger picture made only when a surface first needs
  // it: most screens never do, and it is four times the plain one's memory.
  // An empty result leaves the plain picture to serve at every size.
  using PictureSource = std::function<Surface()>;
  Frame(Surface facePicture, PictureSource largePicture);

  // Builds the surfaces for a client area (before the window is first shown).
  void FormCreate(Size clientSize);
  // The surfaces follow a new client size; the face is stretched again from
  // the original picture. The same size does nothing.
  void FormResize(Size clientSize);

  // Composes the frame for `time` and returns the part of bmpTop that
  // changed (empty when nothing did). The first frame after a create or a
  // resize is composed in full; after that only the rectangles the old and
  // new hands cover are restored and redrawn.
  Rect Tick(WallTime time);
  // Composes the whole frame from the face, whatever came before.
  Rect ComposeFull(WallTime time);

  const Surface& Display() const { return bmpTop; }
  // The picture the face is stretched from at `size`; makes the larger
  // picture if this is the first size that needs it.
  const Surface& PictureFor(Size size);
  const Surface& Face() const { return bmpFace; }
  Size GetSize() const { return bmpWork.GetSize(); }

 private:
  Rect Compose(WallTime time, bool full);
  void Build(Size clientSize);
  HandShapes HandsAt(WallTime time);
  void PlaceSecondHands();
  // Draws on `target`, the surface `canvas` draws on.
  void DrawHandsMeeting(Canvas& canvas, Surface& target, const HandShapes& shapes, uint16_t second,
                        Rect clip) const;

  const Surface& Picture() const;

  // The plain picture; while the surfaces are of its size, bmpFace holds it
  // instead and this is empty.
  Surface picture_;
  bool faceIsPicture_ = false;
  Surface largePicture_;
  PictureSource makeLarge_;
  Surface bmpFace;
  Surface bmpWork;
  Surface bmpTop;
  // The hands each surface holds; empty when its pixels are not a frame of
  // the current size.
  std::optional<HandShapes> workHands_;
  std::optional<HandShapes> topHands_;
  // The hands at the current size, so a tick does not place them again:
  // the second hand's 60 places, placed with the size, the others for the
  // hour and minute they were last placed at.
  std::array<SecondHandShape, 60> secondHands_{};
  // The pixels the second hand paints at each of its 60 places at the
  // current size, as runs of one row: all black, so a tick lays them down
  // without drawing the line and the counterweight's outline and fill again.
  struct Run {
    int32_t y, left, right;  // [left, right) on row y
  };
  std::array<std::vector<Run>, 60> secondStamps_;
  HandShapes placed_{};
  std::optional<WallTime> placedAt_;
};

// What changes between two frames of one size: the rectangle holding every
// pixel that a hand which moved may paint, in either frame, pen included.
// Hands that stayed put do not count.
Rect ChangedBounds(const HandShapes& before, const HandShapes& after);

}  // namespace corvanel::render
