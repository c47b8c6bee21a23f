#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "app/qt/label_picture.h"
#include "app/qt/wayland_window.h"
#include "app/qt/x11_window.h"
#include "render/frame.h"

class QPainter;

namespace corvanel::qt {

// The watch area (imgTop), sole owner of what the window shows of it: the frame
// in the window's picture, one device pixel per frame pixel. On X11 a tick, Label1
// too, skips the toolkit's paint cycle; on Wayland the area is a surface of its
// own, which the toolkit's paints reach too; the toolkit's path serves elsewhere.
class WatchView final : public QWidget {
 public:
  // `window` is the view's parent; `frame` outlives the view.
  WatchView(QWidget* window, const render::Frame& frame);

  // Label1, a child of the view, which the toolkit paints over it; a tick
  // past the toolkit that redraws the frame under it draws it again itself.
  void SetLabel(QWidget* label);

  // Before the window is first shown, its native window made: its first
  // picture becomes what the server shows at the map. `then` runs once,
  // when the first paint of the area has reached the screen.
  void Show(std::function<void()> then);

  // Draws `damaged` of the frame into the window's picture and puts it on
  // the screen. Outside `damaged` nothing changed.
  void Present(render::Rect damaged);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Draws the frame into the toolkit's backing store and sends it to the
  // window; false where the store cannot take it.
  bool PresentPastToolkit(render::Rect damaged);
  // Draws and commits `damaged` on the watch area's own Wayland surface,
  // made the first time; false off Wayland or where it cannot take it.
  bool PresentOnSubsurface(render::Rect damaged);
  // Label1 was shown, hidden, moved or resized while the subsurface shows the area.
  void LabelChanged();
  // Label1 in device pixels of the frame at `ratio` (the tick has it at
  // hand), a pixel wider all round than the toolkit may paint it; empty while
  // it is hidden.
  render::Rect LabelReach(qreal ratio) const;
  // A picture of another kind than the window's stores: the frame drawn apart.
  void PaintApart(QPainter& painter, const QRegion& area);
  void FirstPaint(const std::function<void()>& then);

  const render::Frame& frame_;
  QWidget* label_ = nullptr;
  std::optional<LabelPicture> labelPicture_;  // once there is a label
  std::unique_ptr<X11FastPath> fastPath_;
  std::unique_ptr<WaylandFastPath> subsurface_;
  QRegion storeArea_;  // the area in the backing store, for its paints past the toolkit
  bool subsurfaceTried_ = false;  // for the current native window
  QPoint placed_{-1, -1};  // the subsurface's place in the window's surface
  render::Rect labelOnSubsurface_;  // Label1's reach as the subsurface has it
  bool labelCommitQueued_ = false;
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
