#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>

#include "app/host.h"

class QWidget;

namespace corvanel::qt {

// The tooltip: the full local date and time, in the user's locale.
QString ToolTipText(const QDateTime& local, const QLocale& locale);
// The locale's short time format without its seconds.
QString MinuteFormat(const QLocale& locale);
// What a screen reader finds: the watch named with the reading's time to the
// minute, the window described with its date and that time.
QString AccessibleTimeName(const app::ClockReading& reading, const QLocale& locale);
QString AccessibleTimeDescription(const app::ClockReading& reading, const QLocale& locale);

// The date and time on request: a tooltip over the watch; for screen readers the
// watch's name and the window's description. No tick pays: the tooltip is made
// when asked for, the accessible texts when the window logic says a minute turned.
class TimeText final : public QObject {
 public:
  // `window` and `watch`, the watch area inside it, must outlive this object.
  TimeText(QWidget& window, QWidget& watch);

  // The accessible texts say the minute of `reading`.
  void Update(const app::ClockReading& reading);
  // The window's description: the date and the time to the minute.
  const QString& Description() const { return description_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  QWidget& watch_;
  QString description_;
};

}  // namespace corvanel::qt
