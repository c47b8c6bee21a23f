#include "app/qt/application.h"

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
  } catch (...) {
    escaped_.ShowCurrent(ShowErrorBox);
  }
  return false;
}

void ShowErrorBox(std::string_view text) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(link::kAppTitle),
                  QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok);
  box.exec();
}

}  // namespace corvanel::qt
