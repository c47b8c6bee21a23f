/*
 * Puts the label's text on a freshly drawn frame by choosing, pixel by pixel, between two prepared
 * pictures. Lay compares the label's present look with the last one painted and calls Paint only
 * when they differ. Paint refills both pictures, which Lay's loop then reads.
 */
#include "app/qt/label_picture.h"

#include <algorithm>

#include <QPainter>
#include <QWidget>

namespace corvanel::qt {

void LabelPicture::Lay(render::Rect reach, qreal ratio, QImage::Format format, render::Rect area,
                       render::Surface& bmpWork) {
  const Look look{reach, label_.geometry(), label_.font(), label_.palette(), ratio, format, frame_.GetSize()};
  if (!(look == look_)) Paint(look);
  // Every pixel there is the face's, or a hand's where it differs.
  const render::Surface& face = frame_.Face();
  for (int32_t y = area.top; y < area.bottom; ++y) {
    render::Pixel* out = bmpWork.Row(y);
    const render::Pixel* under = face.Row(y);
    const render::Pixel* overFace = overFace_.Row(y);
    const render::Pixel* overHand = overHand_.Row(y);
    // The test needs the bare frame still in `out`: laid twice, text would be taken for a hand.
    for (int32_t x = area.left; x < area.right; ++x) out[x] = out[x] == under[x] ? overFace[x] : overHand[x];
  }
}

void LabelPicture::Paint(const Look& look) {
  look_ = look;
  if (overFace_.GetSize() != look.frame) {
    overFace_ = render::Surface::ForOverwrite(look.frame.width, look.frame.height);
    overHand_ = render::Surface::ForOverwrite(look.frame.width, look.frame.height);
  }
  const render::Rect reach = render::Intersect(look.reach, overFace_.Bounds());
  const render::Surface& face = frame_.Face();
  for (int32_t y = reach.top; y < reach.bottom; ++y)
    std::copy(face.Row(y) + reach.left, face.Row(y) + reach.right, overFace_.Row(y) + reach.left);
  overHand_.Fill(reach, frame_.Ink());
  for (render::Surface* under : {&overFace_, &overHand_}) {
    // Wraps the surface's own memory without copying, so the painter writes straight into it.
    QImage picture(reinterpret_cast<uchar*>(under->Row(0)), under->Width(), under->Height(), under->Stride() * 4,
                   look.format);
    picture.setDevicePixelRatio(look.ratio);
    QPainter painter(&picture);
    // Empty flags leave out the window background, which would cover the face or ink.
    label_.render(&painter, label_.pos(), QRegion(), {});
  }
}

}  // namespace corvanel::qt
