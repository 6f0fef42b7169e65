// Counts the allocations made through operator new in the whole process, so that a frame bench
// can show what its frames allocate. Include in one source file of a bench only: it replaces the
// global operators.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// Every pointer these operators hand out comes from malloc or aligned_alloc and goes back to
// free; the compiler cannot see that the pair is replaced as a whole.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace benchalloc {
inline std::atomic<long> g_count{0};
inline long Count() { return g_count.load(std::memory_order_relaxed); }
inline void* Take(std::size_t n) {
  g_count.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
inline void* TakeAligned(std::size_t n, std::align_val_t a) {
  g_count.fetch_add(1, std::memory_order_relaxed);
  const std::size_t al = static_cast<std::size_t>(a);
  return std::aligned_alloc(al, (n + al - 1) / al * al);
}
}  // namespace benchalloc

void* operator new(std::size_t n) {
  if (void* p = benchalloc::Take(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return benchalloc::Take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return benchalloc::Take(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = benchalloc::TakeAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
