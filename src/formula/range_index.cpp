// Storing, removing and compacting the rectangles of one sheet's range index.
#include "formula/range_index.h"

#include <algorithm>

namespace brivane::formula {

bool RangeIndex::clip(const Rect& rect, Rect& out) {
  out = Rect{std::max(rect.r1, 1), std::max(rect.c1, 1), std::min(rect.r2, kRowSpan), std::min(rect.c2, kColumnSpan)};
  return out.r1 <= out.r2 && out.c1 <= out.c2;
}

std::uint32_t RangeIndex::newNode(std::vector<Node>& pool) {
  pool.emplace_back();
  return static_cast<std::uint32_t>(pool.size() - 1);
}

std::uint32_t RangeIndex::newList() {
  if (!freeLists_.empty()) {
    const std::uint32_t index = freeLists_.back();
    freeLists_.pop_back();
    return index;
  }
  lists_.emplace_back();
  return static_cast<std::uint32_t>(lists_.size() - 1);
}

void RangeIndex::add(const Rect& rect, std::uint32_t slot, std::uint64_t rank) {
  Rect clipped;
  if (!clip(rect, clipped)) return;
  cover(columns_, 0, kColumnSpan, clipped.c1, clipped.c2, true, [&](std::uint32_t column) {
    if (columns_[column].payload == kNone) {
      const std::uint32_t root = newNode(rows_);
      columns_[column].payload = root;
    }
    cover(rows_, columns_[column].payload, kRowSpan, clipped.r1, clipped.r2, true, [&](std::uint32_t rowNode) {
      if (rows_[rowNode].payload == kNone) {
        const std::uint32_t index = newList();
        rows_[rowNode].payload = index;
      }
      List& list = lists_[rows_[rowNode].payload];
      list.ranks.push_back(rank);
      list.slots.push_back(slot);
      ++entries_;
    });
  });
}

void RangeIndex::remove(const Rect& rect, std::uint32_t slot, std::uint64_t rank) {
  Rect clipped;
  if (!clip(rect, clipped)) return;
  cover(columns_, 0, kColumnSpan, clipped.c1, clipped.c2, false, [&](std::uint32_t column) {
    const std::uint32_t rowRoot = columns_[column].payload;
    if (rowRoot == kNone) return;
    cover(rows_, rowRoot, kRowSpan, clipped.r1, clipped.r2, false, [&](std::uint32_t rowNode) {
      const std::uint32_t index = rows_[rowNode].payload;
      if (index == kNone) return;
      List& list = lists_[index];
      const auto [first, last] = std::equal_range(list.ranks.begin(), list.ranks.end(), rank);
      for (auto at = first; at != last; ++at) {
        std::uint32_t& entry = list.slots[static_cast<std::size_t>(at - list.ranks.begin())];
        if (entry != slot) continue;
        entry = kDeadSlot;
        ++list.dead;
        --entries_;
      }
      if (list.dead == list.slots.size()) {
        release(rowNode);
      } else if (list.dead * 2 > list.slots.size()) {
        sweep(list);
      }
    });
  });
}

void RangeIndex::sweep(List& list) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.slots.size(); ++i) {
    if (list.slots[i] == kDeadSlot) continue;
    list.slots[kept] = list.slots[i];
    list.ranks[kept] = list.ranks[i];
    ++kept;
  }
  list.slots.resize(kept);
  list.ranks.resize(kept);
  list.dead = 0;
  list.stamp = 0;  // positions moved: no search state survives
}

void RangeIndex::release(std::uint32_t rowNode) {
  const std::uint32_t index = rows_[rowNode].payload;
  lists_[index] = List{};
  freeLists_.push_back(index);
  rows_[rowNode].payload = kNone;
}

}  // namespace brivane::formula
