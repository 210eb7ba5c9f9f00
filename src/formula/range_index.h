// The large rectangles read on one sheet, found from a cell: a segment tree over the columns whose
// nodes hold segment trees over the rows. A rectangle is stored in the few nodes that cover it exactly
// (at most about 28 column nodes, each with at most about 40 row nodes; a column of a sheet is one row
// node), so a thousand ranges each one cell longer than the last cost a few entries each, not one per
// cell, and the lists holding a cell are the ones on one path from the root.
//
// Each list keeps its slots in the order they were added, each with the number the owner ranks it by;
// the owner adds in ascending rank, so every list is sorted by rank.
// Lists also carry the state of one search (a cursor and a stack of visit numbers), reset lazily when
// a new search begins.
#pragma once

#include <cstdint>
#include <vector>

namespace brivane::formula {

struct Rect {
  std::int32_t r1 = 0;
  std::int32_t c1 = 0;
  std::int32_t r2 = 0;
  std::int32_t c2 = 0;
  bool contains(std::int32_t row, std::int32_t col) const { return row >= r1 && row <= r2 && col >= c1 && col <= c2; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class RangeIndex {
 public:
  static constexpr std::uint32_t kDeadSlot = ~std::uint32_t{0};

  struct List {
    std::vector<std::uint64_t> ranks;
    std::vector<std::uint32_t> slots;  // beside ranks; kDeadSlot once removed
    std::uint32_t dead = 0;
    // One search's state: the first slot not yet passed over, and visit numbers pushed in ascending order.
    std::uint64_t stamp = 0;
    std::uint32_t cursor = 0;
    std::vector<std::uint32_t> active;
  };

  // The rectangle is clipped to the sheet; one that misses it entirely is not stored.
  void add(const Rect& rect, std::uint32_t slot, std::uint64_t rank);
  void remove(const Rect& rect, std::uint32_t slot, std::uint64_t rank);
  bool empty() const { return entries_ == 0; }

  // The lists whose rectangles hold the cell, from the widest column node and row node down.
  template <class Fn>
  void forEachListAt(std::int32_t row, std::int32_t col, Fn&& fn);
  // The lists the rectangle was stored in.
  template <class Fn>
  void forEachListOf(const Rect& rect, Fn&& fn);

  // Starts a new search: every list's search state reads as fresh when next prepared.
  void beginSearch() { ++stamp_; }
  List& prepared(List& list) {
    if (list.stamp != stamp_) {
      list.stamp = stamp_;
      list.cursor = 0;
      list.active.clear();
    }
    return list;
  }

 private:
  struct Node {
    std::uint32_t child[2] = {kNone, kNone};
    std::uint32_t payload = kNone;  // column node: its row tree's root; row node: its list
  };
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  static constexpr std::int32_t kColumnSpan = 1 << 14;  // 16,384 columns
  static constexpr std::int32_t kRowSpan = 1 << 20;     // 1,048,576 rows

  static bool clip(const Rect& rect, Rect& out);
  std::uint32_t newNode(std::vector<Node>& pool);
  std::uint32_t newList();
  // Calls fn(node) for the nodes of the tree (root at index root, covering [1, span]) that cover
  // [lo, hi] exactly, creating them when asked to.
  template <class Fn>
  void cover(std::vector<Node>& pool, std::uint32_t root, std::int32_t span, std::int32_t lo, std::int32_t hi,
             bool create, Fn&& fn);
  void sweep(List& list);
  void release(std::uint32_t rowNode);

  std::vector<Node> columns_ = std::vector<Node>(1);  // the root exists from the start
  std::vector<Node> rows_;
  std::vector<List> lists_;
  std::vector<std::uint32_t> freeLists_;
  std::size_t entries_ = 0;
  std::uint64_t stamp_ = 1;
};

template <class Fn>
void RangeIndex::cover(std::vector<Node>& pool, std::uint32_t root, std::int32_t span, std::int32_t lo,
                       std::int32_t hi, bool create, Fn&& fn) {
  struct Pending {
    std::uint32_t node;
    std::int32_t first, last;
  };
  Pending stack[64];
  int depth = 0;
  stack[depth++] = Pending{root, 1, span};
  while (depth > 0) {
    const Pending at = stack[--depth];
    if (at.first >= lo && at.last <= hi) {
      fn(at.node);
      continue;
    }
    const std::int32_t middle = at.first + (at.last - at.first) / 2;
    // Right half pushed first so that the left half is handled first.
    const Pending halves[2] = {{0, at.first, middle}, {1, middle + 1, at.last}};
    for (int side = 1; side >= 0; --side) {
      const Pending& half = halves[side];
      if (half.last < lo || half.first > hi) continue;
      std::uint32_t child = pool[at.node].child[side];
      if (child == kNone) {
        if (!create) continue;
        child = newNode(pool);
        pool[at.node].child[side] = child;
      }
      stack[depth++] = Pending{child, half.first, half.last};
    }
  }
}

template <class Fn>
void RangeIndex::forEachListAt(std::int32_t row, std::int32_t col, Fn&& fn) {
  if (entries_ == 0 || row < 1 || row > kRowSpan || col < 1 || col > kColumnSpan) return;
  std::uint32_t column = 0;
  std::int32_t cFirst = 1;
  std::int32_t cLast = kColumnSpan;
  while (column != kNone) {
    std::uint32_t rowNode = columns_[column].payload;
    std::int32_t rFirst = 1;
    std::int32_t rLast = kRowSpan;
    while (rowNode != kNone) {
      if (rows_[rowNode].payload != kNone) fn(lists_[rows_[rowNode].payload]);
      if (rFirst == rLast) break;
      const std::int32_t middle = rFirst + (rLast - rFirst) / 2;
      const int side = row <= middle ? 0 : 1;
      rowNode = rows_[rowNode].child[side];
      (side == 0 ? rLast : rFirst) = side == 0 ? middle : middle + 1;
    }
    if (cFirst == cLast) break;
    const std::int32_t middle = cFirst + (cLast - cFirst) / 2;
    const int side = col <= middle ? 0 : 1;
    column = columns_[column].child[side];
    (side == 0 ? cLast : cFirst) = side == 0 ? middle : middle + 1;
  }
}

template <class Fn>
void RangeIndex::forEachListOf(const Rect& rect, Fn&& fn) {
  Rect clipped;
  if (!clip(rect, clipped)) return;
  cover(columns_, 0, kColumnSpan, clipped.c1, clipped.c2, false, [&](std::uint32_t column) {
    const std::uint32_t rowRoot = columns_[column].payload;
    if (rowRoot == kNone) return;
    cover(rows_, rowRoot, kRowSpan, clipped.r1, clipped.r2, false, [&](std::uint32_t rowNode) {
      if (rows_[rowNode].payload != kNone) fn(lists_[rows_[rowNode].payload]);
    });
  });
}

}  // namespace brivane::formula
