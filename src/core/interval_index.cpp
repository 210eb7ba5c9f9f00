/*
 * Sorts non-empty closed intervals by their first number into two sets, short and long, and lays
 * over the long ones a tree whose nodes hold the furthest last number below them. Both sorts keep
 * the given order among equal firsts.
 */
#include "core/interval_index.h"

#include <bit>
#include <limits>

namespace brivane::core {

IntervalIndex::IntervalIndex(const std::vector<std::pair<std::int32_t, std::int32_t>>& intervals) {
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    const auto& [first, last] = intervals[i];
    // An empty interval meets nothing.
    if (last < first) continue;
    // Widened, since last - first can overflow 32 bits.
    if (std::int64_t{last} - first < kShortLength) {
      short_.push_back({first, last, static_cast<std::uint32_t>(i)});
      longestShort_ = std::max(longestShort_, last - first + 1);
    } else {
      longOrder_.push_back(static_cast<std::uint32_t>(i));
    }
  }
  std::ranges::stable_sort(short_, {}, &Short::first);
  if (longOrder_.empty()) return;
  std::ranges::stable_sort(longOrder_, {}, [&](std::uint32_t i) { return intervals[i].first; });
  longFirsts_.reserve(longOrder_.size());
  for (const std::uint32_t i : longOrder_) longFirsts_.push_back(intervals[i].first);
  base_ = std::bit_ceil(longOrder_.size());
  // Leaves without an interval keep the lowest value, so they never raise a parent's maximum.
  reach_.assign(2 * base_, std::numeric_limits<std::int32_t>::min());
  for (std::size_t k = 0; k < longOrder_.size(); ++k) reach_[base_ + k] = intervals[longOrder_[k]].second;
  for (std::size_t node = base_ - 1; node > 0; --node) reach_[node] = std::max(reach_[2 * node], reach_[2 * node + 1]);
}

}  // namespace brivane::core
