#include "app/qt/application.h"

#include "app/qt/watch_window.h"

namespace corvanel::qt {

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

void Application::ShowEscapedIn(WatchWindow& window) { window_ = &window; }

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // With no window there is no clock to keep running.
    if (window_.isNull()) throw;
    window_->ShowEscapedError();
  }
  return false;
}

}  // namespace corvanel::qt
