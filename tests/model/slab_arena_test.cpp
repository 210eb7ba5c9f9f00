/*
 * Exercises SlabArena through its sizing rule and its block lifetimes. A caller asks capacityFor
 * for a rounded slot count, passes that to allocate, and must hand the same capacity back to
 * release along with the pointer. The second test keeps that bookkeeping in a list beside the
 * arena.
 */
#include "model/slab_arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace brivane::model {
namespace {

TEST(SlabArena, CapacitiesCoverTheRequestAndGrowByAboutHalf) {
  for (std::uint32_t slots = 1; slots <= 5000; ++slots) {
    const std::uint32_t capacity = SlabArena::capacityFor(slots);
    EXPECT_GE(capacity, slots);
    // Integer division makes the bound 2 for one slot and 8 for five (5 + 2 + 1).
    EXPECT_LE(capacity, slots + slots / 2 + 1) << slots;
  }
  // The largest request has no room to grow, so rounding must stop there instead of wrapping to a
  // small capacity.
  EXPECT_EQ(SlabArena::capacityFor(UINT32_MAX), UINT32_MAX);
}

// Arrays of every size live side by side, freed ones are reused, and none overlaps another: each keeps
// the pattern written into it.
TEST(SlabArena, ArraysNeverOverlap) {
  struct Live {
    unsigned char* data;
    std::uint32_t capacity;
    unsigned char mark;
  };
  std::mt19937 random(5);
  std::uniform_int_distribution<std::uint32_t> pickSize(1, 400);
  SlabArena arena;
  std::vector<Live> live;
  for (int step = 0; step < 20000; ++step) {
    if (!live.empty() && random() % 3 == 0) {
      const std::size_t at = random() % live.size();
      arena.release(live[at].data, live[at].capacity);
      live[at] = live.back();
      live.pop_back();
      continue;
    }
    const std::uint32_t capacity = SlabArena::capacityFor(pickSize(random));
    auto* data = static_cast<unsigned char*>(arena.allocate(capacity));
    // The mark is the step modulo 256, so step 300 writes 44.
    const auto mark = static_cast<unsigned char>(step);
    std::memset(data, mark, std::size_t{capacity} * SlabArena::kSlotBytes);
    live.push_back({data, capacity, mark});
  }
  for (const Live& array : live) {
    for (std::size_t i = 0; i < std::size_t{array.capacity} * SlabArena::kSlotBytes; ++i) {
      ASSERT_EQ(array.data[i], array.mark);
    }
  }
  // Blocks outlive the move: the new arena must accept arrays the old one handed out.
  SlabArena moved(std::move(arena));
  for (const Live& array : live) moved.release(array.data, array.capacity);
}

}  // namespace
}  // namespace brivane::model
