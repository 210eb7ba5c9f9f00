// Storing and removing the rectangles of one sheet's range index.
#include "formula/range_index.h"

#include "formula/pooled.h"

namespace brivane::formula {

std::size_t RangeIndex::hashOf(const Rect& rect) noexcept {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  for (const std::int32_t part : {rect.r1, rect.c1, rect.r2, rect.c2}) {
    h = (h ^ static_cast<std::uint32_t>(part)) * 0x100000001B3ULL;
    h ^= h >> 31;
  }
  return static_cast<std::size_t>(h);
}

bool RangeIndex::clip(const Rect& rect, Rect& out) {
  out = Rect{std::max(rect.r1, 1), std::max(rect.c1, 1), std::min(rect.r2, kRowSpan), std::min(rect.c2, kColumnSpan)};
  return out.r1 <= out.r2 && out.c1 <= out.c2;
}

std::uint32_t RangeIndex::newNode(std::vector<Node>& pool) {
  pool.emplace_back();
  return static_cast<std::uint32_t>(pool.size() - 1);
}

std::uint32_t RangeIndex::newList(std::uint32_t node) {
  const std::uint32_t index = detail::takePlace(lists_, freeLists_);
  lists_[index].node = node;
  return index;
}

RangeIndex::List& RangeIndex::prepared(List& list) {
  if (list.stamp != stamp_) {
    list.stamp = stamp_;
    list.mode = List::Mode::Fresh;
    list.cursor = 0;
    list.heap.clear();
    list.active.clear();
  }
  return list;
}

RangeIndex::Group& RangeIndex::prepared(Group& group) {
  if (group.stamp != stamp_) {
    group.stamp = stamp_;
    group.cursor = 0;
  }
  return group;
}

std::uint32_t RangeIndex::add(const Rect& rect, std::uint32_t slot, std::uint64_t rank) {
  const std::size_t hash = hashOf(rect);
  std::uint32_t found = groupIndex_.find(hash, [&](std::uint32_t g) { return groups_[g].rect == rect; });
  if (found == kNone) {
    const std::uint32_t g = detail::takePlace(groups_, freeGroups_);
    found = g;
    Group& group = groups_[g];
    group = Group{};
    group.rect = rect;
    groupIndex_.insert(g, hash, [&](std::uint32_t other) { return groupHash(other); });
    group.created = nextCreated_++;
    Rect clipped;
    if (clip(rect, clipped)) {
      bounds_ = Rect{std::min(bounds_.r1, clipped.r1), std::min(bounds_.c1, clipped.c1), std::max(bounds_.r2, clipped.r2),
                     std::max(bounds_.c2, clipped.c2)};
      cover(columns_, 0, kColumnSpan, clipped.c1, clipped.c2, true, [&](std::uint32_t column) {
        if (columns_[column].payload == kNone) {
          const std::uint32_t root = newNode(rows_);
          columns_[column].payload = root;
        }
        cover(rows_, columns_[column].payload, kRowSpan, clipped.r1, clipped.r2, true, [&](std::uint32_t rowNode) {
          if (rows_[rowNode].payload == kNone) {
            const std::uint32_t index = newList(rowNode);
            rows_[rowNode].payload = index;
          }
          List& list = lists_[rows_[rowNode].payload];
          list.created.push_back(group.created);
          list.groups.push_back(g);
        });
      });
    }
  }
  Group& group = groups_[found];
  group.ranks.push_back(rank);
  group.slots.push_back(slot);
  return found;
}

void RangeIndex::remove(std::uint32_t g, std::uint32_t slot, std::uint64_t rank) {
  Group& group = groups_[g];
  // A reader of the same rectangle twice is removed from it at the first call; the group may be gone
  // by the second.
  const auto [first, last] = std::equal_range(group.ranks.begin(), group.ranks.end(), rank);
  bool removed = false;
  for (auto at = first; at != last; ++at) {
    std::uint32_t& entry = group.slots[static_cast<std::size_t>(at - group.ranks.begin())];
    if (entry != slot) continue;
    entry = kNone;
    ++group.dead;
    removed = true;
  }
  if (!removed) return;
  if (group.dead == group.slots.size()) {
    dropGroup(g);
  } else if (group.dead * 2 > group.slots.size()) {
    detail::compactMarked(group.slots, group.ranks, kNone);
    group.dead = 0;
    group.stamp = 0;  // positions moved: no search state survives
  }
}

void RangeIndex::dropGroup(std::uint32_t g) {
  Group& group = groups_[g];
  forEachListOf(group.rect, [&](std::uint32_t index) {
    List& list = lists_[index];
    const auto at = std::lower_bound(list.created.begin(), list.created.end(), group.created);
    list.groups[static_cast<std::size_t>(at - list.created.begin())] = kNone;
    ++list.dead;
    if (list.dead == list.groups.size()) {
      rows_[list.node].payload = kNone;
      list = List{};
      freeLists_.push_back(index);
    } else if (list.dead * 2 > list.groups.size()) {
      detail::compactMarked(list.groups, list.created, kNone);
      list.dead = 0;
      list.stamp = 0;
    }
  });
  groupIndex_.erase(g, hashOf(group.rect), [&](std::uint32_t other) { return groupHash(other); });
  group = Group{};
  freeGroups_.push_back(g);
}

}  // namespace brivane::formula
