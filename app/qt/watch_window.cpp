#include "app/qt/watch_window.h"

#include <cmath>
#include <ctime>
#include <utility>

#include <QAccessible>
#include <QCloseEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/layout.h"
#include "app/qt/gio_opener.h"
#include "link/site.h"
#include "link/texts.h"

namespace corvanel::qt {
namespace {

// The font-size rule reads the outer width: the client width plus this border.
constexpr int kOuterBorderWidth = 8;
// A tick lands this long past the wall-clock second, so it reads the new
// second though the precise timer may fire a little early.
constexpr int kAfterSecondMs = 2;

// Under a fractional scale the toolkit asks the window manager for sizes in
// steps of one logical pixel rounded to device pixels, counted from minus one
// step (2 from -2 at 1.5), and the manager snaps the window to them.
bool IsWindowManagerStep(int device, qreal ratio) {
  const int step = std::max(1, qRound(ratio));
  return (device - qRound(-ratio)) % step == 0;
}

// The menu bar's height, raised to the nearest that ends on a whole device pixel
// and makes the window, `below` logical pixels more, a size the window manager
// keeps. At whole ratios nothing changes; a ratio with no such height keeps it.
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

}  // namespace

LinkLabel::LinkLabel(const QString& text, QWidget* parent, app::TfWatch& watch) : QLabel(parent), watch_(watch) {
  // The text is set here, not by QLabel's constructor: its change event
  // makes the label's accessible object, which must be made as a LinkLabel's.
  setText(text);
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  setPalette(palette);
  // Arial's metrics, which Liberation Sans shares. Bold, underlined; the window
  // logic gives the size.
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  font.setBold(true);
  font.setUnderline(true);
  setFont(font);
}

void LinkLabel::Follow() {
  QTimer::singleShot(0, this, [this] { watch_.FollowLink(); });
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) {
    watch_.LabelButtonDown(true);
  } else {
    watch_.LabelButtonCancelled();
  }
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && watch_.LabelButtonUp(rect().contains(event->position().toPoint())))
    watch_.Label1Click();
}

WatchWindow::WatchWindow(render::Frame::PictureSource facePicture, render::Frame::PictureSource largePicture)
    : watch_(*this, kAfterSecondMs, std::move(facePicture), std::move(largePicture),
             // "e": the report's file is closed in the browser the site opens in.
             app::WindowReport::FromEnvironment("we"), render::kOpaque),
      menuBar_(new QMenuBar(this)),
      view_(new WatchView(this, watch_.Frame())),
      label_(new LinkLabel(QString::fromUtf8(link::kSiteLabel), view_, watch_)),
      timeText_(new TimeText(*this, *view_)),
      zoneWatch_(new ZoneWatch(this)),
      timer_(nullptr, [this] { watch_.Timer1Timer(); }) {
  view_->SetLabel(label_);
  setWindowTitle(QString::fromUtf8(link::kAppTitle));

  // The menu stays in the window, where the layout expects it (the
  // application asks for no global menu bar either).
  menuBar_->setNativeMenuBar(false);
  QMenu* menu = menuBar_->addMenu(QString::fromUtf8(link::kMenuCaption));
  QAction* visit = menu->addAction(QString::fromStdString(link::VisitCommandCaption()));
  // Queued: a command that opens a box runs once the menu, or the assistive
  // tool that chose the item, has had its answer.
  connect(visit, &QAction::triggered, this, [this] { watch_.mnuVisitClick(); }, Qt::QueuedConnection);
  QAction* about = menu->addAction(QString::fromUtf8(link::kAboutCommandCaption));
  connect(about, &QAction::triggered, this, [this] { watch_.mnuAboutCorvanelClick(); }, Qt::QueuedConnection);

  // Opens at its largest and can only be made smaller: the watch area is
  // never larger than the face picture.
  setMaximumSize(LargestSize());
  resize(maximumSize());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  move(screen.center() - rect().center());

  watch_.FormCreate(Layout());
  created_ = true;
}

WatchWindow::~WatchWindow() = default;

void WatchWindow::ShowWithFirstFrame() {
  // The native window first: its first picture is the background the
  // server shows at the map.
  winId();
  view_->BeforeFirstShow([this] {
    if (afterFirstFrame_) std::exchange(afterFirstFrame_, nullptr)();
  });
  show();
  sizeLimit_.Ask(*this, maximumSize());
}

app::ClockReading WatchWindow::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The zone as last read: zoneWatch_ has it read again when it changes.
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return {{static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
           static_cast<uint16_t>(local.tm_sec)},
          static_cast<uint16_t>(now.tv_nsec / 1'000'000),
          {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
           static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_wday)}};
}

void WatchWindow::ArmTimer(int delayMs) { timer_.Start(delayMs); }

void WatchWindow::StopTimer() { timer_.Stop(); }

void WatchWindow::Present(render::Rect damaged) { view_->Present(damaged); }

void WatchWindow::ShowLabel(const app::LabelState& state) {
  if (state.points != fontPoints_) {
    fontPoints_ = state.points;
    QFont font = label_->font();
    font.setPointSize(state.points);
    label_->setFont(font);
    label_->adjustSize();
  }
  label_->move(state.topLeft.x, state.topLeft.y);
  label_->setVisible(state.visible);
  if (state.visible != linkInTree_) {
    linkInTree_ = state.visible;
    // A reader drops the link from the window's children, or adds it.
    QAccessibleEvent event(label_, state.visible ? QAccessible::ObjectCreated : QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&event);
  }
}

QList<QWidget*> WatchWindow::AccessibleParts() const {
  QList<QWidget*> parts{menuBar_, view_};
  if (linkInTree_) parts.append(label_);
  return parts;
}

app::ShownLabel WatchWindow::LabelShown() {
  const QRect g = label_->geometry();
  return {{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()},
          QFontInfo(label_->font()).family().toStdString()};
}

void WatchWindow::ShowTimeTexts(const app::ClockReading& reading) { timeText_->Update(reading); }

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

void WatchWindow::ShowError(std::string_view text) {
  // An exception's text comes in the system's encoding.
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(link::kAppTitle),
                  QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok);
  box.exec();
}

bool WatchWindow::Open(std::string_view url) { return OpenWithDefaultHandler(url); }

bool WatchWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
      CentreOnce();
      watch_.FormActivate();
      break;
    case QEvent::Move:
      CentreOnce();
      break;
    case QEvent::WindowStateChange:
      // The toolkit's frame comes and goes with the state, once this event is over.
      QTimer::singleShot(0, this, [this] { sizeLimit_.Ask(*this, maximumSize()); });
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
  Relayout();
}

void WatchWindow::closeEvent(QCloseEvent* event) {
  watch_.FormClose();
  event->accept();
}

int WatchWindow::MenuHeight(int width) const {
  return MenuHeightOnWholePixel(menuBar_->heightForWidth(width), app::kDesignSide, devicePixelRatio());
}

QSize WatchWindow::LargestSize() const {
  return QSize(app::kDesignSide, MenuHeight(app::kDesignSide) + app::kDesignSide);
}

void WatchWindow::FollowScreen() {
  // A window at its largest stays so: its watch area is the face picture's
  // size at the new ratio too, below a menu bar ending on a whole device pixel.
  const bool largest = size() == maximumSize();
  setMaximumSize(LargestSize());
  sizeLimit_.Ask(*this, maximumSize());
  if (largest && size() != maximumSize()) {
    resize(maximumSize());
  } else {
    Relayout();
  }
}

app::WindowMetrics WatchWindow::Layout() {
  const int menuHeight = std::min(height(), MenuHeight(width()));
  menuBar_->setGeometry(0, 0, width(), menuHeight);
  const QSize watchSize(width(), height() - menuHeight);
  view_->setGeometry(0, menuHeight, watchSize.width(), watchSize.height());
  const qreal ratio = devicePixelRatio();
  const render::Size device{static_cast<int32_t>(std::ceil(watchSize.width() * ratio)),
                            static_cast<int32_t>(std::ceil(watchSize.height() * ratio))};
  return {device, watchSize.height(), app::kDesignDpi, watchSize.width() + kOuterBorderWidth};
}

void WatchWindow::Relayout() {
  const app::WindowMetrics metrics = Layout();
  if (!created_) return;
  watch_.FormResize(metrics);
}

void WatchWindow::CentreOnce() {
  if (centred_) return;
  // The frame's size is known only once the window manager has framed the
  // window, so the window is centred then.
  const QRect frame = frameGeometry();
  if (frame.size() == size()) return;
  centred_ = true;
  QRect centred = frame;
  centred.moveCenter(QGuiApplication::primaryScreen()->geometry().center());
  if (centred.topLeft() != frame.topLeft()) move(centred.topLeft());
}

}  // namespace corvanel::qt
