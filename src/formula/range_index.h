// The large rectangles read on one sheet, found from a cell: a segment tree over the columns whose
// nodes hold segment trees over the rows. A distinct rectangle is one group, with every reader of it,
// and is stored in the few nodes that cover it exactly (a column of a sheet is one row node), so a
// column read by every row is stored once and a thousand ranges each one row longer than the last
// cost a few list entries each, not one per cell; the lists holding a cell are those on one path.
//
// A new group waits outside the tree until a question reaches a cell inside the rectangles waiting:
// ranges over cells that hold no formula (running sums over a column of numbers) are then never
// stored in the tree at all, as no search asks about those cells.
//
// Readers are the owner's slots, each with a rank the owner hands in ascending order (so every group
// lists its readers by rank). The search helpers answer the component search's questions: the
// lowest-ranked reader not yet visited of the rectangles holding a cell, and the lowest visit number
// on the component stack among them. Their state lives in the groups and lists, reset lazily when a
// new search begins, so a search pays only for what it touches.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "formula/index_set.h"
#include "formula/pooled.h"
#include "formula/small_vector.h"

namespace brivane::formula {

struct Rect {
  std::int32_t r1 = 0;
  std::int32_t c1 = 0;
  std::int32_t r2 = 0;
  std::int32_t c2 = 0;
  bool contains(std::int32_t row, std::int32_t col) const { return row >= r1 && row <= r2 && col >= c1 && col <= c2; }
  bool overlaps(const Rect& other) const {
    return r1 <= other.r2 && other.r1 <= r2 && c1 <= other.c2 && other.c1 <= c2;
  }
  // The smallest rectangle holding both (an empty one, r1 > r2, holds nothing).
  void extend(const Rect& other) {
    r1 = std::min(r1, other.r1);
    c1 = std::min(c1, other.c1);
    r2 = std::max(r2, other.r2);
    c2 = std::max(c2, other.c2);
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class RangeIndex {
 public:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  RangeIndex() = default;
  // Groups are numbered by creation in 32 bits; after that many, the tree is rebuilt with the living
  // groups renumbered (a smaller figure lets a test reach it).
  explicit RangeIndex(std::uint32_t creationsBeforeRenumbering) : renumberAt_(creationsBeforeRenumbering) {}

  // Registers a reader of the rectangle; the group it joined, for remove and activate.
  std::uint32_t add(const Rect& rect, std::uint32_t slot, std::uint64_t rank);
  void remove(std::uint32_t group, std::uint32_t slot, std::uint64_t rank);
  bool empty() const { return groupIndex_.empty(); }
  std::size_t groupCount() const { return groupIndex_.size(); }

  // Every reader of the rectangles holding the cell: fn(rank, slot), groups in no particular order.
  template <class Fn>
  void forEachReaderAt(std::int32_t row, std::int32_t col, Fn&& fn);

  // ---- one search ----

  void beginSearch() { ++stamp_; }
  // The lowest-ranked reader not visited(slot) of the rectangles holding the cell, as {rank, slot};
  // held tells whether any rectangle holds the cell at all.
  template <class Visited>
  std::optional<std::pair<std::uint64_t, std::uint32_t>> nextUnvisitedAt(std::int32_t row, std::int32_t col,
                                                                          bool& held, Visited&& visited);
  // The reader with that visit number entered the search: its groups remember the number while
  // onStack(number) holds.
  template <class OnStack>
  void activate(std::uint32_t group, std::uint32_t number, OnStack&& onStack);
  // The lowest visit number still on the stack among the active readers of the rectangles holding the
  // cell, or kNone.
  template <class OnStack>
  std::uint32_t lowestActiveAt(std::int32_t row, std::int32_t col, OnStack&& onStack);

 private:
  struct Node {
    std::uint32_t child[2] = {kNone, kNone};
    std::uint32_t payload = kNone;  // column node: its row tree's root; row node: its list
  };
  struct Reader {
    std::uint64_t rank;
    std::uint32_t slot;  // kNone once removed
  };
  struct Group {
    Rect rect{};
    std::uint32_t created = 0;  // orders the groups within a list
    std::uint32_t dead = 0;
    detail::SmallVector<Reader> readers;  // by rank
    // Once stored, the lists it is stored in (each reader entering a search visits them): a run of
    // groupLists_.
    std::uint32_t listsBegin = 0;
    std::uint32_t listsCount = 0;
    // Search state: the first reader not yet passed over.
    std::uint64_t stamp = 0;
    std::uint32_t cursor = 0;
    bool stored = false;  // in the tree, or still waiting
    bool live() const { return dead < readers.size(); }
  };
  // A list entry: the group's creation number in the top half, so that entries sort by it, and the
  // group in the bottom half, kNone once removed.
  static std::uint64_t entryOf(std::uint32_t created, std::uint32_t group) {
    return std::uint64_t{created} << 32 | group;
  }
  static std::uint32_t groupOf(std::uint64_t entry) { return static_cast<std::uint32_t>(entry); }
  struct List {
    std::uint32_t node = kNone;  // the row node holding the list
    std::uint32_t dead = 0;
    detail::SmallVector<std::uint64_t> entries;  // ascending
    // Search state: a heap of groups by the rank of their first unvisited reader (built when the list
    // is first asked, refreshed lazily as readers are visited), and the visit numbers of the active
    // readers in ascending order; those that left the stack are always the last.
    // A list whose groups each have one reader, in rank order (ranges that each reach one row further)
    // needs no heap: a cursor over its groups passes the visited ones.
    enum class Mode : std::uint8_t { Fresh, InOrder, Heap };
    std::uint64_t stamp = 0;
    Mode mode = Mode::Fresh;
    std::uint32_t cursor = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> heap;
    std::vector<std::uint32_t> active;
  };
  static std::size_t hashOf(const Rect& rect) noexcept;
  std::size_t groupHash(std::uint32_t group) const noexcept { return hashOf(groups_[group].rect); }
  static constexpr std::int32_t kColumnSpan = 1 << 14;  // 16,384 columns
  static constexpr std::int32_t kRowSpan = 1 << 20;     // 1,048,576 rows
  static constexpr Rect kNoCells{kRowSpan + 1, kColumnSpan + 1, 0, 0};

  static bool clip(const Rect& rect, Rect& out);
  static std::uint32_t newNode(std::vector<Node>& pool);
  std::uint32_t newList(std::uint32_t node);
  // Calls fn(node) for the nodes of the tree (root at index root, covering [1, span]) that cover
  // [lo, hi] exactly, creating missing ones when asked to (and passing them over otherwise).
  template <class Fn>
  static void cover(std::vector<Node>& pool, std::uint32_t root, std::int32_t span, std::int32_t lo,
                    std::int32_t hi, bool create, Fn&& fn);
  // Calls fn(list) for the lists on the path to the cell, once the groups waiting there are stored.
  template <class Fn>
  void forEachListAt(std::int32_t row, std::int32_t col, Fn&& fn);
  // Puts the waiting groups into the tree, in creation order.
  void storeWaiting();
  void store(std::uint32_t group);
  void renumber();
  void dropGroup(std::uint32_t group);
  void compactGroupLists();
  List& prepared(List& list);
  Group& prepared(Group& group);
  // The first reader of the group not yet visited, as an index into its readers, or kNone.
  template <class Visited>
  std::uint32_t head(Group& group, Visited& visited);

  std::vector<Node> columns_ = std::vector<Node>(1);  // the root exists from the start
  std::vector<Node> rows_;
  detail::StablePool<List> lists_;
  std::vector<std::uint32_t> freeLists_;
  detail::StablePool<Group> groups_;
  std::vector<std::uint32_t> freeGroups_;
  detail::IndexSet groupIndex_;  // the groups by rectangle
  std::vector<std::uint32_t> groupLists_;
  std::size_t groupListsGarbage_ = 0;  // entries of dropped groups
  // Groups not yet in the tree, as (group, creation number), in creation order; an entry whose group
  // has since gone (or was replaced) is passed over.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> waiting_;
  std::size_t waitingLive_ = 0;
  Rect waitingBounds_ = kNoCells;
  std::uint32_t nextCreated_ = 0;
  std::uint32_t renumberAt_ = ~std::uint32_t{0};
  std::uint64_t stamp_ = 1;
  // Every rectangle ever stored lies inside; a cell outside has no lists, found without a walk.
  Rect bounds_ = kNoCells;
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
  if (groupIndex_.empty() || !bounds_.contains(row, col)) return;
  if (waitingLive_ > 0 && waitingBounds_.contains(row, col)) storeWaiting();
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
void RangeIndex::forEachReaderAt(std::int32_t row, std::int32_t col, Fn&& fn) {
  forEachListAt(row, col, [&](const List& list) {
    for (const std::uint64_t entry : list.entries) {
      if (groupOf(entry) == kNone) continue;
      for (const Reader& reader : groups_[groupOf(entry)].readers) {
        if (reader.slot != kNone) fn(reader.rank, reader.slot);
      }
    }
  });
}

template <class Visited>
std::uint32_t RangeIndex::head(Group& group, Visited& visited) {
  prepared(group);
  while (group.cursor < group.readers.size()) {
    const std::uint32_t slot = group.readers[group.cursor].slot;
    if (slot != kNone && !visited(slot)) return group.cursor;
    ++group.cursor;
  }
  return kNone;
}

template <class Visited>
std::optional<std::pair<std::uint64_t, std::uint32_t>> RangeIndex::nextUnvisitedAt(std::int32_t row, std::int32_t col,
                                                                                     bool& held, Visited&& visited) {
  std::optional<std::pair<std::uint64_t, std::uint32_t>> best;
  const auto later = [](const auto& a, const auto& b) { return a.first > b.first; };  // a min-heap
  forEachListAt(row, col, [&](List& raw) {
    held = true;
    List& list = prepared(raw);
    if (list.mode == List::Mode::Fresh) {
      list.mode = List::Mode::InOrder;
      std::uint64_t previous = 0;
      for (const std::uint64_t entry : list.entries) {
        if (groupOf(entry) == kNone) continue;
        const Group& group = groups_[groupOf(entry)];
        if (group.readers.size() != 1 || group.readers[0].rank < previous) {
          list.mode = List::Mode::Heap;
          break;
        }
        previous = group.readers[0].rank;
      }
      if (list.mode == List::Mode::Heap) {
        for (const std::uint64_t entry : list.entries) {
          const std::uint32_t g = groupOf(entry);
          if (g == kNone) continue;
          const std::uint32_t at = head(groups_[g], visited);
          if (at != kNone) list.heap.emplace_back(groups_[g].readers[at].rank, g);
        }
        std::make_heap(list.heap.begin(), list.heap.end(), later);
      }
    }
    if (list.mode == List::Mode::InOrder) {
      while (list.cursor < list.entries.size()) {
        const std::uint32_t g = groupOf(list.entries[list.cursor]);
        if (g != kNone && head(groups_[g], visited) != kNone) break;
        ++list.cursor;
      }
      if (list.cursor == list.entries.size()) return;
      const Reader& first = groups_[groupOf(list.entries[list.cursor])].readers[0];
      if (!best || first.rank < best->first) best.emplace(first.rank, first.slot);
      return;
    }
    // Heads only move forward: a stale top is re-ranked or dropped until the top is current.
    while (!list.heap.empty()) {
      const auto [rank, g] = list.heap.front();
      const std::uint32_t at = head(groups_[g], visited);
      if (at != kNone && groups_[g].readers[at].rank == rank) break;
      std::pop_heap(list.heap.begin(), list.heap.end(), later);
      list.heap.pop_back();
      if (at == kNone) continue;
      list.heap.emplace_back(groups_[g].readers[at].rank, g);
      std::push_heap(list.heap.begin(), list.heap.end(), later);
    }
    if (list.heap.empty()) return;
    const auto [rank, g] = list.heap.front();
    if (!best || rank < best->first) best.emplace(rank, groups_[g].readers[groups_[g].cursor].slot);
  });
  return best;
}

template <class OnStack>
void RangeIndex::activate(std::uint32_t group, std::uint32_t number, OnStack&& onStack) {
  const auto push = [&](std::uint32_t index) {
    std::vector<std::uint32_t>& active = prepared(lists_[index]).active;
    while (!active.empty() && !onStack(active.back())) active.pop_back();
    if (active.empty() || active.back() != number) active.push_back(number);
  };
  if (!groups_[group].stored) storeWaiting();
  const Group& entered = groups_[group];
  for (std::uint32_t i = 0; i < entered.listsCount; ++i) push(groupLists_[entered.listsBegin + i]);
}

template <class OnStack>
std::uint32_t RangeIndex::lowestActiveAt(std::int32_t row, std::int32_t col, OnStack&& onStack) {
  std::uint32_t lowest = kNone;
  forEachListAt(row, col, [&](List& raw) {
    std::vector<std::uint32_t>& active = prepared(raw).active;
    if (active.empty()) return;
    if (onStack(active.front())) {
      lowest = std::min(lowest, active.front());
    } else {
      active.clear();  // the first left the stack, so all did
    }
  });
  return lowest;
}

}  // namespace brivane::formula
