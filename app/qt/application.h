#pragma once

#include <QApplication>
#include <QPointer>

namespace corvanel::qt {

class WatchWindow;

// The application object. Whatever a handler throws stops here and goes to
// the window, whose logic shows it once in its error box; the event loop,
// with the clock's tick, carries on.
class Application final : public QApplication {
 public:
  Application(int& argc, char** argv);

  // What escapes a handler from now on is shown by `window`.
  void ShowEscapedIn(WatchWindow& window);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  QPointer<WatchWindow> window_;
};

}  // namespace corvanel::qt
