#include "app/qt/watch_view.h"

#include <cmath>
#include <utility>

#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include "app/qt/watch_area.h"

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

render::Rect InFrame(const QRect& r, QPoint origin) {
  return {r.left() - origin.x(), r.top() - origin.y(), r.left() + r.width() - origin.x(),
          r.top() + r.height() - origin.y()};
}

// Label1's text goes over a frame drawn afresh under all of it, never over
// its own pixels, whose edges it would thicken: a part that meets it takes it whole.
render::Rect WithLabel(render::Rect r, render::Rect label) {
  return render::Intersect(r, label).Empty() ? r : render::Union(r, label);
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

void WatchView::BeforeFirstShow(std::function<void()> then) {
  x11_ = X11Transport::For(*this);
  wayland_ = WaylandTransport::For(*this);
  if (x11_) {
    QWidget& window = *this->window();
    const qreal ratio = window.devicePixelRatio();
    QImage picture(window.size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    window.render(&picture);
    x11_->SetMapBackground(picture);
  }
  afterFirstPaint_ = std::move(then);
  shown_ = true;
}

void WatchView::FirstPaint(const std::function<void()>& then) {
  // A background would show its stale picture wherever a resize uncovers the window.
  if (x11_) x11_->ClearMapBackground();
  then();
}

void WatchView::Present(render::Rect damaged) {
  if (PresentThrough(wayland_.get(), damaged) || (!toolkitPaintsNext_ && PresentThrough(x11_.get(), damaged))) return;
  update(LogicalCover(damaged, devicePixelRatio()));
}

bool WatchView::PresentThrough(WatchTransport* transport, render::Rect damaged) {
  if (transport == nullptr) return false;
  std::optional<LentPicture> picture = transport->Lend(frame_.GetSize(), damaged);
  if (!picture) return false;
  if (picture->bmpWork.Width() == 0) return true;
  // The transport's answer: asking the toolkit again costs more than the label's arithmetic.
  const qreal ratio = picture->ratio;
  labelLaid_ = LabelReach(ratio);
  Compose(picture->bmpWork, picture->stale, labelLaid_, ratio, picture->format);
  transport->Send(WithLabel(picture->unsent, labelLaid_));
  return true;
}

void WatchView::Compose(render::Surface& bmpWork, render::Rect stale, render::Rect label, qreal ratio,
                        QImage::Format format) {
  const render::Rect drawn = frame_.Draw(WithLabel(stale, label), bmpWork);
  const render::Rect under = render::Intersect(drawn, label);
  if (!under.Empty()) labelPicture_->Lay(label, ratio, format, under, bmpWork);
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
  const bool seen = !wayland_ || !wayland_->Showing();
  if (seen && size.width > 0 && size.height > 0) {
    QPainter painter(this);
    QPaintEngine* engine = painter.paintEngine();
    const qreal ratio = devicePixelRatio();
    WatchArea watch = WatchAreaOf(engine->paintDevice(), painter.deviceTransform(), ratio, size);
    if (watch.bmpWork.Width() > 0) {
      // The device pixels this paint sends out, as the toolkit clips it; the
      // toolkit paints Label1 over them itself.
      QRegion area = engine->systemClip();
      if (area.isEmpty()) area = QRect(watch.origin, QSize(size.width, size.height));
      const QImage::Format format = static_cast<const QImage*>(engine->paintDevice())->format();
      for (const QRect& r : area) Compose(watch.bmpWork, InFrame(r, watch.origin), {}, ratio, format);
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
  for (const QRect& r : area) Compose(apart_, DeviceCover(r, ratio), {}, ratio, apartImage_.format());
  painter.drawImage(QPointF(0, 0), apartImage_);
}

void WatchView::LabelChanged() {
  // Where Label1 was and is: the next commit carries it, and one comes once
  // this event is over if the window's logic sends none before.
  const render::Rect reach = LabelReach(devicePixelRatio());
  wayland_->Missed(render::Union(labelLaid_, reach));
  if (labelPresentQueued_) return;
  labelPresentQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    labelPresentQueued_ = false;
    Present({});
  });
}

bool WatchView::eventFilter(QObject* watched, QEvent* event) {
  // The toolkit paints Label1's changes under the area's own Wayland surface,
  // which shows them only as a tick lays them.
  if (watched == label_ && wayland_ && wayland_->HasSurface()) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) LabelChanged();
  }
  // A new native window takes transports of its own.
  if (watched == window() && event->type() == QEvent::WinIdChange && shown_) {
    x11_ = X11Transport::For(*this);
    wayland_ = WaylandTransport::For(*this);
  }
  return false;
}

}  // namespace corvanel::qt
