#include "app/qt/time_text.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMenuBar>
#include <QToolTip>
#include <QWidget>

namespace corvanel::qt {
namespace {

QDate DateOf(const app::ClockReading& reading) {
  return {reading.date.year, reading.date.month, reading.date.day};
}

QTime TimeOf(const app::ClockReading& reading) {
  return {reading.time.hour, reading.time.minute, reading.time.second, reading.milliseconds};
}

}  // namespace

QString ToolTipText(const QDateTime& local, const QLocale& locale) {
  return locale.toString(local.date(), QLocale::LongFormat) + QLatin1Char(' ') +
         locale.toString(local.time(), QLocale::LongFormat);
}

// The locale's short time less the seconds some (C among them) show even there: a
// text changed once a minute must not show a second standing still. A plain scan,
// as a regular expression would be compiled anew every minute.
QString MinuteFormat(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::ShortFormat);
  QString minutes;
  minutes.reserve(format.size());
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if ((c == QLatin1Char(':') || c == QLatin1Char('.')) && i + 1 < format.size() &&
        format[i + 1] == QLatin1Char('s')) {
      // The separator and "s" or "ss".
      i += i + 2 < format.size() && format[i + 2] == QLatin1Char('s') ? 2 : 1;
      continue;
    }
    minutes += c;
  }
  return minutes;
}

QString AccessibleTimeName(const app::ClockReading& reading, const QLocale& locale) {
  return locale.toString(TimeOf(reading), MinuteFormat(locale));
}

QString AccessibleTimeDescription(const app::ClockReading& reading, const QLocale& locale) {
  return locale.toString(DateOf(reading), QLocale::LongFormat) + QLatin1Char(' ') +
         locale.toString(TimeOf(reading), MinuteFormat(locale));
}

TimeText::TimeText(QWidget& window, QWidget& watch) : QObject(&window), window_(window), watch_(watch) {
  // Tooltip events that the watch area and the label leave alone travel up
  // to the window, where this filter sees them.
  window.installEventFilter(this);
}

bool TimeText::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_ || event->type() != QEvent::ToolTip) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  // Over the watch only: the menu bar keeps its own hints.
  for (QWidget* w = window_.childAt(help->pos()); w != nullptr && w != &window_; w = w->parentWidget())
    if (qobject_cast<QMenuBar*>(w) != nullptr) return false;
  QToolTip::showText(help->globalPos(), ToolTipText(QDateTime::currentDateTime(), window_.locale()), &window_);
  return true;
}

void TimeText::Update(const app::ClockReading& reading) {
  const QLocale locale = window_.locale();
  // The watch's name tells readers it changed; the description is only read.
  watch_.setAccessibleName(AccessibleTimeName(reading, locale));
  description_ = AccessibleTimeDescription(reading, locale);
}

}  // namespace corvanel::qt
