/*
 * Runs random insertions, lookups and erasures on an IndexSet and on a std::set and requires both
 * to agree after each step. The set receives indices, while hashes and key comparisons come from
 * the caller through the pool.
 */
#include "formula/index_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace brivane::formula::detail {
namespace {

// Keys held in a pool, hashed into few buckets so that probes run long and erasures shift entries back,
// against an ordered set.
TEST(IndexSet, MatchesASetUnderCollidingHashes) {
  std::vector<int> pool(4000);
  // The keys are distinct, so a matching key identifies exactly one index.
  for (std::size_t i = 0; i < pool.size(); ++i) pool[i] = static_cast<int>(i) * 7 + 3;
  // 4000 keys share 13 hash values, about 300 to each.
  const auto hashOfKey = [](int key) { return static_cast<std::size_t>(key % 13) * 0x9E37u; };
  const auto hashOf = [&](std::uint32_t index) { return hashOfKey(pool[index]); };
  IndexSet set;
  std::set<std::uint32_t> expected;
  std::mt19937 random(17);
  for (int step = 0; step < 40000; ++step) {
    const auto index = static_cast<std::uint32_t>(random() % pool.size());
    const int key = pool[index];
    const std::uint32_t found = set.find(hashOfKey(key), [&](std::uint32_t other) { return pool[other] == key; });
    ASSERT_EQ(found != IndexSet::kNone, expected.count(index) == 1) << step;
    if (found != IndexSet::kNone) {
      EXPECT_EQ(found, index);
      if (random() % 2 == 0) {
        // hashOf recomputes hashes from the pool, so a key must stay unchanged while its index is
        // in the set.
        set.erase(index, hashOfKey(key), hashOf);
        expected.erase(index);
      }
    } else {
      set.insert(index, hashOfKey(key), hashOf);
      expected.insert(index);
    }
    ASSERT_EQ(set.size(), expected.size());
  }
  for (std::uint32_t index = 0; index < pool.size(); ++index) {
    const int key = pool[index];
    EXPECT_EQ(set.find(hashOfKey(key), [&](std::uint32_t other) { return pool[other] == key; }) != IndexSet::kNone,
              expected.count(index) == 1);
  }
}

}  // namespace
}  // namespace brivane::formula::detail
