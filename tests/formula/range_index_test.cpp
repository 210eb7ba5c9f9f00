// One sheet's range index against a plain list of (rectangle, reader, rank): the readers holding a cell,
// and the lowest-ranked reader not yet visited, through registrations and removals between searches.
#include "formula/range_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace brivane::formula {
namespace {

struct Registered {
  Rect rect;
  std::uint32_t slot;
  std::uint64_t rank;
  std::uint32_t group;
};

Rect randomRect(std::mt19937& random) {
  switch (random() % 6) {
    case 0:  // a whole column
      return Rect{1, static_cast<std::int32_t>(1 + random() % 6), 1 << 20, static_cast<std::int32_t>(1 + random() % 6)};
    case 1:  // a running range down column 2
      return Rect{1, 2, static_cast<std::int32_t>(1 + random() % 40), 2};
    case 2:  // reaching past the sheet's edges, or wholly outside it
      return Rect{-static_cast<std::int32_t>(random() % 3), 3, static_cast<std::int32_t>(random() % 30) - 2, 5};
    default: {
      const auto r1 = static_cast<std::int32_t>(1 + random() % 40);
      const auto c1 = static_cast<std::int32_t>(1 + random() % 6);
      return Rect{r1, c1, r1 + static_cast<std::int32_t>(random() % 20), c1 + static_cast<std::int32_t>(random() % 3)};
    }
  }
}

// Few distinct rectangles, so groups gain and lose readers; a creation limit of 5 renumbers the groups
// again and again, which must change no answer.
TEST(RangeIndex, AnswersLikeAPlainListThroughChangesAndRenumbering) {
  for (const std::optional<std::uint32_t> limit : {std::optional<std::uint32_t>(), std::optional<std::uint32_t>(5)}) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      std::mt19937 random(seed);
      RangeIndex index = limit ? RangeIndex(*limit) : RangeIndex();
      std::vector<Registered> live;
      std::uint64_t nextRank = 1;
      std::uint32_t nextSlot = 0;
      for (int round = 0; round < 12; ++round) {
        const int changes = static_cast<int>(random() % 25);
        for (int i = 0; i < changes; ++i) {
          if (!live.empty() && random() % 3 == 0) {
            const std::size_t at = random() % live.size();
            index.remove(live[at].group, live[at].slot, live[at].rank);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
          } else {
            const Rect rect = randomRect(random);
            const std::uint32_t slot = nextSlot++;
            const std::uint64_t rank = nextRank++;
            live.push_back(Registered{rect, slot, rank, index.add(rect, slot, rank)});
          }
        }
        ASSERT_EQ(index.empty(), live.empty());

        // The readers holding a cell, as a set of (rank, slot).
        const auto expectedAt = [&](std::int32_t row, std::int32_t col) {
          std::set<std::pair<std::uint64_t, std::uint32_t>> readers;
          for (const Registered& r : live) {
            if (r.rect.contains(row, col)) readers.emplace(r.rank, r.slot);
          }
          return readers;
        };
        index.beginSearch();
        std::set<std::uint32_t> visited;
        for (int query = 0; query < 60; ++query) {
          const auto row = static_cast<std::int32_t>(1 + random() % 45);
          const auto col = static_cast<std::int32_t>(1 + random() % 8);
          const auto want = expectedAt(row, col);
          std::set<std::pair<std::uint64_t, std::uint32_t>> got;
          index.forEachReaderAt(row, col, [&](std::uint64_t rank, std::uint32_t slot) { got.emplace(rank, slot); });
          ASSERT_EQ(got, want) << "seed " << seed << " round " << round << " at " << row << "," << col;

          std::optional<std::pair<std::uint64_t, std::uint32_t>> lowest;
          for (const auto& reader : want) {
            if (visited.count(reader.second) == 0) {
              lowest = reader;
              break;
            }
          }
          bool held = false;
          const auto next =
              index.nextUnvisitedAt(row, col, held, [&](std::uint32_t slot) { return visited.count(slot) == 1; });
          ASSERT_EQ(next, lowest) << "seed " << seed << " round " << round << " at " << row << "," << col;
          if (!want.empty()) {
            EXPECT_TRUE(held);
          }
          // Visits only grow within a search, as in the component search.
          if (next && random() % 2 == 0) visited.insert(next->second);
        }
      }
    }
  }
}

}  // namespace
}  // namespace brivane::formula
