// Every global operator new replaced by one that counts the allocations a
// thread makes while it counts. Replacing them takes over the whole program:
// a test that includes this is a program of its own, and includes it once.
#pragma once

#include <cstdlib>
#include <new>

namespace corvanel::allocation_count {

// Per thread: the toolkit's other threads are not the one being counted.
inline thread_local bool counting = false;
inline thread_local long allocations = 0;

inline void* Allocate(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

inline void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (counting) ++allocations;
  const auto a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

// The allocations this thread makes while `body` runs.
template <typename Body>
long CountAllocations(Body&& body) {
  allocations = 0;
  counting = true;
  body();
  counting = false;
  return allocations;
}

}  // namespace corvanel::allocation_count

void* operator new(std::size_t size) { return corvanel::allocation_count::Allocate(size); }
void* operator new[](std::size_t size) { return corvanel::allocation_count::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return corvanel::allocation_count::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) { return corvanel::allocation_count::AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) {
  return corvanel::allocation_count::AllocateAligned(size, align);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
