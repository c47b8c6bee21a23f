#include "render/frame.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

Frame::Frame(Surface facePicture, Surface largePicture)
    : picture_(std::move(facePicture)), largePicture_(std::move(largePicture)) {}

Frame::Frame(Surface facePicture, PictureSource largePicture)
    : picture_(std::move(facePicture)), makeLarge_(std::move(largePicture)) {}

const Surface& Frame::PictureFor(Size size) {
  const bool larger = size.width > picture_.Width() || size.height > picture_.Height();
  if (!larger) return picture_;
  if (makeLarge_) {
    largePicture_ = makeLarge_();
    makeLarge_ = nullptr;
  }
  return largePicture_.Width() > 0 ? largePicture_ : picture_;
}

void Frame::FormCreate(Size clientSize) { Build(clientSize); }

void Frame::FormResize(Size clientSize) {
  if (clientSize == bmpWork.GetSize()) return;
  Build(clientSize);
}

void Frame::Build(Size clientSize) {
  const int32_t w = std::max(clientSize.width, 0);
  const int32_t h = std::max(clientSize.height, 0);
  // New bitmaps start white; the face is stretched again from the picture
  // at every size, so no part of it is lost to an earlier, smaller window.
  bmpFace.SetSize(w, h, kWhite);
  if (w > 0 && h > 0) {
    const Surface& picture = PictureFor({w, h});
    Canvas(bmpFace).StretchBlt(0, 0, w, h, picture, 0, 0, picture.Width(), picture.Height());
  }
  bmpWork.SetSize(w, h, kWhite);
  workHands_.reset();
  placedAt_.reset();
}

// The same shapes as AllHandPoints(time, size); only the second hand is
// placed at every tick.
HandShapes Frame::HandsAt(WallTime time) {
  const Size size = bmpWork.GetSize();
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
  const Size size = bmpWork.GetSize();
  // Nothing to draw on; the hands are not even defined at width zero.
  if (size.width == 0 || size.height == 0) return {};
  if (!workHands_) return ComposeFull(time);
  const HandShapes hands = HandsAt(time);
  // Put the face back wherever the old hands or the new ones may lie, and
  // draw every hand again there, so overlapping hands keep their order.
  const Rect damage = Intersect(ChangedBounds(*workHands_, hands), bmpWork.Bounds());
  if (damage.Empty()) return {};
  CopyRect(bmpFace, bmpWork, damage);
  Canvas canvas(bmpWork);
  DrawHandsMeeting(canvas, hands, damage);
  workHands_ = hands;
  return damage;
}

Rect Frame::ComposeFull(WallTime time) {
  const Size size = bmpWork.GetSize();
  if (size.width == 0 || size.height == 0) return {};
  const HandShapes hands = HandsAt(time);
  // Row by row: one move of the whole surface takes the string-copy path,
  // which crawls where both buffers start at the same offset in a page.
  CopyRect(bmpFace, bmpWork, bmpWork.Bounds());
  Canvas canvas(bmpWork);
  DrawHands(canvas, hands);
  workHands_ = hands;
  return bmpWork.Bounds();
}

}  // namespace corvanel::render
