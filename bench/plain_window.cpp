// What the toolkit alone takes: a plain Qt Widgets window of the clock's
// size with what the clock has (its menu and two commands, the label in its
// bold underlined 11-point font), nothing drawn of its own.
// The desktop benchmark times its start beside the clock's and, with
// --tick, what it costs to wake once a second as the clock does (a precise
// timer re-armed for just after each wall-clock second) and do nothing.
//   corvanel-plain-window [--tick]

#include <cstdio>
#include <cstring>
#include <ctime>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include "link/site.h"
#include "link/texts.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const bool tick = argc == 2 && std::strcmp(argv[1], "--tick") == 0;
  if (argc > 2 || (argc == 2 && !tick)) {
    std::fprintf(stderr, "usage: corvanel-plain-window [--tick]\n");
    return 2;
  }
  QWidget window;
  window.setWindowTitle(QStringLiteral("plain"));
  auto* menuBar = new QMenuBar(&window);
  menuBar->setNativeMenuBar(false);
  QMenu* menu = menuBar->addMenu(QString::fromUtf8(corvanel::link::kMenuCaption));
  menu->addAction(QString::fromStdString(corvanel::link::VisitCommandCaption()));
  menu->addAction(QString::fromUtf8(corvanel::link::kAboutCommandCaption));
  auto* label = new QLabel(QString::fromUtf8(corvanel::link::kSiteLabel), &window);
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  font.setBold(true);
  font.setUnderline(true);
  font.setPointSize(11);
  label->setFont(font);
  label->adjustSize();
  const int menuHeight = menuBar->sizeHint().height();
  menuBar->setGeometry(0, 0, 320, menuHeight);
  label->move(8, menuHeight + 296);
  window.resize(320, menuHeight + 320);

  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  const auto arm = [&timer] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timer.start(1000 - static_cast<int>(now.tv_nsec / 1'000'000) + 2);
  };
  QObject::connect(&timer, &QTimer::timeout, arm);
  if (tick) arm();

  window.show();
  return QApplication::exec();
}
