#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace corvanel::qt {

// A session that ends sends SIGTERM (a terminal, SIGINT). Either closes the
// window as its close button does, so FormClose runs and the program ends
// with status 0. The handler only writes a byte to a pipe; the event loop
// reads it and does the rest, as nothing else is safe inside a handler.
class SessionSignals final : public QObject {
 public:
  // `window` is closed on the first signal; it must outlive this object.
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
