#include "app/qt/application.h"

#include <cstdlib>
#include <exception>
#include <string>

#include <sys/stat.h>

#include <QMessageBox>

#include "app/qt/gio_opener.h"
#include "link/texts.h"

namespace corvanel::qt {

NoSessionBusLaunch::NoSessionBusLaunch() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
  // The bus a desktop session starts listens here, and D-Bus looks here too.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return;
  }
  // An address of no known kind: connecting fails at once, launching nothing.
  setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // The instance and class of WM_CLASS, and the desktop file's name.
  setApplicationName(QStringLiteral("corvanel"));
  setDesktopFileName(QStringLiteral("corvanel"));
  // The menu bar stays in the window. Asking for a global one would look
  // for a session bus first, and with none, start one (and write its
  // address under the home directory).
  setAttribute(Qt::AA_DontUseNativeMenuBar);
  // No display name: Qt would append it to every window title, and the
  // About box must be titled "Information" alone.
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowError(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowError(QStringLiteral("Unknown error."));
  }
  return false;
}

void Application::ShowError(const QString& what) {
  if (showingError_) return;
  showingError_ = true;
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(link::kAppTitle), what, QMessageBox::Ok);
  box.exec();
  showingError_ = false;
}

}  // namespace corvanel::qt
