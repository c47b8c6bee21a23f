// A plain Qt timer of 1000 ms, the toolkit's default (coarse) kind, for the
// desktop benchmark to set beside the clock's aligned tick. Each timeout
// writes the wall-clock reading in the clock's report format, "now
// HH:MM:SS.mmm", to the file named by the first argument.
//   corvanel-plain-timer REPORT

#include <cstdio>
#include <ctime>

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvanel-plain-timer REPORT\n");
    return 2;
  }
  std::FILE* report = std::fopen(argv[1], "we");
  if (report == nullptr) {
    std::fprintf(stderr, "corvanel-plain-timer: %s: cannot open\n", argv[1]);
    return 1;
  }
  std::setvbuf(report, nullptr, _IOLBF, 0);
  QTimer timer;
  timer.setInterval(1000);
  QObject::connect(&timer, &QTimer::timeout, [report] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    std::fprintf(report, "now %02d:%02d:%02d.%03ld\n", local.tm_hour, local.tm_min, local.tm_sec,
                 now.tv_nsec / 1'000'000);
  });
  timer.start();
  const int status = QCoreApplication::exec();
  std::fclose(report);
  return status;
}
