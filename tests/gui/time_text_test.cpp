#include "app/qt/time_text.h"

#include <gtest/gtest.h>

namespace corvanel::qt {
namespace {

// The accessible texts change once a minute, so their format must not show
// seconds, whatever the locale's short form holds.
TEST(TimeTextTest, MinuteFormatDropsOnlyTheSeconds) {
  const struct {
    const char* locale;
    const char* format;
  } cases[] = {
      {"C", "HH:mm"},       // the short form "HH:mm:ss"
      {"de_DE", "HH:mm"},   // no seconds to drop
      {"fi_FI", "H.mm"},    // dots for colons
      {"en_US", nullptr},   // "h:mm AP", with whatever space the locale puts before AP
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const QLocale locale(QString::fromLatin1(c.locale));
    const QString format = MinuteFormat(locale);
    EXPECT_FALSE(format.contains(QLatin1Char('s'))) << format.toStdString();
    if (c.format != nullptr) {
      EXPECT_EQ(format.toStdString(), c.format);
    } else {
      EXPECT_EQ(format, locale.timeFormat(QLocale::ShortFormat));
    }
  }
}

// The accessible texts say the reading they are given, date and all, in the
// locale's words: not the clock, which is years from it.
TEST(TimeTextTest, TheAccessibleTextsSayTheReading) {
  const app::ClockReading reading{{23, 59, 59}, 999, {2024, 12, 31}};
  const struct {
    const char* locale;
    const char* name;
    const char* description;
  } cases[] = {
      {"C", "23:59", "Tuesday, 31 December 2024 23:59"},
      {"de_DE", "23:59", "Dienstag, 31. Dezember 2024 23:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const QLocale locale(QString::fromLatin1(c.locale));
    EXPECT_EQ(AccessibleTimeName(reading, locale).toStdString(), c.name);
    EXPECT_EQ(AccessibleTimeDescription(reading, locale).toStdString(), c.description);
  }
}

}  // namespace
}  // namespace corvanel::qt
