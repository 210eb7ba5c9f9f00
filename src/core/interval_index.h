// Closed intervals of whole numbers (the rows a merged range covers, say) found by the stretch they meet.
// A look-up costs the intervals it finds and the logarithm of their count, whatever their lengths: one
// interval as long as the sheet does not make every look-up walk back over all those that start before.
// Intervals ordered by their first number sit under a tree that keeps the largest last number of each
// subtree, so a look-up only descends where something still reaches it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace brivane::core {

class IntervalIndex {
 public:
  IntervalIndex() = default;
  // Interval i is [first, last] of intervals[i]; one whose last is below its first meets nothing.
  explicit IntervalIndex(const std::vector<std::pair<std::int32_t, std::int32_t>>& intervals);

  bool empty() const { return order_.empty(); }

  // Calls visit(i) for each interval meeting [from, to], by first number (then by i).
  template <class Visit>
  void forEachMeeting(std::int32_t from, std::int32_t to, Visit&& visit) const {
    if (order_.empty() || to < from) return;
    // Those starting at or before `to`: a prefix of the order.
    const auto candidates = static_cast<std::size_t>(std::upper_bound(firsts_.begin(), firsts_.end(), to) - firsts_.begin());
    if (candidates > 0) descend(1, 0, base_, candidates, from, visit);
  }

 private:
  template <class Visit>
  void descend(std::size_t node, std::size_t lo, std::size_t hi, std::size_t candidates, std::int32_t from,
               Visit& visit) const {
    if (lo >= candidates || reach_[node] < from) return;
    if (hi - lo == 1) {
      visit(static_cast<std::size_t>(order_[lo]));
      return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    descend(2 * node, lo, mid, candidates, from, visit);
    descend(2 * node + 1, mid, hi, candidates, from, visit);
  }

  std::vector<std::uint32_t> order_;  // positions of the intervals, by first number
  std::vector<std::int32_t> firsts_;  // their first numbers, in that order
  std::size_t base_ = 0;              // leaves of the tree: a power of two, at least the intervals
  std::vector<std::int32_t> reach_;   // node k's largest last number; children 2k, 2k+1; leaves from base_
};

}  // namespace brivane::core
