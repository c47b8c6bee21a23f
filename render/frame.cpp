#include "render/frame.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "render/face_scale.h"
#include "render/hand_drawing.h"

namespace corvanel::render {

namespace {

// Room around a shape's points for its outline: the two-pixel pen reaches
// one pixel past the line and the ellipse box's edge, the one-pixel pen
// includes the last column and row. Two pixels cover both.
constexpr int32_t kPenReach = 2;

class BoundsBuilder {
 public:
  void Add(Point p) {
    left_ = std::min(left_, p.x);
    top_ = std::min(top_, p.y);
    right_ = std::max(right_, p.x);
    bottom_ = std::max(bottom_, p.y);
  }
  void Add(Rect box) {
    Add(Point{box.left, box.top});
    Add(Point{box.right, box.bottom});
  }
  template <size_t N>
  void Add(const std::array<Point, N>& points) {
    for (Point p : points) Add(p);
  }
  Rect Get() const {
    return {left_ - kPenReach, top_ - kPenReach, right_ + 1 + kPenReach, bottom_ + 1 + kPenReach};
  }

 private:
  int32_t left_ = INT32_MAX;
  int32_t top_ = INT32_MAX;
  int32_t right_ = INT32_MIN;
  int32_t bottom_ = INT32_MIN;
};

Rect Bounds(const SecondHandShape& s) {
  BoundsBuilder b;
  b.Add(s.tip);
  b.Add(s.tail);
  b.Add(s.counterweight);
  return b.Get();
}
Rect Bounds(const MinuteHandShape& s) {
  BoundsBuilder b;
  b.Add(s.polygon);
  return b.Get();
}
// The day hand moves with the hour hand, minute by minute, so they go together.
Rect Bounds(const HourHandShape& s, const DayHandShape& d) {
  BoundsBuilder b;
  b.Add(s.polygon);
  b.Add(s.head);
  b.Add(s.circle);
  b.Add(d.pivot);
  b.Add(d.end);
  return b.Get();
}

void CopyRect(const Surface& from, Surface& to, Rect r) {
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::memcpy(to.Row(y) + r.left, from.Row(y) + r.left, static_cast<size_t>(r.Width()) * sizeof(Pixel));
}

// A source that hands out copies of a picture it keeps.
Frame::PictureSource Keeping(Surface picture) {
  if (picture.Width() == 0 || picture.Height() == 0) return {};
  return [kept = std::make_shared<const Surface>(std::move(picture))] { return *kept; };
}

}  // namespace

Frame::Frame(PictureSource facePicture, PictureSource largePicture, Pixel topByte)
    : facePicture_(std::move(facePicture)), largePicture_(std::move(largePicture)), topByte_(topByte) {}

Frame::Frame(Surface facePicture, Surface largePicture)
    : Frame(Keeping(std::move(facePicture)), Keeping(std::move(largePicture))) {}

void Frame::FormCreate(Size clientSize) { Build(clientSize); }

void Frame::FormResize(Size clientSize) {
  if (clientSize == bmpFace.GetSize()) return;
  Build(clientSize);
}

// The face is made anew at each size: none of the old face's pixels would
// survive the scaling, so none is copied.
void Frame::Build(Size clientSize) {
  const int32_t w = std::max(clientSize.width, 0);
  const int32_t h = std::max(clientSize.height, 0);
  hands_.reset();
  placedAt_.reset();
  bmpFace = Surface();
  Surface picture;
  if (w > 0 && h > 0) {
    if (WantsLargerFace({w, h}) && largePicture_) picture = largePicture_();
    if (picture.Width() == 0 && facePicture_) picture = facePicture_();
  }
  if (picture.Width() == 0 || picture.Height() == 0) {
    // Without a picture the face is white.
    bmpFace = Surface(w, h, kWhite | topByte_);
    return;
  }
  // The scaling writes every pixel of the face.
  bmpFace = Surface::ForOverwrite(w, h);
  ScaleFace(picture, bmpFace);
  if (topByte_ == 0) return;
  for (int32_t y = 0; y < h; ++y)
    for (Pixel& p : std::span<Pixel>(bmpFace.Row(y), static_cast<size_t>(w))) p |= topByte_;
}

// The same shapes as AllHandPoints(time, size); only the second hand is
// placed at every tick. Each hand's reach is reckoned where it is placed.
Frame::PlacedHands Frame::HandsAt(WallTime time) {
  const Size size = bmpFace.GetSize();
  const Rect frame = bmpFace.Bounds();
  if (!placedAt_ || placedAt_->hour != time.hour || placedAt_->minute != time.minute) {
    placed_.shapes.minute = MinuteHandPoints(time.minute, size);
    placed_.shapes.hour = HourHandPoints(time.hour, time.minute, size);
    placed_.shapes.day = DayHandPoints(time.hour, time.minute, size);
    placed_.minute = Intersect(Bounds(placed_.shapes.minute), frame);
    placed_.hourAndDay = Intersect(Bounds(placed_.shapes.hour, placed_.shapes.day), frame);
    placedAt_ = time;
  }
  placed_.shapes.second = SecondHandPoints(time.second, size);
  placed_.second = Intersect(Bounds(placed_.shapes.second), frame);
  return placed_;
}

Rect Frame::Tick(WallTime time) {
  const Size size = bmpFace.GetSize();
  // Nothing to draw on; the hands are not even defined at width zero.
  if (size.width == 0 || size.height == 0) return {};
  const PlacedHands hands = HandsAt(time);
  // Wherever the old hands or the new ones may lie: the face goes back
  // there and every hand is drawn again, so overlapping hands keep their order.
  Rect damage = bmpFace.Bounds();
  if (hands_) {
    const HandShapes& before = hands_->shapes;
    const HandShapes& after = hands.shapes;
    damage = {};
    if (before.second != after.second) damage = Union(damage, Union(hands_->second, hands.second));
    if (before.minute != after.minute) damage = Union(damage, Union(hands_->minute, hands.minute));
    if (before.hour != after.hour || before.day != after.day)
      damage = Union(damage, Union(hands_->hourAndDay, hands.hourAndDay));
  }
  hands_ = hands;
  return damage;
}

Rect Frame::Draw(Rect area, Surface& bmpWork) const {
  const Rect r = Intersect(area, Intersect(bmpFace.Bounds(), bmpWork.Bounds()));
  if (r.Empty()) return {};
  // Row by row: one move of a whole surface takes the string-copy path,
  // which crawls where both buffers start at the same offset in a page.
  CopyRect(bmpFace, bmpWork, r);
  if (!hands_) return r;
  // The watch's drawing order, leaving out the hands that cannot reach
  // `r`: under the clip their pixels would all be dropped anyway.
  Canvas canvas(bmpWork);
  canvas.SetClip(r);
  const Pixel ink = Ink();
  if (!Intersect(hands_->second, r).Empty()) DrawSecondHand(canvas, hands_->shapes.second, ink);
  if (!Intersect(hands_->minute, r).Empty()) DrawMinuteHand(canvas, hands_->shapes.minute, ink);
  if (!Intersect(hands_->hourAndDay, r).Empty()) DrawHourHand(canvas, hands_->shapes.hour, hands_->shapes.day, ink);
  return r;
}

}  // namespace corvanel::render
