#include "app/qt/application.h"

#include <exception>

#include <QMessageBox>

#include "link/texts.h"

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
