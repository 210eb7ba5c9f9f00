// Arrays of 16-byte slots carved from large blocks, for the many short arrays of one owner (a sheet's rows
// and texts). A malloc per array costs its header and a page fault for every few arrays; here an array
// costs only its slots. Capacities come in classes growing by a quarter to a half; a freed array waits on
// its class's list for the next array of that class. Arrays above the largest class go to the heap on
// their own. Blocks start small, so an owner holding a handful of slots stays small, and double up to a
// few megabytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brivane::model {

class SlabArena {
 public:
  static constexpr std::size_t kSlotBytes = 16;

  SlabArena() = default;
  SlabArena(SlabArena&& other) noexcept;
  SlabArena& operator=(SlabArena&& other) noexcept;
  SlabArena(const SlabArena&) = delete;
  SlabArena& operator=(const SlabArena&) = delete;
  ~SlabArena() { clear(); }

  // The capacity an array asking for at least `slots` slots gets (slots >= 1).
  static std::uint32_t capacityFor(std::uint32_t slots);

  // An uninitialised array of `capacity` slots; capacity must come from capacityFor. Throws std::bad_alloc.
  void* allocate(std::uint32_t capacity);
  // Gives back an array allocate handed out with the same capacity.
  void release(void* array, std::uint32_t capacity) noexcept;
  // Frees every block; arrays of the heap must have been released before.
  void clear() noexcept;

 private:
  // Exact up to 8, where most rows of a table fall, then about a quarter apart.
  static constexpr std::array<std::uint32_t, 24> kClasses{1,  2,  3,  4,  5,  6,  7,   8,   10,  12,  14,  16,
                                                          20, 24, 32, 40, 48, 64, 80, 96, 128, 160, 192, 256};
  static constexpr std::size_t kFirstBlockBytes = 64;
  static constexpr std::size_t kLargestBlockBytes = std::size_t{4} << 20;

  static int classOf(std::uint32_t capacity);
  void* carve(std::size_t bytes);

  std::vector<void*> blocks_;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  std::size_t nextBlockBytes_ = kFirstBlockBytes;
  std::array<void*, kClasses.size()> freed_{};  // each freed array holds the next one's address
};

}  // namespace brivane::model
