// Costs of one frame: the hand geometry, a full composition, the steady
// damaged-rectangle tick, and one copy of a whole 320 x 320 surface, the
// floor any frame that touches every pixel pays. bench/run.sh prints the
// tick and the full composition as multiples of that copy.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "assets/assets.h"
#include "render/bmp.h"
#include "render/frame.h"
#include "render/hand_geometry.h"

namespace {

using corvanel::render::AllHandPoints;
using corvanel::render::Frame;
using corvanel::render::Size;
using corvanel::render::Surface;
using corvanel::render::WallTime;

constexpr Size kSize{320, 320};
constexpr int32_t kSecondsPerDay = 24 * 60 * 60;

WallTime TimeOfDay(int32_t seconds) {
  return {static_cast<uint16_t>(seconds / 3600), static_cast<uint16_t>(seconds / 60 % 60),
          static_cast<uint16_t>(seconds % 60)};
}

Frame ShippedFrame() {
  corvanel::render::BmpReadResult face = corvanel::render::ReadBmp(corvanel::assets::FaceBmp());
  corvanel::render::BmpReadResult face2x = corvanel::render::ReadBmp(corvanel::assets::FaceBmp2x());
  if (!face.ok || !face2x.ok) std::abort();
  Frame frame(std::move(face.image), std::move(face2x.image));
  frame.FormCreate(kSize);
  return frame;
}

void BM_Geometry(benchmark::State& state) {
  WallTime time{10, 8, 37};
  for (auto _ : state) {
    benchmark::DoNotOptimize(time);
    auto hands = AllHandPoints(time, kSize);
    benchmark::DoNotOptimize(hands);
  }
}
BENCHMARK(BM_Geometry);

// The whole frame drawn afresh, as at a resize or an expose.
void BM_DrawWhole(benchmark::State& state) {
  Frame frame = ShippedFrame();
  Surface shown(kSize.width, kSize.height, corvanel::render::kWhite);
  int32_t t = 10 * 3600 + 8 * 60 + 37;
  for (auto _ : state) {
    frame.Tick(TimeOfDay(t));
    frame.Draw(shown.Bounds(), shown);
    benchmark::DoNotOptimize(shown.Pixels().data());
    benchmark::ClobberMemory();
    t = (t + 1) % kSecondsPerDay;
  }
}
BENCHMARK(BM_DrawWhole);

// One second per iteration, wrapping the day, so the minute and hour hands
// move as often as they do on the desk: the tick and the draw of its damage.
void BM_TickDamaged(benchmark::State& state) {
  Frame frame = ShippedFrame();
  Surface shown(kSize.width, kSize.height, corvanel::render::kWhite);
  int32_t t = 10 * 3600 + 8 * 60 + 37;
  // The first tick after a create is full; start past it.
  for (int i = 0; i < 3; ++i) frame.Draw(frame.Tick(TimeOfDay(t++)), shown);
  for (auto _ : state) {
    frame.Draw(frame.Tick(TimeOfDay(t)), shown);
    benchmark::DoNotOptimize(shown.Pixels().data());
    benchmark::ClobberMemory();
    t = (t + 1) % kSecondsPerDay;
  }
}
BENCHMARK(BM_TickDamaged);

void BM_SurfaceMemcpy(benchmark::State& state) {
  const Surface from(kSize.width, kSize.height, 0x123456);
  Surface to(kSize.width, kSize.height, 0);
  for (auto _ : state) {
    std::memcpy(to.Pixels().data(), from.Pixels().data(), from.Pixels().size_bytes());
    benchmark::DoNotOptimize(to.Pixels().data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(from.Pixels().size_bytes()));
}
BENCHMARK(BM_SurfaceMemcpy);

}  // namespace

BENCHMARK_MAIN();
