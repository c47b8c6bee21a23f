// corvanel: the clock on a Linux desktop. This entry catches SIGTERM and
// SIGINT before it loads the rest of the program (the toolkit and every
// library it needs), which can take a second on a loaded machine: a session
// that ends meanwhile sees the clock leave at once, with status 0.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

#include "app/qt/session_end.h"

namespace {

// Until the window's event loop runs there is nothing to close and nothing
// to keep; the program then takes the signals over (session_signals.h).
extern "C" void LeaveAtOnce(int) { _exit(0); }

}  // namespace

int main(int argc, char** argv) {
  corvanel::qt::CatchSessionEnd(LeaveAtOnce);
  // Found through this program's run path: beside it in the build tree,
  // in its own folder of the library directory once installed.
  void* program = dlopen("corvanel-clock.so", RTLD_NOW | RTLD_LOCAL);
  auto* run = program ? reinterpret_cast<int (*)(int, char**)>(dlsym(program, "CorvanelMain")) : nullptr;
  if (run == nullptr) {
    std::fprintf(stderr, "corvanel: %s\n", dlerror());
    return 1;
  }
  return run(argc, argv);
}
