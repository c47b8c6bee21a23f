#include "app/qt/watch_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QBackingStore>
#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QTransform>
#include <QWindow>

namespace corvanel::qt {
namespace {

// A logical rectangle as the device pixels it covers: the left and top
// round down, the right and bottom up.
render::Rect DeviceCover(const QRect& r, qreal ratio) {
  return {static_cast<int32_t>(std::floor(r.left() * ratio)), static_cast<int32_t>(std::floor(r.top() * ratio)),
          static_cast<int32_t>(std::ceil((r.left() + r.width()) * ratio)),
          static_cast<int32_t>(std::ceil((r.top() + r.height()) * ratio))};
}

// A device-pixel rectangle of the frame, as the logical rectangle that
// covers it: the left and top round down, the right and bottom up.
QRect LogicalCover(render::Rect r, qreal ratio) {
  const int left = static_cast<int>(std::floor(r.left / ratio));
  const int top = static_cast<int>(std::floor(r.top / ratio));
  const int right = static_cast<int>(std::ceil(r.right / ratio));
  const int bottom = static_cast<int>(std::ceil(r.bottom / ratio));
  return QRect(left, top, right - left, bottom - top);
}

// The watch area of a picture of the window as bmpWork, and where it starts
// in the picture's device pixels.
struct WatchArea {
  render::Surface bmpWork;
  QPoint origin;
};

// The one test of a picture's kind: 32-bit words the view lands on unturned, at
// `ratio` device pixels a logical one, on a whole device pixel. Its watch area is
// the frame's size clipped to the picture; any other picture gets none.
WatchArea WatchAreaOf(QPaintDevice* device, const QTransform& toDevice, qreal ratio, render::Size frame) {
  if (device == nullptr || device->devType() != QInternal::Image) return {};
  auto& picture = *static_cast<QImage*>(device);
  const bool words = picture.format() == QImage::Format_RGB32 ||
                     picture.format() == QImage::Format_ARGB32_Premultiplied;
  const QPoint origin(qRound(toDevice.dx()), qRound(toDevice.dy()));
  if (!words || picture.bytesPerLine() % 4 != 0 || toDevice.type() > QTransform::TxScale ||
      !qFuzzyCompare(toDevice.m11(), ratio) || !qFuzzyCompare(toDevice.m22(), ratio) ||
      QPointF(origin) != QPointF(toDevice.dx(), toDevice.dy()) || origin.x() < 0 || origin.y() < 0)
    return {};
  const int width = std::min(frame.width, picture.width() - origin.x());
  const int height = std::min(frame.height, picture.height() - origin.y());
  if (width <= 0 || height <= 0) return {};
  auto* first = reinterpret_cast<render::Pixel*>(picture.scanLine(origin.y())) + origin.x();
  return {render::Surface::Over(first, width, height, static_cast<int32_t>(picture.bytesPerLine() / 4)), origin};
}

render::Rect InFrame(const QRect& r, QPoint origin) {
  return {r.left() - origin.x(), r.top() - origin.y(), r.left() + r.width() - origin.x(),
          r.top() + r.height() - origin.y()};
}

}  // namespace

WatchView::WatchView(QWidget* window, const render::Frame& frame) : QWidget(window), frame_(frame) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  window->installEventFilter(this);
}

void WatchView::SetLabel(QWidget* label) {
  label_ = label;
  labelPicture_.emplace(*label, frame_);
  label_->installEventFilter(this);
}

void WatchView::Show(std::function<void()> then) {
  QWidget& window = *this->window();
  fastPath_ = X11FastPath::For(window);
  if (fastPath_) {
    const qreal ratio = window.devicePixelRatio();
    QImage picture(window.size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    window.render(&picture);
    fastPath_->SetMapBackground(picture);
  }
  afterFirstPaint_ = std::move(then);
  shown_ = true;
}

void WatchView::FirstPaint(const std::function<void()>& then) {
  // A background would show its stale picture wherever a resize uncovers the window.
  if (fastPath_) fastPath_->ClearMapBackground();
  then();
}

void WatchView::Present(render::Rect damaged) {
  if (PresentOnSubsurface(damaged) || PresentPastToolkit(damaged)) return;
  update(LogicalCover(damaged, devicePixelRatio()));
}

bool WatchView::PresentOnSubsurface(render::Rect damaged) {
  QWidget& window = *this->window();
  const QWindow* handle = window.windowHandle();
  if (handle == nullptr) return false;
  if (!subsurfaceTried_ && handle->isExposed()) {
    subsurfaceTried_ = true;
    subsurface_ = WaylandFastPath::For(window);
    placed_ = QPoint(-1, -1);
    labelOnSubsurface_ = LabelReach(devicePixelRatio());
  }
  if (!subsurface_) return false;
  const qreal ratio = devicePixelRatio();
  if (ratio != std::floor(ratio) || !WaylandFastPath::Fits(frame_.GetSize(), static_cast<int>(ratio))) {
    // The toolkit's picture under it has not followed the ticks.
    if (subsurface_->Hide()) update();
    return false;
  }
  if (!handle->isExposed()) {
    subsurface_->Missed(damaged);
    return true;
  }
  // The window's surface holds the frame the toolkit draws around the window.
  const QMargins frame = handle->frameMargins();
  const QPoint place = mapTo(&window, QPoint(0, 0)) + QPoint(frame.left(), frame.top());
  if (place != placed_) {
    placed_ = place;
    subsurface_->Place(place);
  }
  // Capturing no more than `this`, the function is kept without an allocation.
  subsurface_->Present(frame_, damaged, LabelReach(ratio), static_cast<int>(ratio),
                       [this](render::Surface& bmpWork, render::Rect area) {
                         const qreal now = devicePixelRatio();
                         labelPicture_->Lay(LabelReach(now), now, QImage::Format_RGB32, area, bmpWork);
                       });
  return true;
}

bool WatchView::PresentPastToolkit(render::Rect damaged) {
  if (toolkitPaintsNext_) return false;
  QWidget& window = *this->window();
  QBackingStore* store = fastPath_ ? window.backingStore() : nullptr;
  const QWindow* handle = window.windowHandle();
  if (store == nullptr || handle == nullptr || !handle->isExposed()) return false;
  // The store stays the frame on show: it counts the watch area as painted
  // and not yet sent, so an expose sends it from there again. The same
  // single rectangle each tick costs its record of that nothing to add.
  const QRect area = geometry();
  // Made again only when the area moves: a region of a rectangle allocates.
  if (storeArea_.boundingRect() != area) storeArea_ = QRegion(area);
  store->beginPaint(storeArea_);
  QPaintDevice* device = store->paintDevice();
  const qreal scale = device->devicePixelRatio();
  const qreal ratio = devicePixelRatio();
  WatchArea watch = WatchAreaOf(device, QTransform(scale, 0, 0, scale, area.x() * scale, area.y() * scale), ratio,
                                frame_.GetSize());
  render::Rect drawn;
  if (watch.bmpWork.Width() > 0) {
    // Label1's text goes over a frame drawn afresh under all of it, never
    // over its own pixels, whose edges it would thicken.
    const render::Rect label = LabelReach(ratio);
    if (!render::Intersect(damaged, label).Empty()) damaged = render::Union(damaged, label);
    drawn = frame_.Draw(damaged, watch.bmpWork);
    const render::Rect under = render::Intersect(drawn, label);
    if (!under.Empty())
      labelPicture_->Lay(label, ratio, static_cast<const QImage*>(device)->format(), under, watch.bmpWork);
  }
  store->endPaint();
  if (watch.bmpWork.Width() == 0) return false;
  if (!drawn.Empty())
    fastPath_->Send(*static_cast<const QImage*>(device), QRect(drawn.left + watch.origin.x(), drawn.top + watch.origin.y(),
                                                               drawn.Width(), drawn.Height()));
  return true;
}

render::Rect WatchView::LabelReach(qreal ratio) const {
  if (label_ == nullptr || label_->isHidden()) return {};
  // The toolkit rounds a logical edge to the nearest device pixel, the
  // cover outwards: a pixel more on every side holds both.
  const render::Rect cover = DeviceCover(label_->geometry(), ratio);
  return {cover.left - 1, cover.top - 1, cover.right + 1, cover.bottom + 1};
}

void WatchView::resizeEvent(QResizeEvent*) { toolkitPaintsNext_ = true; }

void WatchView::paintEvent(QPaintEvent* event) {
  toolkitPaintsNext_ = false;
  const render::Size size = frame_.GetSize();
  // Under the subsurface the window's picture of the area is never seen.
  const bool seen = !subsurface_ || !subsurface_->Showing();
  if (seen && size.width > 0 && size.height > 0) {
    QPainter painter(this);
    QPaintEngine* engine = painter.paintEngine();
    WatchArea watch = WatchAreaOf(engine->paintDevice(), painter.deviceTransform(), devicePixelRatio(), size);
    if (watch.bmpWork.Width() > 0) {
      // The device pixels this paint sends out, as the toolkit clips it.
      QRegion area = engine->systemClip();
      if (area.isEmpty()) area = QRect(watch.origin, QSize(size.width, size.height));
      for (const QRect& r : area) frame_.Draw(InFrame(r, watch.origin), watch.bmpWork);
    } else {
      PaintApart(painter, event->region());
    }
  }
  // Once this event is over: the toolkit sends the painted area out at its end.
  if (afterFirstPaint_)
    QTimer::singleShot(0, this, [this, then = std::exchange(afterFirstPaint_, nullptr)] { FirstPaint(then); });
}

void WatchView::PaintApart(QPainter& painter, const QRegion& area) {
  const render::Size size = frame_.GetSize();
  if (apart_.GetSize() != size) {
    apart_ = render::Surface(size.width, size.height, render::kWhite);
    apartImage_ = QImage(reinterpret_cast<const uchar*>(apart_.Row(0)), size.width, size.height, size.width * 4,
                         QImage::Format_RGB32);
  }
  const qreal ratio = devicePixelRatio();
  apartImage_.setDevicePixelRatio(ratio);
  for (const QRect& r : area) frame_.Draw(DeviceCover(r, ratio), apart_);
  painter.drawImage(QPointF(0, 0), apartImage_);
}

void WatchView::LabelChanged() {
  // Where Label1 was and is: the next commit carries it, and one comes once
  // this event is over if the window's logic sends none before.
  const render::Rect reach = LabelReach(devicePixelRatio());
  subsurface_->Missed(render::Union(labelOnSubsurface_, reach));
  labelOnSubsurface_ = reach;
  if (labelCommitQueued_) return;
  labelCommitQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    labelCommitQueued_ = false;
    PresentOnSubsurface({});
  });
}

bool WatchView::eventFilter(QObject* watched, QEvent* event) {
  // The toolkit paints Label1's changes under the subsurface, which shows them itself.
  if (watched == label_ && subsurface_) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) LabelChanged();
  }
  // A new native window takes a fast path of its own.
  if (watched == window() && event->type() == QEvent::WinIdChange && shown_) {
    fastPath_ = X11FastPath::For(*window());
    subsurface_.reset();
    subsurfaceTried_ = false;
  }
  return false;
}

}  // namespace corvanel::qt
