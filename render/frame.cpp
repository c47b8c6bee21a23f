#include "render/frame.h"

#include <algorithm>
#include <cstring>
#include <memory>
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

// The watch's drawing order, leaving out the hands that cannot reach
// `clip`: under the clip their pixels would all be dropped anyway.
void DrawHandsMeeting(Canvas& canvas, const HandShapes& shapes, Rect clip) {
  canvas.SetClip(clip);
  if (!Intersect(Bounds(shapes.second), clip).Empty()) DrawSecondHand(canvas, shapes.second);
  if (!Intersect(Bounds(shapes.minute), clip).Empty()) DrawMinuteHand(canvas, shapes.minute);
  if (!Intersect(Bounds(shapes.hour, shapes.day), clip).Empty()) DrawHourHand(canvas, shapes.hour, shapes.day);
}

}  // namespace

Rect ChangedBounds(const HandShapes& before, const HandShapes& after) {
  Rect r;
  if (before.second != after.second) r = Union(r, Union(Bounds(before.second), Bounds(after.second)));
  if (before.minute != after.minute) r = Union(r, Union(Bounds(before.minute), Bounds(after.minute)));
  if (before.hour != after.hour || before.day != after.day)
    r = Union(r, Union(Bounds(before.hour, before.day), Bounds(after.hour, after.day)));
  return r;
}

namespace {
// A source that hands out copies of a picture it keeps.
Frame::PictureSource Keeping(Surface picture) {
  if (picture.Width() == 0 || picture.Height() == 0) return {};
  return [kept = std::make_shared<const Surface>(std::move(picture))] { return *kept; };
}
}  // namespace

Frame::Frame(PictureSource facePicture, PictureSource largePicture)
    : facePicture_(std::move(facePicture)), largePicture_(std::move(largePicture)) {}

Frame::Frame(Surface facePicture, Surface largePicture)
    : Frame(Keeping(std::move(facePicture)), Keeping(std::move(largePicture))) {}

void Frame::FormCreate(Size clientSize) { Build(clientSize); }

void Frame::FormResize(Size clientSize) {
  if (clientSize == bmpFace.GetSize()) return;
  Build(clientSize);
}

void Frame::Build(Size clientSize) {
  const int32_t w = std::max(clientSize.width, 0);
  const int32_t h = std::max(clientSize.height, 0);
  bmpFace.SetSize(w, h, kWhite);
  if (w > 0 && h > 0) {
    Surface picture;
    if (WantsLargerFace({w, h}) && largePicture_) picture = largePicture_();
    if (picture.Width() == 0 && facePicture_) picture = facePicture_();
    // Without a picture the face is white.
    if (picture.Width() > 0) {
      ScaleFace(picture, bmpFace);
    } else {
      bmpFace.Fill(bmpFace.Bounds(), kWhite);
    }
  }
  hands_.reset();
  placedAt_.reset();
}

// The same shapes as AllHandPoints(time, size); only the second hand is
// placed at every tick.
HandShapes Frame::HandsAt(WallTime time) {
  const Size size = bmpFace.GetSize();
  if (!placedAt_ || placedAt_->hour != time.hour || placedAt_->minute != time.minute) {
    placed_.minute = MinuteHandPoints(time.minute, size);
    placed_.hour = HourHandPoints(time.hour, time.minute, size);
    placed_.day = DayHandPoints(time.hour, time.minute, size);
    placedAt_ = time;
  }
  placed_.second = SecondHandPoints(time.second, size);
  return placed_;
}

Rect Frame::Tick(WallTime time) {
  const Size size = bmpFace.GetSize();
  // Nothing to draw on; the hands are not even defined at width zero.
  if (size.width == 0 || size.height == 0) return {};
  const HandShapes hands = HandsAt(time);
  // Wherever the old hands or the new ones may lie: the face goes back
  // there and every hand is drawn again, so overlapping hands keep their order.
  const Rect damage = hands_ ? Intersect(ChangedBounds(*hands_, hands), bmpFace.Bounds()) : bmpFace.Bounds();
  hands_ = hands;
  return damage;
}

void Frame::Draw(Rect area, Surface& bmpTop) const {
  const Rect r = Intersect(Intersect(area, bmpFace.Bounds()), bmpTop.Bounds());
  if (r.Empty()) return;
  // Row by row: one move of a whole surface takes the string-copy path,
  // which crawls where both buffers start at the same offset in a page.
  CopyRect(bmpFace, bmpTop, r);
  if (!hands_) return;
  Canvas canvas(bmpTop);
  DrawHandsMeeting(canvas, *hands_, r);
}

}  // namespace corvanel::render
