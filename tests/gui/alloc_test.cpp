// The real window's ticks allocate nothing, those where the second hand
// crosses Label1 among them, on the desktop QT_QPA_PLATFORM names (xcb or
// wayland). Every global operator new is replaced by one that counts in the
// window's thread while a tick runs, which takes over the whole program, so it
// is a program of its own. alloc_test.py runs it on a private X server or a
// Weston, its clock started at 10:08:04 and twice as fast.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include <unistd.h>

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

// At 200 x 150 the second hand crosses Label1 from :19 to :42 of each minute;
// its box, which the damage follows, has left the label after :07.
constexpr int kClear = 8;
constexpr int kFirstCrossing = 19;
constexpr int kLastCrossing = 42;
constexpr int kLast = 50;
// The ticks after the watch area's first paint at its size that may make
// the pictures of that size: on Wayland the two the compositor is handed in turn.
constexpr int kMakingTicks = 2;

// Runs each tick of the window's timer, Timer1, in place of the toolkit's
// delivery, and keeps what it allocated by the second it ran in, with whether
// Label1 was shown; the loop ends after the tick of :50 of the minute counted.
// Counting starts at a tick between :08 and :17 once the watch area has been
// painted at `size`, the ticks after that have made their pictures, and the
// window has been activated: Label1 then shows for the rest of that minute
// and the whole next one. It counts the toolkit's paints of the watch area
// meanwhile too: a tick that went through one would allocate there, outside
// the tick.
class TickCounter final : public QObject {
 public:
  TickCounter(const QLabel& label, QSize size) : label_(label), size_(size) {}

  struct Tick {
    long allocations = -1;  // -1: no tick at this second
    bool labelShown = false;
  };
  const Tick& At(int second) const { return seen_[static_cast<size_t>(second)]; }
  int AreaPaints() const { return areaPaints_; }
  // The second of the tick counting started after; -1 if it never did.
  int StartedAt() const { return startedAt_; }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    const QEvent::Type type = event->type();
    QWidget* area = label_.parentWidget();
    if (type == QEvent::WindowActivate && receiver == area->window()) activated_ = true;
    if (type == QEvent::Paint && receiver == area) {
      if (startedAt_ >= 0) ++areaPaints_;
      if (area->size() == size_ && !painted_) {
        painted_ = true;
        // Nothing else activates it on an X server with no window manager;
        // Weston activates a window it maps.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
          QTimer::singleShot(0, area->window(), [window = area->window()] { window->activateWindow(); });
      }
    }
    if ((type != QEvent::SockAct && type != QEvent::Timer) || receiver->objectName() != QLatin1String("Timer1"))
      return false;
    const int second = SecondNow();
    const long made = allocation_count::CountAllocations([&] { receiver->event(event); });
    if (startedAt_ < 0) {
      // Label1 goes for good at a minute's first tick, never within the one counted.
      if (!label_.isVisible()) {
        QCoreApplication::quit();
      } else if (painted_ && activated_ && ++ticksReady_ > kMakingTicks && second >= kClear &&
                 second < kFirstCrossing - 1) {
        startedAt_ = second;
        std::printf("counting after the tick of :%02d\n", second);
        std::fflush(stdout);
      }
      return true;
    }
    seen_[static_cast<size_t>(second)] = {made, label_.isVisible()};
    // For alloc_test.py, which holds the compositor still over the first ticks.
    std::printf("tick :%02d\n", second);
    std::fflush(stdout);
    if (second >= kLast) QCoreApplication::quit();
    return true;
  }

 private:
  const QLabel& label_;
  const QSize size_;
  bool painted_ = false;
  bool activated_ = false;
  int ticksReady_ = 0;
  int startedAt_ = -1;
  int areaPaints_ = 0;
  std::array<Tick, 60> seen_{};
};

render::Frame::PictureSource Carried(std::span<const uint8_t> (*bytes)()) {
  return [bytes] { return std::move(render::ReadBmp(bytes()).image); };
}

TEST(AllocTest, TicksAcrossTheLabelAllocateNothing) {
  static int argc = 1;
  static char name[] = "corvanel";
  static char* argv[] = {name, nullptr};
  // Never deleted: main leaves without the toolkit's teardown.
  auto* application = new Application(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable("QT_QPA_PLATFORM"));
  auto* window = new WatchWindow(Carried(assets::FaceBmp), Carried(assets::FaceBmp2x));
  const auto* label = window->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  // Shown at this size from the start: the window is ready once it is on the screen.
  const QSize watch(200, 150);
  window->resize(watch.width(), window->height() - app::kDesignSide + watch.height());
  TickCounter ticks(*label, watch);
  application->installEventFilter(&ticks);
  window->ShowWithFirstFrame();
  // Should the ticks stop or the window never be ready: two minutes of the
  // clock's time, one of a loaded machine's.
  QTimer::singleShot(2 * 60 * 1000, application, &QCoreApplication::quit);
  QApplication::exec();
  application->removeEventFilter(&ticks);
  const int startedAt = ticks.StartedAt();
  ASSERT_GE(startedAt, 0) << "the window was not painted at " << watch.width() << " x " << watch.height()
                          << " and activated before Label1 went";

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

// As the program itself does, the test leaves without the toolkit's
// teardown, whose Wayland event threads can wait on each other for ever.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  std::fflush(nullptr);
  _exit(status);
}
