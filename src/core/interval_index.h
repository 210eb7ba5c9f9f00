// Closed intervals of whole numbers (the rows a merged range covers, say) found by the stretch they meet.
// A look-up costs the intervals it finds and the logarithm of their count, whatever their lengths: one
// interval as long as the sheet does not make every look-up walk back over all those that start before.
// Short intervals (most merged ranges are a row or a few) are kept by their first number and found by a
// walk back over the longest of them; the long ones sit apart under a tree that keeps the largest last
// number of each subtree, so that a look-up only descends where something still reaches it.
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

  bool empty() const { return short_.empty() && longOrder_.empty(); }

  // Calls visit(i) once for each interval meeting [from, to], in no particular order.
  template <class Visit>
  void forEachMeeting(std::int32_t from, std::int32_t to, Visit&& visit) const {
    if (to < from) return;
    if (!short_.empty()) {
      // A short interval meeting the stretch starts at most its length before it.
      const std::int64_t lowest = std::int64_t{from} - longestShort_ + 1;
      auto it = std::lower_bound(short_.begin(), short_.end(), lowest,
                                 [](const Short& s, std::int64_t value) { return s.first < value; });
      for (; it != short_.end() && it->first <= to; ++it) {
        if (it->last >= from) visit(static_cast<std::size_t>(it->index));
      }
    }
    if (longOrder_.empty()) return;
    // Those starting at or before `to`: a prefix of the order.
    const auto candidates =
        static_cast<std::size_t>(std::upper_bound(longFirsts_.begin(), longFirsts_.end(), to) - longFirsts_.begin());
    if (candidates > 0) descend(1, 0, base_, candidates, from, visit);
  }

 private:
  // Intervals of at most this many numbers are short.
  static constexpr std::int32_t kShortLength = 64;

  struct Short {
    std::int32_t first;
    std::int32_t last;
    std::uint32_t index;
  };

  template <class Visit>
  void descend(std::size_t node, std::size_t lo, std::size_t hi, std::size_t candidates, std::int32_t from,
               Visit& visit) const {
    if (lo >= candidates || reach_[node] < from) return;
    if (hi - lo == 1) {
      visit(static_cast<std::size_t>(longOrder_[lo]));
      return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    descend(2 * node, lo, mid, candidates, from, visit);
    descend(2 * node + 1, mid, hi, candidates, from, visit);
  }

  std::vector<Short> short_;  // by first number
  std::int32_t longestShort_ = 1;  // the most numbers a short interval holds (the walk back's length)
  std::vector<std::uint32_t> longOrder_;  // positions of the long intervals, by first number
  std::vector<std::int32_t> longFirsts_;  // their first numbers, in that order
  std::size_t base_ = 0;                  // leaves of the tree: a power of two, at least the long intervals
  std::vector<std::int32_t> reach_;       // node k's largest last number; children 2k, 2k+1; leaves from base_
};

}  // namespace brivane::core
