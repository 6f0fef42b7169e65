// The growth of the process's peak resident memory while a piece of code runs.
#pragma once

#include <sys/resource.h>

namespace test_memory {

// AddressSanitizer's red zones and quarantine make every allocation cost several times more.
// Its quarantine also keeps up to 256 MiB of freed blocks resident, so code that allocates and
// frees a lot (parsing) shows that much more peak growth than it ever holds live.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr long kCostFactor = 4;
inline constexpr long kFreedHeldKb = 256 * 1024;
#else
inline constexpr long kCostFactor = 1;
inline constexpr long kFreedHeldKb = 0;
#endif

// KiB the peak resident size rose by while fn ran. The peak only rises, so a small growth shows
// that fn never held more than that much at once (an earlier, higher peak can hide growth, never
// invent it).
template <class Fn>
long PeakGrowthKb(Fn&& fn) {
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  fn();
  getrusage(RUSAGE_SELF, &after);
  return after.ru_maxrss - before.ru_maxrss;
}

}  // namespace test_memory
