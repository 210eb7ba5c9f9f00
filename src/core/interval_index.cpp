#include "core/interval_index.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

namespace brivane::core {

IntervalIndex::IntervalIndex(const std::vector<std::pair<std::int32_t, std::int32_t>>& intervals) {
  if (intervals.empty()) return;
  order_.resize(intervals.size());
  std::iota(order_.begin(), order_.end(), std::uint32_t{0});
  std::ranges::stable_sort(order_, {}, [&](std::uint32_t i) { return intervals[i].first; });
  firsts_.reserve(order_.size());
  for (const std::uint32_t i : order_) firsts_.push_back(intervals[i].first);
  base_ = std::bit_ceil(order_.size());
  reach_.assign(2 * base_, std::numeric_limits<std::int32_t>::min());
  for (std::size_t k = 0; k < order_.size(); ++k) {
    const auto& [first, last] = intervals[order_[k]];
    // An empty interval reaches nothing, not even its first number.
    if (last >= first) reach_[base_ + k] = last;
  }
  for (std::size_t node = base_ - 1; node > 0; --node) reach_[node] = std::max(reach_[2 * node], reach_[2 * node + 1]);
}

}  // namespace brivane::core
