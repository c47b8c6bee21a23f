/*
 * Turns a delay in milliseconds into one call of onTick_ from the event loop. Start arms a
 * timerfd, the notifier reports it readable, and Expired reads it and runs the callback. A
 * negative fd_ means no timerfd could be had; Start and Stop then work through the fallback
 * QTimer.
 */
#include "app/qt/tick_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include <QSocketNotifier>

namespace corvanel::qt {

TickTimer::TickTimer(QObject* parent, std::function<void()> onTick) : QObject(parent), onTick_(std::move(onTick)) {
  fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) {
    fallback_.setSingleShot(true);
    fallback_.setTimerType(Qt::PreciseTimer);
    fallback_.setObjectName(QStringLiteral("Timer1"));
    connect(&fallback_, &QTimer::timeout, this, [this] { onTick_(); });
    return;
  }
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  notifier_->setObjectName(QStringLiteral("Timer1"));
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Expired(); });
}

TickTimer::~TickTimer() {
  if (fd_ < 0) return;
  // The notifier goes before the descriptor it watches is closed; left to the QObject base as a
  // child, it would go after.
  delete notifier_;
  close(fd_);
}

void TickTimer::Start(int delayMs) {
  if (fd_ < 0) {
    fallback_.start(delayMs);
    return;
  }
  // A zero value would disarm it: a tick already due comes at once.
  const long ns = delayMs > 0 ? static_cast<long>(delayMs) * 1'000'000 : 1;
  // The zero interval keeps it one-shot. The nanosecond field must stay below a second, so 1500 ms
  // splits into 1 s and 500,000,000 ns.
  const itimerspec once{{0, 0}, {ns / 1'000'000'000, ns % 1'000'000'000}};
  timerfd_settime(fd_, 0, &once, nullptr);
}

void TickTimer::Stop() {
  if (fd_ < 0) {
    fallback_.stop();
    return;
  }
  const itimerspec disarmed{};
  timerfd_settime(fd_, 0, &disarmed, nullptr);
}

void TickTimer::Expired() {
  // Read, so the descriptor stops being ready; nothing there after a Stop.
  uint64_t expirations = 0;
  if (read(fd_, &expirations, sizeof expirations) != sizeof expirations) return;
  onTick_();
}

}  // namespace corvanel::qt
