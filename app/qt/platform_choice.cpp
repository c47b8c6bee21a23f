#include "app/qt/platform_choice.h"

#include <QByteArray>
#include <QtGlobal>

namespace corvanel::qt {
namespace {

const char* const kPlatformVariable = "QT_QPA_PLATFORM";

}  // namespace

bool PreferX11() {
  if (!qEnvironmentVariableIsEmpty(kPlatformVariable) || qEnvironmentVariableIsEmpty("DISPLAY")) return false;
  // Qt tries the platforms of the list in turn.
  return qputenv(kPlatformVariable, QByteArrayLiteral("xcb;wayland"));
}

void ForgetPlatformChoice() { qunsetenv(kPlatformVariable); }

}  // namespace corvanel::qt
