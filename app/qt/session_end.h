#pragma once

// Kept free of Qt's headers: the entry uses it before the toolkit is loaded.

#include <csignal>

namespace corvanel::qt {

// SIGTERM (a session's end) and SIGINT (a terminal's) go to `handler` from
// now on, a system call they interrupt carrying on after it.
inline void CatchSessionEnd(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace corvanel::qt
