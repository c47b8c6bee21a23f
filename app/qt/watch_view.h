#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QWidget>

#include "app/qt/label_picture.h"
#include "app/qt/wayland_transport.h"
#include "app/qt/x11_transport.h"
#include "render/frame.h"

class QPainter;

namespace corvanel::qt {

// The watch area (imgTop), sole owner of what the window shows of it, one
// device pixel per frame pixel. A tick composes the frame and Label1 once, in
// a picture a transport lends: the backing store on X11, sent past the
// toolkit's paint cycle; on Wayland the pictures of a surface of the area's
// own, which the toolkit's paints do not reach. Elsewhere the toolkit paints it.
class WatchView final : public QWidget {
 public:
  // `window` is the view's parent; `frame` outlives the view.
  WatchView(QWidget* window, const render::Frame& frame);

  // Label1, a child of the view, which the toolkit paints over it; a tick
  // past the toolkit that redraws the frame under it draws it again itself.
  void SetLabel(QWidget* label);

  // Before the window is first shown, its native window made: the view takes
  // its transports, and the window's first picture becomes what the server
  // shows at the map. `then` runs once the first paint of the area is on the screen.
  void BeforeFirstShow(std::function<void()> then);

  // Draws `damaged` of the frame into the window's picture and puts it on
  // the screen. Outside `damaged` nothing changed.
  void Present(render::Rect damaged);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Through `transport`, if there is one; false where it leaves the tick to
  // the toolkit's paint.
  bool PresentThrough(WatchTransport* transport, render::Rect damaged);
  // The one compose step: draws `stale` of the frame into bmpWork, a picture
  // of `format` at `ratio` device pixels a logical one, with all of `label`
  // (Label1's reach) where they meet, and lays Label1 over what it drew
  // there. No `label`: the toolkit paints it.
  void Compose(render::Surface& bmpWork, render::Rect stale, render::Rect label, qreal ratio, QImage::Format format);
  // Label1 was shown, hidden, moved or resized over the area's Wayland surface.
  void LabelChanged();
  // Label1 in device pixels of the frame at `ratio`, a pixel wider all round
  // than the toolkit may paint it; empty while it is hidden.
  render::Rect LabelReach(qreal ratio) const;
  // A picture of another kind than the window's stores: the frame drawn apart.
  void PaintApart(QPainter& painter, const QRegion& area);
  void FirstPaint(const std::function<void()>& then);

  const render::Frame& frame_;
  QWidget* label_ = nullptr;
  std::optional<LabelPicture> labelPicture_;  // once there is a label
  std::unique_ptr<X11Transport> x11_;
  std::unique_ptr<WaylandTransport> wayland_;
  // Label1's reach as a tick last laid it. Where it was and goes are stale in
  // the Wayland pictures when it changes, as the toolkit's paints miss them.
  render::Rect labelLaid_;
  bool labelPresentQueued_ = false;
  bool shown_ = false;
  // A resize has the toolkit paint all of the area next; a tick till then
  // goes with that paint, not past it as well.
  bool toolkitPaintsNext_ = false;
  std::function<void()> afterFirstPaint_;
  // Made the first time such a picture is painted, and kept at its size.
  render::Surface apart_;
  QImage apartImage_;
};

}  // namespace corvanel::qt
