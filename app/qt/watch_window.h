#pragma once

#include <functional>

#include <QLabel>
#include <QWidget>

#include "app/host.h"
#include "app/qt/tick_timer.h"
#include "app/qt/time_text.h"
#include "app/qt/watch_view.h"
#include "app/qt/wayland_session.h"
#include "app/qt/zone_watch.h"
#include "app/watch.h"

class QMenuBar;
class QWindow;

namespace corvanel::qt {

// Label1: the site's address over the face; its clicks go to `watch`.
class LinkLabel final : public QLabel {
 public:
  LinkLabel(const QString& text, QWidget* parent, app::TfWatch& watch);

  // The link's action for assistive tools: a click on the shown label, run
  // once the tool's call has returned, so a box it opens does not hold it.
  void Follow();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  app::TfWatch& watch_;
};

// fWatch: the main window, the presenter TfWatch runs over on Linux.
class WatchWindow final : public QWidget, public app::WatchHost {
 public:
  // The pictures make the face at each new size; the larger one serves a
  // screen that needs it.
  WatchWindow(render::Frame::PictureSource facePicture, render::Frame::PictureSource largePicture);
  ~WatchWindow() override;

  // Shows the window, its first frame on the screen from the map on; the
  // toolkit's show() alone would skip that, and AfterFirstFrame's call.
  void ShowWithFirstFrame();
  // `then` runs once, when the first frame the window paints is on the screen.
  void AfterFirstFrame(std::function<void()> then) { afterFirstFrame_ = std::move(then); }
  // Call inside a catch block: the window's logic shows what escaped, once at a time.
  void ShowEscapedError() { watch_.ShowEscapedError(); }

  // WatchHost
  app::ClockReading Now() override;
  void ArmTimer(int delayMs) override;
  void StopTimer() override;
  void Present(render::Rect damaged) override;
  void ShowLabel(const app::LabelState& label) override;
  app::ShownLabel LabelShown() override;
  void ShowTimeTexts(const app::ClockReading& reading) override;
  void ShowAbout(std::string_view text) override;
  void ShowMessage(std::string_view text) override;
  void ShowError(std::string_view text) override;
  bool Open(std::string_view url) override;

  // For assistive tools: the parts of the window in reading order, Label1
  // only while it is shown; the date and time of the minute.
  QList<QWidget*> AccessibleParts() const;
  QString TimeDescription() const { return timeText_->Description(); }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The menu bar's height over a window `width` wide, ending on a whole
  // device pixel; the window at its largest; both at the current ratio.
  int MenuHeight(int width) const;
  QSize LargestSize() const;
  // After a move to a screen of another pixel ratio.
  void FollowScreen();
  // Places the menu bar and the watch area; returns what FormResize needs.
  app::WindowMetrics Layout();
  void Relayout();
  void CentreOnce();

  app::TfWatch watch_;
  QMenuBar* menuBar_;
  WatchView* view_;
  LinkLabel* label_;
  TimeText* timeText_;
  ZoneWatch* zoneWatch_;
  TickTimer timer_;
  WaylandSizeLimit sizeLimit_;
  int fontPoints_ = 0;
  bool linkInTree_ = true;  // Label1 is among the AccessibleParts
  bool created_ = false;  // FormCreate has run; size changes go to FormResize
  bool centred_ = false;
  QWindow* screenWatched_ = nullptr;
  std::function<void()> afterFirstFrame_;
};

}  // namespace corvanel::qt
