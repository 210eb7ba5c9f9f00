// Memory figures for the benchmarks: resident sizes from /proc (the kernel's high-water mark can be
// restarted), and heap bytes counted by replacing the global operator new and delete, which a
// benchmark asks for by defining BRIVANE_BENCH_COUNT_HEAP before including this header (in its one
// source file: the replacements are defined here).
#pragma once

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <string_view>

namespace brivane::bench {

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in KiB; 0 when it is missing.
inline std::size_t procStatusKiB(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::stoull(line.substr(field.size()));
  }
  return 0;
}

// Restarts the high-water mark (VmHWM) at the current resident size.
inline void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Live heap bytes and their peak, counted only while tracking; with the chunk word, each block also
// counts malloc's header word.
struct HeapCount {
  bool tracking = false;
  bool chunkWord = false;
  std::int64_t live = 0;
  std::int64_t peak = 0;

  std::int64_t blockBytes(void* p) const {
    return static_cast<std::int64_t>(malloc_usable_size(p) + (chunkWord ? sizeof(void*) : 0));
  }
};
inline HeapCount heapCount;

inline void startHeapTracking(bool withChunkWord = false) {
  heapCount.live = 0;
  heapCount.peak = 0;
  heapCount.chunkWord = withChunkWord;
  heapCount.tracking = true;
}

inline void stopHeapTracking() { heapCount.tracking = false; }

inline void* countedAllocation(void* p) {
  if (!p) throw std::bad_alloc();
  if (heapCount.tracking) {
    heapCount.live += heapCount.blockBytes(p);
    if (heapCount.live > heapCount.peak) heapCount.peak = heapCount.live;
  }
  return p;
}

inline void countedRelease(void* p) {
  if (heapCount.tracking && p) heapCount.live -= heapCount.blockBytes(p);
  std::free(p);
}

}  // namespace brivane::bench

#ifdef BRIVANE_BENCH_COUNT_HEAP
void* operator new(std::size_t size) { return brivane::bench::countedAllocation(std::malloc(size ? size : 1)); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  return brivane::bench::countedAllocation(std::aligned_alloc(align, (size + align - 1) & ~(align - 1)));
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { brivane::bench::countedRelease(p); }
void operator delete(void* p, std::size_t) noexcept { brivane::bench::countedRelease(p); }
void operator delete(void* p, std::align_val_t) noexcept { brivane::bench::countedRelease(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { brivane::bench::countedRelease(p); }
#pragma GCC diagnostic pop
#endif
