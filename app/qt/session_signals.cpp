#include "app/qt/session_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include "app/qt/session_end.h"

namespace corvanel::qt {
namespace {

// One pipe for the process: a signal handler can reach nothing else.
int pipeEnds[2] = {-1, -1};

extern "C" void OnSessionSignal(int signalNumber) {
  const int saved = errno;
  const auto byte = static_cast<char>(signalNumber);
  // A full pipe already holds a wake-up; losing this byte loses nothing.
  [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
  errno = saved;
}

}  // namespace

SessionSignals::SessionSignals(QWidget& window) : QObject(&window), window_(window) {
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
  // Queued, so the pipe takes over from the entry's handler only once the
  // event loop runs.
  QMetaObject::invokeMethod(this, [] { CatchSessionEnd(OnSessionSignal); }, Qt::QueuedConnection);
}

SessionSignals::~SessionSignals() {
  if (notifier_ == nullptr) return;
  // Back to the default, so a late signal ends the process rather than
  // writing to a closed pipe.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

void SessionSignals::Drain() {
  char bytes[16];
  while (read(pipeEnds[0], bytes, sizeof bytes) > 0) {
  }
  // A box on show runs a loop of its own and would keep the program alive:
  // boxes close first. Then the window's own close: closeEvent runs
  // FormClose, and the last window closing ends the event loop with status 0.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget != &window_ && widget->isVisible()) widget->close();
  window_.close();
}

}  // namespace corvanel::qt
