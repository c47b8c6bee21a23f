#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>

class QWidget;

namespace corvanel::qt {

// The tooltip: the full local date and time, in the user's locale.
QString ToolTipText(const QDateTime& local, const QLocale& locale);
// The locale's short time format without its seconds.
QString MinuteFormat(const QLocale& locale);
// What a screen reader says of the window: the time to the minute, and the
// date with it.
QString AccessibleTimeName(const QDateTime& local, const QLocale& locale);
QString AccessibleTimeDescription(const QDateTime& local, const QLocale& locale);

// The date and time for people who ask: a tooltip over the watch, and the
// window's accessible name and description for screen readers. Nothing of
// it costs a tick: the tooltip's text is made only when it is asked for, and
// the accessible texts change when the window logic says a minute turned.
class TimeText final : public QObject {
 public:
  // `window` must outlive this object.
  explicit TimeText(QWidget& window);

  // The accessible texts say the minute now.
  void Update();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
};

}  // namespace corvanel::qt
