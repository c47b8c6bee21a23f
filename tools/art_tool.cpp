#include "tools/art_tool.h"

#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace corvanel::art {
namespace {

const char* gTool = "";

// Qt's notes about its runtime directory and the like are no concern of a
// picture generator; only its errors are passed on.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s: %s\n", gTool, message.toLocal8Bit().constData());
}

}  // namespace

std::unique_ptr<QGuiApplication> StartQt(const char* tool, char* programName) {
  gTool = tool;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietQt);
  // Qt keeps both for the application's life.
  static int argc = 1;
  static char* argv[] = {programName, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

int UsageError(const char* tool, const char* usage, const std::string& what) {
  std::fprintf(stderr, "%s: %s; %s\n", tool, what.c_str(), usage);
  return 2;
}

bool WriteWhole(const char* tool, const QString& path, std::span<const uint8_t> bytes) {
  QSaveFile file(path);
  const auto size = static_cast<qint64>(bytes.size());
  if (file.open(QIODevice::WriteOnly) && file.write(reinterpret_cast<const char*>(bytes.data()), size) == size &&
      file.commit())
    return true;
  std::fprintf(stderr, "%s: %s: cannot write: %s\n", tool, path.toLocal8Bit().constData(),
               file.errorString().toLocal8Bit().constData());
  return false;
}

QPointF OnDial(QPointF centre, double degrees, double radius) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {centre.x() + std::sin(a) * radius, centre.y() - std::cos(a) * radius};
}

}  // namespace corvanel::art
