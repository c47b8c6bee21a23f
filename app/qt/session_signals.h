#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace corvanel::qt {

// SIGTERM (a session's end) or SIGINT (a terminal's) closes the window as its
// close button does: FormClose runs, the program ends with status 0. The handler
// only writes a byte to a pipe the event loop reads, as nothing else is safe in it.
// Before the loop runs, the program's entry (start.cpp) has it leave at once.
class SessionSignals final : public QObject {
 public:
  // `window` is closed on each signal once the event loop runs; it must
  // outlive this object.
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
