/*
 * Gives freed heap memory back to the system where glibc is used, and asks Linux to back large
 * blocks with 2 MiB pages; on other platforms both calls do nothing.
 */
#include "MJBuffers.h"

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void AdviseLargePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t Huge = std::uintptr_t{1} << 21;
  // Blocks under four huge pages (8 MiB) are left alone.
  if (bytes < 4 * Huge) return;
  // Only whole huge pages inside the block; a refusal changes nothing.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + Huge - 1) & ~(Huge - 1);
  // Start rounds up and end rounds down: a block at 1 MiB of 10 MiB ends at 11 MiB, so 2 MiB to 10
  // MiB is advised.
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(Huge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}
