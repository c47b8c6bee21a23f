#pragma once

#include <functional>
#include <optional>

#include "render/canvas.h"
#include "render/hand_geometry.h"
#include "render/surface.h"

namespace corvanel::render {

// bmpFace holds the face scaled to the client size (ScaleFace). A tick
// moves the hands and returns the rectangle where the frame changed; the
// host draws that part into the frame it shows (bmpTop, its own picture),
// which is the work surface the frame is composed on.
class Frame {
 public:
  // Makes the face picture for a new size; an empty result leaves the face white.
  using PictureSource = std::function<Surface()>;
  // `facePicture` is asked at every new size and let go once the face is
  // scaled, so no picture stays beside bmpFace. `largePicture`, when given,
  // is the same face drawn twice as large, asked instead wherever
  // WantsLargerFace says so; an empty one leaves the plain face to serve.
  explicit Frame(PictureSource facePicture, PictureSource largePicture = {});
  // The same with pictures at hand, kept for every size (tools and tests).
  explicit Frame(Surface facePicture, Surface largePicture = {});

  // Builds the face for a client area (before the window is first shown).
  void FormCreate(Size clientSize);
  // The face follows a new client size, scaled again from the picture, so
  // no part of it is lost to an earlier, smaller window. The same size does nothing.
  void FormResize(Size clientSize);

  // Moves the hands to `time` and returns the part of the frame that
  // differs from the one before (empty when nothing does; all of it after
  // a create or a resize).
  Rect Tick(WallTime time);
  // Composes `area` of the frame into bmpTop, a surface of the frame's
  // size: the face with the hands of the last tick over it. Pixels outside
  // `area` are not touched; before the first tick it is the face alone.
  void Draw(Rect area, Surface& bmpTop) const;

  const Surface& Face() const { return bmpFace; }
  Size GetSize() const { return bmpFace.GetSize(); }

 private:
  void Build(Size clientSize);
  HandShapes HandsAt(WallTime time);

  PictureSource facePicture_;
  PictureSource largePicture_;
  Surface bmpFace;
  // The hands the frame shows; empty until the first tick at this size.
  std::optional<HandShapes> hands_;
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
