#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace corvanel::qt {

// Timer1: a one-shot timer armed again every tick, over a timerfd: a QTimer
// started anew allocates its record in the toolkit's list each time. Where
// no timerfd can be had, a QTimer stands in.
class TickTimer final : public QObject {
 public:
  // `onTick` runs on the window's thread at each expiry.
  TickTimer(QObject* parent, std::function<void()> onTick);
  ~TickTimer() override;
  TickTimer(const TickTimer&) = delete;
  TickTimer& operator=(const TickTimer&) = delete;

  // The next tick, `delayMs` from now; arming again replaces a pending one.
  void Start(int delayMs);
  void Stop();

 private:
  void Expired();

  std::function<void()> onTick_;
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;  // its events are the ticks, named Timer1
  QTimer fallback_;
};

}  // namespace corvanel::qt
