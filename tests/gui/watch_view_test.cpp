#include "app/qt/watch_window.h"

#include <gtest/gtest.h>

#include <QImage>

#include "app/qt/application.h"
#include "assets/assets.h"
#include "render/bmp.h"

namespace corvanel::qt {
namespace {

// Whatever the picture the window is painted into, the watch area holds
// the same frame: drawn straight into a picture of 32-bit words, drawn
// apart and painted into any other (24-bit here). Only the label, whose
// text blends by the picture's format, is left out.
TEST(WatchViewTest, EveryKindOfPictureGetsTheSameFrame) {
  int argc = 1;
  char name[] = "corvanel";
  char* argv[] = {name, nullptr};
  Application application(argc, argv);
  WatchWindow window([] { return render::ReadBmp(assets::FaceBmp()).image; }, {});
  const QRect label = [&] {
    const render::Rect r = window.LabelShown().rect;
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }();

  const auto painted = [&](QImage::Format format) {
    QImage picture(window.size(), format);
    picture.fill(Qt::magenta);
    window.render(&picture);
    return picture.convertToFormat(QImage::Format_RGB888);
  };
  const QImage straight = painted(QImage::Format_RGB32);
  const QImage apart = painted(QImage::Format_RGB888);
  const int top = window.height() - 320;
  for (int y = top; y < window.height(); ++y)
    for (int x = 0; x < window.width(); ++x) {
      if (label.contains(x, y - top)) continue;
      const QRgb a = straight.pixel(x, y);
      ASSERT_NE(a, QColor(Qt::magenta).rgb()) << "not drawn at " << x << "," << y;
      ASSERT_EQ(a, apart.pixel(x, y)) << "at " << x << "," << y;
    }
}

}  // namespace
}  // namespace corvanel::qt
