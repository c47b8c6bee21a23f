#pragma once

#include <QApplication>
#include <QString>

namespace corvanel::qt {

// With no session bus to talk to, none is started: D-Bus would otherwise
// launch one for Qt's first request and leave its address in the home
// directory. Constructed before the toolkit, which reads the address.
struct NoSessionBusLaunch {
  NoSessionBusLaunch();
};

// The application object. Whatever a handler throws stops here: it is shown
// in an error box and the event loop, with the clock's tick, carries on.
class Application final : private NoSessionBusLaunch, public QApplication {
 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void ShowError(const QString& what);

  // A handler that throws on every tick would otherwise stack a new box
  // each second behind the one on show.
  bool showingError_ = false;
};

}  // namespace corvanel::qt
