// The clock on a Linux desktop: the toolkit's application, the window and its loop.

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <utility>

#include <QDir>
#include <QIcon>

#include "app/qt/accessible.h"
#include "app/qt/application.h"
#include "app/qt/atspi_guard.h"
#include "app/qt/session_signals.h"
#include "app/qt/startup_settings.h"
#include "app/qt/watch_window.h"
#include "assets/assets.h"
#include "render/bmp.h"

namespace {

// The window's icon: every hicolor size up to 128 pixels, what window
// managers and task bars draw at either density. The 256-pixel one is for
// launchers, which find it installed.
QIcon CarriedIcon() {
  QIcon icon;
  const QDir sizes(QStringLiteral(":/hicolor"));
  for (const QString& size : sizes.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (size.section(QLatin1Char('x'), 0, 0).toInt() <= 128)
      icon.addFile(sizes.filePath(size + QStringLiteral("/apps/corvanel.png")));
  return icon;
}

// Drops the pages that held `bytes` from this process's memory.
void ReleasePages(std::span<const uint8_t> bytes) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<uintptr_t>(bytes.data());
  const uintptr_t begin = (first + page - 1) & ~(page - 1);
  const uintptr_t end = (first + bytes.size()) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// A face carried in the program, read afresh for each new size; the pages
// that held its bytes go back to the system after each read (the program
// file keeps them).
corvanel::render::Surface BuiltInFace(std::span<const uint8_t> bytes, const char* what) {
  corvanel::render::BmpReadResult face = corvanel::render::ReadBmp(bytes);
  ReleasePages(bytes);
  if (!face.ok) std::fprintf(stderr, "corvanel: %s: %s\n", what, face.error.c_str());
  return std::move(face.image);
}

}  // namespace

// The program, which start.cpp loads once SIGTERM and SIGINT are caught.
extern "C" Q_DECL_EXPORT int CorvanelMain(int argc, char** argv) {
  corvanel::qt::StartupSettings settings;
  corvanel::qt::Application application(argc, argv);
  settings.GiveBack();
  corvanel::qt::AtSpiGuard atSpiGuard(&application);
  corvanel::qt::InstallAccessibleObjects();

  // Read now, so a damaged face stops the start; the first size takes this reading.
  corvanel::render::Surface first = BuiltInFace(corvanel::assets::FaceBmp(), "built-in face");
  if (first.Width() == 0) return 1;
  auto face = [first = std::move(first)]() mutable {
    if (first.Width() > 0) return std::exchange(first, corvanel::render::Surface());
    return BuiltInFace(corvanel::assets::FaceBmp(), "built-in face");
  };
  // Read only on a screen dense enough to need it; without it the plain
  // face is stretched larger.
  auto largeFace = [] { return BuiltInFace(corvanel::assets::FaceBmp2x(), "built-in face at twice the size"); };
  corvanel::qt::WatchWindow window(std::move(face), largeFace);
  application.ShowEscapedIn(window);
  corvanel::qt::SessionSignals sessionSignals(window);
  window.AfterFirstFrame([] {
    // The icon waits until the watch is on the screen: decoding it would
    // hold back the first frame.
    QIcon icon = CarriedIcon();
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("corvanel"));
    QApplication::setWindowIcon(icon);
    // What starting freed (the font configuration's parse, the first
    // layout) goes back to the system, not kept for a day of ticks.
    malloc_trim(0);
  });
  window.ShowWithFirstFrame();
  const int status = QApplication::exec();
  // The window has closed and the clock keeps nothing, so the process leaves
  // here: the toolkit's teardown of its Wayland event threads can wait for
  // ever on a read one of them left prepared, and the system closes the
  // sockets and frees the memory that teardown would.
  std::fflush(nullptr);
  _exit(status);
}
