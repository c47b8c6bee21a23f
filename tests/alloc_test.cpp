// Nothing allocates per tick: every global operator new is replaced by one
// that counts while a window is open. It replaces them for the whole
// program, so it is a program of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "assets/assets.h"
#include "render/bmp.h"
#include "render/frame.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

// The allocations made while `body` runs.
template <typename Body>
long CountAllocations(Body&& body) {
  allocations = 0;
  counting = true;
  body();
  counting = false;
  return allocations.load();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace corvanel::render {
namespace {

WallTime TimeOfDay(int32_t seconds) {
  seconds %= 24 * 60 * 60;
  return {static_cast<uint16_t>(seconds / 3600), static_cast<uint16_t>(seconds / 60 % 60),
          static_cast<uint16_t>(seconds % 60)};
}

int* volatile sink = nullptr;

TEST(AllocTest, TheCounterSeesAnAllocation) {
  // Through a volatile pointer, so the compiler cannot drop the pair.
  EXPECT_EQ(CountAllocations([] { sink = new int(1); }), 1);
  delete sink;
}

TEST(AllocTest, TicksAndSameSizeResizesAllocateNothing) {
  BmpReadResult face = ReadBmp(assets::FaceBmp());
  ASSERT_TRUE(face.ok) << face.error;
  BmpReadResult face2x = ReadBmp(assets::FaceBmp2x());
  ASSERT_TRUE(face2x.ok) << face2x.error;
  Frame frame(std::move(face.image), std::move(face2x.image));
  frame.FormCreate({320, 320});
  // The frame on show, as a host keeps it: each tick draws its damage there.
  Surface shown(320, 320, kWhite);
  const auto tick = [&](int32_t t) { frame.Draw(frame.Tick(TimeOfDay(t)), shown); };
  // From 22:00 through midnight: every hand moves, the day wraps.
  const int32_t start = 22 * 3600;
  tick(start);
  EXPECT_EQ(CountAllocations([&] {
              for (int32_t i = 1; i <= 10000; ++i) tick(start + i);
            }),
            0);
  // Drawing it whole again, as after an expose.
  EXPECT_EQ(CountAllocations([&] {
              for (int32_t i = 0; i < 100; ++i) frame.Draw(shown.Bounds(), shown);
            }),
            0);
  EXPECT_EQ(CountAllocations([&] { frame.FormResize({320, 320}); }), 0);
  // The ticks after a same-size resize go on without allocating.
  EXPECT_EQ(CountAllocations([&] {
              for (int32_t i = 0; i < 100; ++i) tick(i);
            }),
            0);
  // And at a size the larger picture serves.
  frame.FormResize({641, 400});
  shown.SetSize(641, 400, kWhite);
  tick(0);
  EXPECT_EQ(CountAllocations([&] {
              for (int32_t i = 1; i <= 1000; ++i) tick(i * 13);
            }),
            0);
}

}  // namespace
}  // namespace corvanel::render
