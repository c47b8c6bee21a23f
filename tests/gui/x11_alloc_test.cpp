// The real window's ticks on X11 allocate nothing, those where the second
// hand crosses Label1 among them. Every global operator new is replaced by
// one that counts in the window's thread while a tick runs, which takes over
// the whole program, so it is a program of its own. x11_alloc_test.py runs it
// on a private X server, its clock started at 10:08:00 and ten times as fast.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include <QLabel>
#include <QTimer>

#include "app/layout.h"
#include "app/qt/application.h"
#include "app/qt/watch_window.h"
#include "assets/assets.h"
#include "render/bmp.h"
#include "tests/counting_new.h"

namespace corvanel::qt {
namespace {

// The second of the minute the clock reads now.
int SecondNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int>(now.tv_sec % 60);
}

// Runs each tick of the window's timer, Timer1, in place of the toolkit's
// delivery, and keeps what it allocated by the second it ran in, with
// whether Label1 was shown; the loop ends after the tick of `last`. It counts
// the toolkit's paints of the watch area meanwhile too: a tick that went
// through one would allocate there, outside the tick.
class TickCounter final : public QObject {
 public:
  TickCounter(const QLabel& label, int last) : label_(label), last_(last) {}

  struct Tick {
    long allocations = -1;  // -1: no tick at this second
    bool labelShown = false;
  };
  const Tick& At(int second) const { return seen_[static_cast<size_t>(second)]; }
  int AreaPaints() const { return areaPaints_; }

  // Counting starts once the window is at the size the test wants.
  void Start() { started_ = true; }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!started_) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Paint && receiver == label_.parentWidget()) ++areaPaints_;
    if ((type != QEvent::SockAct && type != QEvent::Timer) || receiver->objectName() != QLatin1String("Timer1"))
      return false;
    const int second = SecondNow();
    const long made = allocation_count::CountAllocations([&] { receiver->event(event); });
    seen_[static_cast<size_t>(second)] = {made, label_.isVisible()};
    if (second == last_) QCoreApplication::quit();
    return true;
  }

 private:
  const QLabel& label_;
  const int last_;
  bool started_ = false;
  int areaPaints_ = 0;
  std::array<Tick, 60> seen_{};
};

render::Frame::PictureSource Carried(std::span<const uint8_t> (*bytes)()) {
  return [bytes] { return std::move(render::ReadBmp(bytes()).image); };
}

TEST(X11AllocTest, TicksAcrossTheLabelAllocateNothing) {
  int argc = 1;
  char name[] = "corvanel";
  char* argv[] = {name, nullptr};
  Application application(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  WatchWindow window(Carried(assets::FaceBmp), Carried(assets::FaceBmp2x));
  const auto* label = window.findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  // At 200 x 150 the second hand crosses Label1 from :19 to :42 of each minute.
  constexpr int kFirstCrossing = 19;
  constexpr int kLastCrossing = 42;
  constexpr int kLast = 50;
  TickCounter ticks(*label, kLast);
  application.installEventFilter(&ticks);
  window.ShowWithFirstFrame();
  window.resize(200, window.height() - app::kDesignSide + 150);
  // Once the resize and the toolkit's paint after it are over, and the
  // second hand's box, which the damage follows, has left the label after :07.
  int startedAt = -1;
  QTimer::singleShot(10000, &window, [&] {
    startedAt = SecondNow();
    ticks.Start();
  });
  // Should the ticks stop: a minute of the clock's time.
  QTimer::singleShot(60000, &application, &QCoreApplication::quit);
  QApplication::exec();
  ASSERT_GE(startedAt, 0);
  ASSERT_LT(startedAt, kFirstCrossing - 1) << "the window was not ready before the crossing";

  // The first tick across the label since the resize may make its picture.
  bool pictureMade = false;
  int across = 0;
  for (int second = startedAt + 1; second <= kLast; ++second) {
    const TickCounter::Tick& tick = ticks.At(second);
    if (tick.allocations < 0) continue;
    const bool crossing = second >= kFirstCrossing && second <= kLastCrossing;
    if (crossing) {
      EXPECT_TRUE(tick.labelShown) << "at :" << second;
      ++across;
    }
    if (crossing && !pictureMade) {
      pictureMade = true;
      std::printf("the first tick across the label, at :%02d: %ld allocations\n", second, tick.allocations);
      continue;
    }
    EXPECT_EQ(tick.allocations, 0) << "the tick of :" << second << (crossing ? ", across the label" : "");
  }
  // A busy machine may drop a second now and then.
  EXPECT_GE(across, 20) << "ticks across the label";
  EXPECT_EQ(ticks.AreaPaints(), 0) << "ticks that went through the toolkit's paint";
}

}  // namespace
}  // namespace corvanel::qt
