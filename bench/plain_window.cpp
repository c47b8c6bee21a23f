// What the toolkit alone takes to open a window: a plain Qt Widgets window
// of the clock's size with a menu bar of one menu and a label, nothing
// drawn of its own. The desktop benchmark times its start beside the clock's.
//   corvanel-plain-window

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("plain"));
  auto* menuBar = new QMenuBar(&window);
  menuBar->addMenu(QStringLiteral("&About"));
  auto* label = new QLabel(QStringLiteral("www.corvanel.example"), &window);
  const int menuHeight = menuBar->sizeHint().height();
  menuBar->setGeometry(0, 0, 320, menuHeight);
  label->move(8, menuHeight + 296);
  window.resize(320, menuHeight + 320);
  window.show();
  return QApplication::exec();
}
