#pragma once

#include <functional>
#include <optional>

#include "render/canvas.h"
#include "render/hand_geometry.h"
#include "render/surface.h"

namespace corvanel::render {

// bmpFace holds the face scaled to the client size (ScaleFace), bmpWork the
// frame: a tick redraws it only where hands moved and returns that rectangle,
// which the host copies into the frame on show (bmpTop, its own picture) at once.
class Frame {
 public:
  // Keeps the original picture, so the face can be scaled again at any
  // size. `largePicture`, when given, is the same face drawn twice as
  // large; it serves wherever WantsLargerFace says so.
  explicit Frame(Surface facePicture, Surface largePicture = {});
  // The same, with the larger picture made only when a surface first needs
  // it: most screens never do, and it is four times the plain one's memory.
  // An empty result leaves the plain picture to serve at every size.
  using PictureSource = std::function<Surface()>;
  Frame(Surface facePicture, PictureSource largePicture);

  // Builds the surfaces for a client area (before the window is first shown).
  void FormCreate(Size clientSize);
  // The surfaces follow a new client size; the face is scaled again from
  // the original picture, once per size. The same size does nothing.
  void FormResize(Size clientSize);

  // Composes the frame for `time` on bmpWork and returns the part that
  // differs from the frame before (empty when nothing does; all of it after
  // a create or a resize).
  Rect Tick(WallTime time);
  // Composes the whole frame from the face, whatever came before.
  Rect ComposeFull(WallTime time);

  const Surface& Work() const { return bmpWork; }
  const Surface& Face() const { return bmpFace; }
  Size GetSize() const { return bmpWork.GetSize(); }

 private:
  void Build(Size clientSize);
  const Surface& PictureFor(Size size);
  HandShapes HandsAt(WallTime time);

  Surface picture_;
  Surface largePicture_;
  PictureSource makeLarge_;
  Surface bmpFace;
  Surface bmpWork;
  // The hands bmpWork shows; empty when it holds no frame of this size.
  std::optional<HandShapes> workHands_;
  // The minute, hour and day hands at this size for the hour and minute of
  // placedAt_: placing them takes trigonometry, and they move once a minute.
  HandShapes placed_{};
  std::optional<WallTime> placedAt_;
};

// What changes between two frames of one size: the rectangle holding every
// pixel that a hand which moved may paint, in either frame, pen included.
// Hands that stayed put do not count.
Rect ChangedBounds(const HandShapes& before, const HandShapes& after);

}  // namespace corvanel::render
