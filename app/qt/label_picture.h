#pragma once

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRect>

#include "render/frame.h"

class QWidget;

namespace corvanel::qt {

// Label1 as the toolkit paints its text over the two things a frame shows
// under it, the face and a hand (one colour, never blended), painted again
// only when the label's look changes. A tick lays it over the frame it drew
// pixel by pixel, with no painter: the toolkit's paint allocates every time.
class LabelPicture {
 public:
  // `label` is a child of the watch area, whose picture shows `frame`; both outlive this.
  LabelPicture(QWidget& label, const render::Frame& frame) : label_(label), frame_(frame) {}

  // Lays the label over `area` of `bmpWork`, where the frame was just drawn.
  // `reach` holds all the label may paint (device pixels of the frame, at
  // `ratio` a logical pixel) and `area` lies within it; the text blends as
  // it does in a picture of `format`, the one bmpWork lies in.
  void Lay(render::Rect reach, qreal ratio, QImage::Format format, render::Rect area, render::Surface& bmpWork);

 private:
  // What the label's pixels depend on besides the frame under them.
  struct Look {
    render::Rect reach;
    QRect geometry;
    QFont font;
    QPalette palette;
    qreal ratio = 0;
    QImage::Format format = QImage::Format_Invalid;
    render::Size frame;
    bool operator==(const Look&) const = default;
  };
  // The label over the face and over a hand, within its reach.
  void Paint(const Look& look);

  QWidget& label_;
  const render::Frame& frame_;
  Look look_;
  // Of the frame's size, so the text lands on the same device pixels as in
  // the window's picture; only the rows of the label's reach are written,
  // and the pages of the others are never touched.
  render::Surface overFace_;
  render::Surface overHand_;
};

}  // namespace corvanel::qt
