#include "app/qt/application.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <QMessageBox>
#include <QTimer>

#include "app/qt/watch_window.h"
#include "assets/assets.h"
#include "render/bmp.h"

namespace corvanel::qt {
namespace {

// A handler that fails, as one of the platform's services might.
class Thrower final : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("bmpWork: out of memory");
    return QObject::event(event);
  }
};

// Through the window's logic to its error box, as on every host.
TEST(ApplicationTest, AnExceptionFromAHandlerIsShownOnceAndTheLoopGoesOn) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "corvanel";
  char* argv[] = {name, nullptr};
  Application application(argc, argv);
  // The window is never shown: closing the box must not end the loop.
  QApplication::setQuitOnLastWindowClosed(false);
  WatchWindow window([] { return render::ReadBmp(assets::FaceBmp()).image; }, {});
  application.ShowEscapedIn(window);

  Thrower thrower;
  int boxes = 0;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int ticksWhileShown = 0;
  int ticksAfter = 0;
  // The user reads the box while the clock ticks on behind it, then presses OK.
  QTimer user;
  user.setInterval(20);
  QMessageBox* read = nullptr;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    if (box != read) {
      read = box;
      ++boxes;
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
    } else if (ticksWhileShown > 3) {
      read = nullptr;
      box->accept();
    }
  });
  // Stands for the clock's tick, which must go on behind the box and after it.
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != nullptr) {
      ++ticksWhileShown;
    } else if (boxes > 0 && ++ticksAfter == 5) {
      QCoreApplication::quit();
    }
  });
  user.start();
  tick.start();
  // Two failures in a row: the second comes while the first is on show.
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  // Should the box never come or never go.
  QTimer::singleShot(20000, &application, &QCoreApplication::quit);
  EXPECT_EQ(QApplication::exec(), 0);

  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(title, "Corvanel");
  EXPECT_EQ(text, "bmpWork: out of memory");
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_GT(ticksWhileShown, 3);
  EXPECT_EQ(ticksAfter, 5);
}

}  // namespace
}  // namespace corvanel::qt
