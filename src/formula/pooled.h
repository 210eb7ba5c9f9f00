// Small helpers for the engine's pools: vectors whose freed places are reused through a free list, and
// parallel vectors compacted after entries were marked removed.
#pragma once

#include <cstdint>
#include <vector>

namespace brivane::formula::detail {

// A place in the pool (a vector or a deque): a freed one when there is one, else a new
// default-constructed element.
template <class Pool>
std::uint32_t takePlace(Pool& pool, std::vector<std::uint32_t>& freed) {
  if (!freed.empty()) {
    const std::uint32_t index = freed.back();
    freed.pop_back();
    return index;
  }
  pool.emplace_back();
  return static_cast<std::uint32_t>(pool.size() - 1);
}

// Drops the entries marked removed in marks, and the entries beside them, keeping the order.
template <class Marks, class Beside>
void compactMarked(Marks& marks, Beside& beside, typename Marks::value_type removed) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i] == removed) continue;
    marks[kept] = marks[i];
    beside[kept] = beside[i];
    ++kept;
  }
  marks.resize(kept);
  beside.resize(kept);
}

}  // namespace brivane::formula::detail
