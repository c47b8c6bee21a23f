#pragma once

#include <functional>
#include <optional>

#include "render/canvas.h"
#include "render/hand_geometry.h"
#include "render/surface.h"

namespace corvanel::render {

// bmpFace holds the face scaled to the client size (ScaleFace). A tick
// moves the hands and returns the rectangle where the frame changed; Draw
// composes that part on bmpWork, the host's picture that its window shows.
class Frame {
 public:
  // Makes the face picture for a new size, asked at each and let go once scaled,
  // so no picture stays beside bmpFace; an empty result leaves the face white.
  using PictureSource = std::function<Surface()>;
  // `largePicture`, the face drawn twice as large, is asked instead wherever
  // WantsLargerFace says so (an empty one: the plain face serves). Every word
  // drawn has `topByte` as its top byte (kOpaque where the host reads alpha).
  explicit Frame(PictureSource facePicture, PictureSource largePicture = {}, Pixel topByte = 0);
  // The same with pictures at hand, kept for every size (tools and tests).
  explicit Frame(Surface facePicture, Surface largePicture = {});

  // Builds the face for a client area (before the window is first shown).
  void FormCreate(Size clientSize);
  // The face follows a new client size, scaled again from the picture, so
  // no part of it is lost to an earlier, smaller window. The same size does nothing.
  void FormResize(Size clientSize);

  // Moves the hands to `time` and returns the part of the frame that
  // differs from the one before (empty when nothing does; all of it after
  // a create or a resize). It lies inside the frame.
  Rect Tick(WallTime time);
  // Composes `area` of the frame (the face, under the last tick's hands if any)
  // on bmpWork, which holds the frame from its top-left. Returns the part
  // drawn, `area` within both; nothing else is touched.
  Rect Draw(Rect area, Surface& bmpWork) const;

  const Surface& Face() const { return bmpFace; }
  // The hands' one colour, as Draw writes it.
  Pixel Ink() const { return kBlack | topByte_; }
  Size GetSize() const { return bmpFace.GetSize(); }

 private:
  // Hands with the parts of the frame each may paint, pen included.
  struct PlacedHands {
    HandShapes shapes;
    Rect second, minute, hourAndDay;
  };

  void Build(Size clientSize);
  PlacedHands HandsAt(WallTime time);

  PictureSource facePicture_;
  PictureSource largePicture_;
  Pixel topByte_;
  Surface bmpFace;
  // The hands the frame shows; empty until the first tick at this size.
  std::optional<PlacedHands> hands_;
  // The minute, hour and day hands at this size for the hour and minute of
  // placedAt_: placing them takes trigonometry, and they move once a minute.
  PlacedHands placed_{};
  std::optional<WallTime> placedAt_;
};

}  // namespace corvanel::render
