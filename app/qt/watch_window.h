#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <memory>

#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "app/host.h"
#include "app/qt/x11_window.h"
#include "app/watch.h"

class QMenuBar;
class QWindow;

namespace corvanel::qt {

// The watch area: shows the composed frame one device pixel per frame pixel
// and repaints only what a tick damaged. It never erases: every pixel it
// owns comes from the frame.
class WatchView final : public QWidget {
 public:
  explicit WatchView(QWidget* parent);

  // `display` stays valid until the next call; `damaged` is in its pixels.
  void Show(const render::Surface& display, render::Rect damaged, qreal ratio);
  // `then` runs once, after the next paint of the area has reached the screen.
  void AfterNextPaint(std::function<void()> then) { afterPaint_ = std::move(then); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage& ImageFor(const render::Surface& display);
  bool ShowDirect(const QRect& logical);
  // The X11 upload for the top-level window `top`, made anew when it has a
  // new native window; null where there is none.
  WindowUpload* UploadFor(QWidget& top);

  const render::Surface* display_ = nullptr;
  qreal ratio_ = 1.0;
  // The frame engine hands over one of two buffers in turn; an image header
  // for each is kept, so a repaint wraps the pixels without copying them
  // and without building a new header.
  std::array<QImage, 2> images_;
  size_t nextImage_ = 0;
  std::function<void()> afterPaint_;
  std::unique_ptr<WindowUpload> upload_;
  WId uploadTried_ = 0;
};

// Label1: the site's address over the face; a click opens the site.
class LinkLabel final : public QLabel {
 public:
  LinkLabel(const QString& text, QWidget* parent, std::function<void()> clicked);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> clicked_;
  bool pressed_ = false;
};

// fWatch: the main window. Its events run TfWatch's handlers, and it does
// for TfWatch what a desktop must.
class WatchWindow final : public QWidget, public app::WatchHost {
 public:
  // `largePicture` makes the face at twice the size, for a screen that needs it.
  WatchWindow(render::Surface facePicture, render::Frame::PictureSource largePicture);
  ~WatchWindow() override;

  // WatchHost
  render::WallTime Now() override;
  void ShowFrame(const render::Surface& display, render::Rect damaged) override;
  void SetLabelVisible(bool visible) override;
  void SetLabelFontSize(int points) override;
  void SetTimerEnabled(bool enabled) override;
  void ShowAbout(std::string_view text) override;
  void ShowMessage(std::string_view text) override;
  bool Open(std::string_view url) override;

  // `then` runs once, when the first frame the window paints is on the screen.
  void AfterFirstFrame(std::function<void()> then) { view_->AfterNextPaint(std::move(then)); }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ArmTimer();
  // The menu bar's height over a window `width` wide, ending on a whole
  // device pixel; the window at its largest; both at the current ratio.
  int MenuHeight(int width) const;
  QSize LargestSize() const;
  // After a move to a screen of another pixel ratio.
  void FollowScreen();
  // Places the menu bar and the watch area; returns the watch area's size.
  QSize Layout();
  QSize DeviceSize(QSize logical) const;
  void PlaceLabel();
  void CentreOnce();
  void Report();

  app::TfWatch watch_;
  QMenuBar* menuBar_;
  WatchView* view_;
  LinkLabel* label_;
  QTimer timer_;
  qreal ratio_ = 1.0;
  int fontPoints_ = 0;
  bool created_ = false;  // FormCreate has run; size changes go to FormResize
  bool centred_ = false;
  QWindow* screenWatched_ = nullptr;
  render::WallTime lastReading_;
  // Only when CORVANEL_TEST_REPORT names a file: the tests read the label's
  // geometry and each clock reading from it.
  std::FILE* report_ = nullptr;
};

}  // namespace corvanel::qt
