#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace corvanel::qt {

// SIGTERM (a session's end) or SIGINT (a terminal's) closes the window as its
// close button does: FormClose runs, the program ends with status 0. The handler
// only writes a byte to a pipe the event loop reads, as nothing else is safe in it.
class SessionSignals final : public QObject {
 public:
  // Installs the handlers, first thing in main: a signal that comes while the
  // toolkit and the window are still being made waits in the pipe till the
  // event loop runs, instead of killing the process.
  static void Catch();

  // `window` is closed on the first signal, one caught before this object
  // was made included; it must outlive this object.
  explicit SessionSignals(QWidget& window);
  ~SessionSignals() override;

  SessionSignals(const SessionSignals&) = delete;
  SessionSignals& operator=(const SessionSignals&) = delete;

 private:
  void Drain();

  QWidget& window_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace corvanel::qt
