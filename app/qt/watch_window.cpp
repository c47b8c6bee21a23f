#include "app/qt/watch_window.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <utility>

#include <QBackingStore>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include "app/qt/gio_opener.h"
#include "app/qt/x11_window.h"
#include "link/site.h"
#include "link/texts.h"

namespace corvanel::qt {
namespace {

// The watch area at its largest, in logical pixels: the face picture's size.
constexpr int kWatchSide = 320;
// Label1's place: 8 from the left, its top 24 above the watch area's bottom
// (296 in the 320-high design), anchored to the left and bottom edges.
constexpr int kLabelLeft = 8;
constexpr int kLabelAboveBottom = 24;
// The original window's border: the font-size rule reads the outer width,
// which was the client width plus this.
constexpr int kOuterBorderWidth = 8;
// A tick lands this long after the wall-clock second, so the second it reads
// is the new one even when the timer fires a little early.
constexpr int kAfterSecondMs = 2;

// Under a fractional scale the toolkit asks the window manager for sizes in
// steps of one logical pixel rounded to device pixels, counted from minus one
// step (2 from -2 at 1.5), and the manager snaps the window to them.
bool IsWindowManagerStep(int device, qreal ratio) {
  const int step = std::max(1, qRound(ratio));
  return (device - qRound(-ratio)) % step == 0;
}

// The menu bar's height, rounded up to the nearest height that ends on a
// whole device pixel and leaves the window below it `below` logical pixels
// high at a size the window manager keeps: 21 at 1.5 becomes 24, since 22
// would make the window 513 device pixels high and the manager 512. At
// whole ratios nothing changes; a ratio with no such height keeps the bar's own.
int MenuHeightOnWholePixel(int height, int below, qreal ratio) {
  for (int h = height; h < height + 16; ++h) {
    const qreal device = h * ratio;
    const qreal window = (h + below) * ratio;
    if (std::abs(device - std::round(device)) < 1e-6 && std::abs(window - std::round(window)) < 1e-6 &&
        IsWindowManagerStep(static_cast<int>(std::lround(window)), ratio))
      return h;
  }
  return height;
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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

}  // namespace

WatchView::WatchView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

void WatchView::Show(const render::Surface& display, render::Rect damaged, qreal ratio) {
  display_ = &display;
  ratio_ = ratio;
  const QRect logical = LogicalCover(damaged, ratio);
  if (!ShowDirect(logical)) update(logical);
}

// A tick changes a few hundred pixels. They go straight into the window's
// backing store and out to the screen, skipping the toolkit's paint cycle:
// no posted event and its wakeup, no painter, no walk over the widgets.
// Only where the store is an opaque 32-bit image at the frame's own pixel
// ratio and nothing of the toolkit's lies over the rectangle (the label);
// anything else takes the painted path, which gives the same pixels.
bool WatchView::ShowDirect(const QRect& logical) {
  QWidget* top = window();
  QBackingStore* store = top->backingStore();
  QWindow* handle = top->windowHandle();
  if (store == nullptr || handle == nullptr || !handle->isExposed() || !isVisible()) return false;
  const auto fits = [this](const QPaintDevice* device) {
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    const auto* image = static_cast<const QImage*>(device);
    return (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied) &&
           image->devicePixelRatio() == ratio_;
  };
  if (!fits(store->paintDevice())) return false;
  for (const QObject* child : children()) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    if (widget != nullptr && widget->isVisible() && widget->geometry().intersects(logical)) return false;
  }
  const QRect area = logical & rect();
  if (area.isEmpty()) return true;
  // Where the frame's origin lies in the store: the menu bar's height ends
  // on a whole device pixel.
  const QPoint origin = mapTo(top, QPoint(0, 0));
  const QRect inTop(origin + area.topLeft(), area.size());
  const QRegion region(inTop);
  // Sent past the store, the pixels must still count as painted there and
  // not yet sent, or an expose would show an older picture. The store's
  // record of that only grows with every rectangle added, tick after tick;
  // the whole watch area, the same single rectangle each time, costs it
  // nothing to add again. A store with alpha clears what it is told will be
  // painted, so there only the tick's own rectangle is named.
  WindowUpload* upload = UploadFor(*top);
  const bool wholeArea = upload != nullptr && !upload->HasAlpha();
  store->beginPaint(wholeArea ? QRegion(QRect(origin, size())) : region);
  QPaintDevice* device = store->paintDevice();
  const bool painted = fits(device);
  QRect sent;
  if (painted) {
    auto* image = static_cast<QImage*>(device);
    // The device pixels under the logical rectangle, within the frame and
    // the store; written opaque, as the painted path leaves them.
    const int left = static_cast<int>(std::floor(area.left() * ratio_));
    const int upper = static_cast<int>(std::floor(area.top() * ratio_));
    const int dx = static_cast<int>(std::lround(origin.x() * ratio_));
    const int dy = static_cast<int>(std::lround(origin.y() * ratio_));
    const int right = std::min({static_cast<int>(std::ceil((area.left() + area.width()) * ratio_)),
                                display_->Width(), image->width() - dx});
    const int bottom = std::min({static_cast<int>(std::ceil((area.top() + area.height()) * ratio_)),
                                 display_->Height(), image->height() - dy});
    for (int y = upper; y < bottom; ++y) {
      const render::Pixel* from = display_->Row(y);
      auto* to = reinterpret_cast<QRgb*>(image->scanLine(y + dy)) + dx;
      for (int x = left; x < right; ++x) to[x] = from[x] | 0xff000000u;
    }
    sent = QRect(left + dx, upper + dy, right - left, bottom - upper);
  }
  store->endPaint();
  if (!painted) return false;
  // On X11 the rectangle goes to the window in one request. The store
  // still counts it as painted and not yet sent, so an expose of the window
  // sends it again from the store: both stay the frame on show.
  if (upload != nullptr) {
    upload->Put(*static_cast<QImage*>(device), sent);
  } else {
    store->flush(region, handle);
  }
  return true;
}

const QImage& WatchView::ImageFor(const render::Surface& display) {
  const auto* bits = reinterpret_cast<const uchar*>(display.Row(0));
  for (const QImage& image : images_)
    if (image.constBits() == bits && image.width() == display.Width() && image.height() == display.Height() &&
        image.devicePixelRatio() == ratio_)
      return image;
  QImage& image = images_[nextImage_];
  nextImage_ = (nextImage_ + 1) % images_.size();
  // Wraps the frame's memory: 0x00RRGGBB words are RGB32 as they are.
  image = QImage(bits, display.Width(), display.Height(), display.Width() * 4, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio_);
  return image;
}

void WatchView::paintEvent(QPaintEvent* event) {
  if (display_ == nullptr || display_->Width() == 0 || display_->Height() == 0) return;
  const QImage& image = ImageFor(*display_);
  QPainter painter(this);
  // The frame's top byte is 0, where Qt's RGB32 expects 0xff. An opaque
  // backing store (X11) ignores it; one with alpha (Wayland's) copies it,
  // and the compositor would show the watch as transparent. There the
  // frame is added to opaque black instead: alpha 0xff, colours unchanged.
  const QPaintDevice* target = painter.paintEngine()->paintDevice();
  if (target != nullptr && target->devType() == QInternal::Image &&
      static_cast<const QImage*>(target)->hasAlphaChannel()) {
    for (const QRect& r : event->region()) painter.fillRect(r, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
  }
  for (const QRect& r : event->region()) {
    if (ratio_ == 1.0) {
      painter.drawImage(r.topLeft(), image, r);
    } else {
      const QRectF source(r.x() * ratio_, r.y() * ratio_, r.width() * ratio_, r.height() * ratio_);
      painter.drawImage(QRectF(r), image, source);
    }
  }
  // Once this event is over: the toolkit sends the painted area out at its end.
  if (afterPaint_) QTimer::singleShot(0, this, std::exchange(afterPaint_, nullptr));
}

WindowUpload* WatchView::UploadFor(QWidget& top) {
  if (uploadTried_ != top.internalWinId()) {
    uploadTried_ = top.internalWinId();
    upload_ = WindowUpload::For(top);
  }
  return upload_.get();
}

LinkLabel::LinkLabel(const QString& text, QWidget* parent, std::function<void()> clicked)
    : QLabel(text, parent), clicked_(std::move(clicked)) {
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  setPalette(palette);
  // Arial's metrics: Liberation Sans was drawn to them. Bold, underlined,
  // 16 pixels high until the first resize sets the size in points.
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  font.setBold(true);
  font.setUnderline(true);
  font.setPixelSize(16);
  setFont(font);
}

// A click, as a button counts it: pressed and released over the label.
void LinkLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click) clicked_();
}

WatchWindow::WatchWindow(render::Surface facePicture, render::Frame::PictureSource largePicture)
    : watch_(*this, std::move(facePicture), std::move(largePicture)),
      menuBar_(new QMenuBar(this)),
      view_(new WatchView(this)),
      label_(new LinkLabel(QString::fromUtf8(link::kSiteLabel), view_, [this] { watch_.Label1Click(); })) {
  if (const char* path = std::getenv("CORVANEL_TEST_REPORT"); path != nullptr && *path != '\0') {
    report_ = std::fopen(path, "we");
    if (report_ != nullptr) std::setvbuf(report_, nullptr, _IOLBF, 0);
  }
  setWindowTitle(QString::fromUtf8(link::kAppTitle));

  // The menu stays in the window, where the layout expects it (the
  // application asks for no global menu bar either).
  menuBar_->setNativeMenuBar(false);
  QMenu* menu = menuBar_->addMenu(QString::fromUtf8(link::kMenuCaption));
  QAction* visit = menu->addAction(QString::fromStdString(link::VisitCommandCaption()));
  connect(visit, &QAction::triggered, this, [this] { watch_.mnuVisitClick(); });
  QAction* about = menu->addAction(QString::fromUtf8(link::kAboutCommandCaption));
  connect(about, &QAction::triggered, this, [this] { watch_.mnuAboutCorvanelClick(); });

  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  // Re-armed before the tick runs, so a tick that throws does not stop the clock.
  connect(&timer_, &QTimer::timeout, this, [this] {
    ArmTimer();
    watch_.Timer1Timer();
  });

  // Opens at its largest and can only be made smaller: the watch area is
  // never larger than the face picture.
  setMaximumSize(LargestSize());
  resize(maximumSize());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  move(screen.center() - rect().center());

  // The first frame is composed before the window is first shown, so it
  // never opens blank.
  ratio_ = devicePixelRatio();
  const QSize device = DeviceSize(Layout());
  watch_.FormCreate({device.width(), device.height()});
  created_ = true;
  PlaceLabel();

  // The tick runs from the start, as the platform's timer is enabled by
  // default; activations only make sure of it.
  SetTimerEnabled(true);
}

WatchWindow::~WatchWindow() {
  if (report_ != nullptr) std::fclose(report_);
}

render::WallTime WatchWindow::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Re-reads the zone, so a change of time zone or of the system's zone
  // file shows at the next tick without a restart.
  tzset();
  tm local{};
  localtime_r(&now.tv_sec, &local);
  lastReading_ = {static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
                  static_cast<uint16_t>(local.tm_sec)};
  if (report_ != nullptr)
    std::fprintf(report_, "now %02d:%02d:%02d.%03ld\n", local.tm_hour, local.tm_min, local.tm_sec,
                 now.tv_nsec / 1'000'000);
  return lastReading_;
}

void WatchWindow::ShowFrame(const render::Surface& display, render::Rect damaged) {
  view_->Show(display, damaged, ratio_);
}

void WatchWindow::SetLabelVisible(bool visible) {
  label_->setVisible(visible);
  Report();
}

void WatchWindow::SetLabelFontSize(int points) {
  if (points == fontPoints_) return;
  fontPoints_ = points;
  QFont font = label_->font();
  font.setPointSize(points);
  label_->setFont(font);
  label_->adjustSize();
  PlaceLabel();
}

void WatchWindow::SetTimerEnabled(bool enabled) {
  if (!enabled) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    ArmTimer();
  }
}

void WatchWindow::ShowAbout(std::string_view text) {
  // No parent: the box is centred on the screen, not on the window.
  QMessageBox box(QMessageBox::Information, QString::fromUtf8(link::kAboutBoxTitle), FromUtf8(text),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void WatchWindow::ShowMessage(std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(link::kAppTitle), FromUtf8(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool WatchWindow::Open(std::string_view url) { return OpenWithDefaultHandler(url); }

bool WatchWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
      CentreOnce();
      // The reading FormActivate takes comes next in the report.
      if (report_ != nullptr) std::fputs("activate\n", report_);
      watch_.FormActivate();
      break;
    case QEvent::Move:
      CentreOnce();
      break;
    case QEvent::WinIdChange:
      // Another screen may have another pixel ratio: the frame follows it.
      if (QWindow* window = windowHandle(); window != nullptr && window != screenWatched_) {
        screenWatched_ = window;
        connect(window, &QWindow::screenChanged, this, [this] { FollowScreen(); });
      }
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void WatchWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void WatchWindow::closeEvent(QCloseEvent* event) {
  watch_.FormClose();
  event->accept();
}

void WatchWindow::ArmTimer() {
  // Like a wall clock's own escapement: wait for the next whole second of
  // the real time, not a fixed period that drifts and snaps to the
  // toolkit's coarse timer grid.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int ms = static_cast<int>(now.tv_nsec / 1'000'000);
  timer_.start(1000 - ms + kAfterSecondMs);
}

int WatchWindow::MenuHeight(int width) const {
  return MenuHeightOnWholePixel(menuBar_->heightForWidth(width), kWatchSide, devicePixelRatio());
}

QSize WatchWindow::LargestSize() const { return QSize(kWatchSide, MenuHeight(kWatchSide) + kWatchSide); }

void WatchWindow::FollowScreen() {
  // A window at its largest stays so: its watch area is the face picture's
  // size at the new ratio too, below a menu bar ending on a whole device pixel.
  const bool largest = size() == maximumSize();
  setMaximumSize(LargestSize());
  if (largest && size() != maximumSize()) {
    resize(maximumSize());
  } else {
    Layout();
  }
}

QSize WatchWindow::Layout() {
  const int menuHeight = std::min(height(), MenuHeight(width()));
  menuBar_->setGeometry(0, 0, width(), menuHeight);
  const QSize watchSize(width(), height() - menuHeight);
  view_->setGeometry(0, menuHeight, watchSize.width(), watchSize.height());
  if (created_) {
    ratio_ = devicePixelRatio();
    const QSize device = DeviceSize(watchSize);
    watch_.FormResize({device.width(), device.height()}, watchSize.width() + kOuterBorderWidth);
    PlaceLabel();
  }
  return watchSize;
}

QSize WatchWindow::DeviceSize(QSize logical) const {
  return QSize(static_cast<int>(std::ceil(logical.width() * ratio_)),
               static_cast<int>(std::ceil(logical.height() * ratio_)));
}

void WatchWindow::PlaceLabel() {
  label_->move(kLabelLeft, view_->height() - kLabelAboveBottom);
  Report();
}

void WatchWindow::CentreOnce() {
  if (centred_) return;
  // The frame's size is known only once the window manager has framed the
  // window; the first place was a guess without it.
  const QRect frame = frameGeometry();
  if (frame.size() == size()) return;
  centred_ = true;
  QRect centred = frame;
  centred.moveCenter(QGuiApplication::primaryScreen()->geometry().center());
  if (centred.topLeft() != frame.topLeft()) move(centred.topLeft());
}

void WatchWindow::Report() {
  if (report_ == nullptr) return;
  const QRect g = label_->geometry();
  // The family the font resolves to, once the label has its size in points:
  // resolving the provisional font of the first layout would load a font the
  // window never shows, and slow the start the tests time.
  const QString family = fontPoints_ > 0 ? QFontInfo(label_->font()).family() : QString();
  std::fprintf(report_, "label visible=%d x=%d y=%d w=%d h=%d points=%d family=%s\n", label_->isHidden() ? 0 : 1,
               g.x(), g.y(), g.width(), g.height(), label_->font().pointSize(), family.toUtf8().constData());
}

}  // namespace corvanel::qt
