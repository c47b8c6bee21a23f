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

const Surface& Frame::Picture() const { return faceIsPicture_ ? bmpFace : picture_; }

const Surface& Frame::PictureFor(Size size) {
  const Surface& picture = Picture();
  const bool larger = size.width > picture.Width() || size.height > picture.Height();
  if (!larger) return picture;
  if (makeLarge_) {
    largePicture_ = makeLarge_();
    makeLarge_ = nullptr;
  }
  return largePicture_.Width() > 0 ? largePicture_ : picture;
}

void Frame::FormCreate(Size clientSize) { Build(clientSize); }

void Frame::FormResize(Size clientSize) {
  if (clientSize == bmpWork.GetSize()) return;
  Build(clientSize);
}

void Frame::Build(Size clientSize) {
  const int32_t w = std::max(clientSize.width, 0);
  const int32_t h = std::max(clientSize.height, 0);
  const bool ownSize = w > 0 && h > 0 && Size{w, h} == Picture().GetSize();
  if (ownSize) {
    // At its own size the face is the picture, one to one: bmpFace holds
    // the picture itself rather than a copy of it.
    if (!faceIsPicture_) {
      bmpFace = std::move(picture_);
      picture_ = Surface();
      faceIsPicture_ = true;
    }
  } else {
    if (faceIsPicture_) {
      picture_ = std::move(bmpFace);
      bmpFace = Surface();
      faceIsPicture_ = false;
    }
    // New bitmaps start white; the face is stretched again from the picture
    // at every size, so no part of it is lost to an earlier, smaller window.
    bmpFace.SetSize(w, h, kWhite);
    if (w > 0 && h > 0) {
      const Surface& picture = PictureFor({w, h});
      Canvas(bmpFace).StretchBlt(0, 0, w, h, picture, 0, 0, picture.Width(), picture.Height());
    }
  }
  bmpWork.SetSize(w, h, kWhite);
  bmpTop.SetSize(w, h, kWhite);
  if (w > 0 && h > 0) {
    PlaceSecondHands();
  } else {
    for (std::vector<Run>& runs : secondStamps_) runs.clear();
  }
  workHands_.reset();
  topHands_.reset();
  placedAt_.reset();
}

// The watch's drawing order, leaving out the hands that cannot reach `clip`;
// under the clip their pixels would all be dropped anyway. The second hand
// is laid down from its stamp where it has one.
void Frame::DrawHandsMeeting(Canvas& canvas, Surface& target, const HandShapes& shapes, uint16_t second,
                             Rect clip) const {
  if (!Intersect(Bounds(shapes.second), clip).Empty()) {
    if (second < secondStamps_.size() && !secondStamps_[second].empty()) {
      for (const Run& run : secondStamps_[second]) {
        if (run.y < clip.top || run.y >= clip.bottom) continue;
        const int32_t left = std::max(run.left, clip.left);
        const int32_t right = std::min(run.right, clip.right);
        if (left < right) std::fill(target.Row(run.y) + left, target.Row(run.y) + right, kBlack);
      }
    } else {
      DrawSecondHand(canvas, shapes.second);
    }
  }
  if (!Intersect(Bounds(shapes.minute), clip).Empty()) DrawMinuteHand(canvas, shapes.minute);
  if (!Intersect(Bounds(shapes.hour, shapes.day), clip).Empty()) DrawHourHand(canvas, shapes.hour, shapes.day);
}

// Places the second hand at each of its 60 places for the new size, and
// draws it there on bmpWork, which holds no frame between a size change and
// the first tick, keeping what it painted. Every pixel of the hand is
// black: a pixel inside the hand's bounds that was white before and is
// black after is the hand's.
void Frame::PlaceSecondHands() {
  const Size size = bmpWork.GetSize();
  Canvas canvas(bmpWork);
  for (uint16_t s = 0; s < secondStamps_.size(); ++s) {
    std::vector<Run>& runs = secondStamps_[s];
    runs.clear();
    const SecondHandShape& shape = secondHands_[s] = SecondHandPoints(s, size);
    const Rect bounds = Intersect(Bounds(shape), bmpWork.Bounds());
    if (bounds.Empty()) continue;
    bmpWork.Fill(bounds, kWhite);
    DrawSecondHand(canvas, shape);
    for (int32_t y = bounds.top; y < bounds.bottom; ++y) {
      const Pixel* row = bmpWork.Row(y);
      for (int32_t x = bounds.left; x < bounds.right; ++x) {
        if (row[x] != kBlack) continue;
        const int32_t left = x;
        while (x < bounds.right && row[x] == kBlack) ++x;
        runs.push_back({y, left, x});
      }
    }
  }
}

// The same shapes as AllHandPoints(time, size): placing a hand is pure, so
// a shape placed once for this size serves again. The second hand's 60
// places were all placed with the size.
HandShapes Frame::HandsAt(WallTime time) {
  const Size size = bmpWork.GetSize();
  if (!placedAt_ || placedAt_->hour != time.hour || placedAt_->minute != time.minute) {
    placed_.minute = MinuteHandPoints(time.minute, size);
    placed_.hour = HourHandPoints(time.hour, time.minute, size);
    placed_.day = DayHandPoints(time.hour, time.minute, size);
    placedAt_ = time;
  }
  if (time.second < secondHands_.size()) {
    placed_.second = secondHands_[time.second];
  } else {
    placed_.second = SecondHandPoints(time.second, size);
  }
  return placed_;
}

Rect Frame::Tick(WallTime time) { return Compose(time, false); }

Rect Frame::ComposeFull(WallTime time) { return Compose(time, true); }

Rect Frame::Compose(WallTime time, bool full) {
  const Size size = bmpWork.GetSize();
  // Nothing to draw on; the hands are not even defined at width zero.
  if (size.width == 0 || size.height == 0) return {};
  const HandShapes hands = HandsAt(time);
  if (!full && topHands_ && *topHands_ == hands) return {};

  if (full || (!workHands_ && !topHands_)) {
    // A whole frame goes straight onto bmpTop: one copy of the face and the
    // hands, and no third surface pulled through the cache. The host reads
    // bmpTop only between calls, so it never sees the frame half drawn.
    std::copy(bmpFace.Pixels().begin(), bmpFace.Pixels().end(), bmpTop.Pixels().begin());
    Canvas top(bmpTop);
    DrawHands(top, hands);
    topHands_ = hands;
    return bmpTop.Bounds();
  }

  Canvas canvas(bmpWork);
  if (!workHands_) {
    std::copy(bmpFace.Pixels().begin(), bmpFace.Pixels().end(), bmpWork.Pixels().begin());
    DrawHands(canvas, hands);
  } else {
    // bmpWork holds the frame before the one on show: put the face back
    // wherever that frame's hands or the new ones may lie, and draw every
    // hand again there so overlapping hands keep their order.
    const Rect restore = Intersect(ChangedBounds(*workHands_, hands), bmpWork.Bounds());
    if (!restore.Empty()) {
      CopyRect(bmpFace, bmpWork, restore);
      canvas.SetClip(restore);
      DrawHandsMeeting(canvas, bmpWork, hands, time.second, restore);
      canvas.ClearClip();
    }
  }
  const Rect damage =
      topHands_ ? Intersect(ChangedBounds(*topHands_, hands), bmpTop.Bounds()) : bmpTop.Bounds();
  std::swap(bmpWork, bmpTop);
  workHands_ = topHands_;
  topHands_ = hands;
  return damage;
}

}  // namespace corvanel::render
