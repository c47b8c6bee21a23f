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

}  // namespace
}  // namespace corvanel::qt
