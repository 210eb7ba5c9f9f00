/*
 * Checks an index over closed integer intervals by collecting the positions it reports for a query
 * stretch and comparing them with an expected list. Fixed cases pin the edges, and generated
 * intervals are then compared with a plain scan of the whole list.
 */
#include "core/interval_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace brivane::core {
namespace {

using Intervals = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Sorting lets the tests ignore the order in which the index visits. Repeats are kept, so a
// position reported twice fails the comparison.
std::vector<std::size_t> meeting(const IntervalIndex& index, std::int32_t from, std::int32_t to) {
  std::vector<std::size_t> found;
  index.forEachMeeting(from, to, [&](std::size_t i) { found.push_back(i); });
  std::ranges::sort(found);
  return found;
}

TEST(IntervalIndex, TheIntervalsMeetingAStretch) {
  // One as long as the sheet among short ones, repeats, a single number, and one whose ends are swapped.
  const Intervals intervals{{5, 5}, {1, 1048576}, {2, 3}, {7, 9}, {2, 3}, {4, 4}, {9, 7}};
  // The two equal pairs {2, 3} keep separate positions, 2 and 4, and both must be reported.
  // Position 6, the swapped {9, 7}, is in no expected list.
  const IntervalIndex index(intervals);
  EXPECT_FALSE(index.empty());
  const struct {
    std::int32_t from, to;
    std::vector<std::size_t> found;
  } cases[] = {
      {1, 1, {1}},
      {3, 3, {1, 2, 4}},
      {4, 5, {0, 1, 5}},
      {6, 6, {1}},
      {9, 20, {1, 3}},
      {1048576, 1048576, {1}},
      {1048577, 2000000, {}},
      {0, 0, {}},
      {5, 4, {}},  // an empty stretch
  };
  for (const auto& c : cases) EXPECT_EQ(meeting(index, c.from, c.to), c.found) << c.from << ".." << c.to;
  EXPECT_TRUE(IntervalIndex().empty());
  EXPECT_TRUE(meeting(IntervalIndex(), 1, 10).empty());
  EXPECT_TRUE(meeting(IntervalIndex(Intervals{}), 1, 10).empty());
}

// Against the plain test of every interval, on overlapping intervals of every length, short and long.
TEST(IntervalIndex, AgreesWithTestingEveryInterval) {
  std::mt19937 random(76);
  for (const std::size_t count : {1u, 2u, 3u, 17u, 64u, 200u}) {
    Intervals intervals;
    std::uniform_int_distribution<std::int32_t> start(1, 300);
    std::uniform_int_distribution<std::int32_t> length(0, 100);
    for (std::size_t i = 0; i < count; ++i) {
      const std::int32_t first = start(random);
      // Positions 0, 7, 14 and so on get length 400, so they end at 401 or later while others end
      // by 400.
      intervals.emplace_back(first, first + (i % 7 == 0 ? 400 : length(random)));
    }
    const IntervalIndex index(intervals);
    for (std::int32_t from = 0; from <= 350; from += 3) {
      for (const std::int32_t width : {0, 1, 10, 100}) {
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < intervals.size(); ++i) {
          // Both ends are inclusive, so touching at one number counts. Scanning upwards leaves the
          // list sorted, as meeting() returns it.
          if (intervals[i].first <= from + width && intervals[i].second >= from) expected.push_back(i);
        }
        EXPECT_EQ(meeting(index, from, from + width), expected) << count << " intervals, from " << from << " width " << width;
      }
    }
  }
}

}  // namespace
}  // namespace brivane::core
