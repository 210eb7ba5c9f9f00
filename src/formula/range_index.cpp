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

// Cuts the rectangle to the sheet; false when nothing is left. Rows 5 to 2,000,000 become 5 to
// 1,048,576, while a rectangle starting at row 1,048,577 ends with r1 > r2.
bool RangeIndex::clip(const Rect& rect, Rect& out) {
  out = Rect{std::max(rect.r1, 1), std::max(rect.c1, 1), std::min(rect.r2, kRowSpan), std::min(rect.c2, kColumnSpan)};
  return out.r1 <= out.r2 && out.c1 <= out.c2;
}

// Growing may move the pool, so callers must hold node indices, not references, across this call.
std::uint32_t RangeIndex::newNode(std::vector<Node>& pool) {
  pool.emplace_back();
  return static_cast<std::uint32_t>(pool.size() - 1);
}

// A reused place was reset to List{} when it was freed, so only its node needs setting.
std::uint32_t RangeIndex::newList(std::uint32_t node) {
  const std::uint32_t index = detail::takePlace(lists_, freeLists_);
  lists_[index].node = node;
  return index;
}

// Resets the search state on the first touch after beginSearch(). stamp_ starts at 1, so a stamp
// of 0 forces a reset; entries are not search state and stay.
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

// Ranks must arrive in ascending order: readers are appended, and remove() finds them by binary
// search.
std::uint32_t RangeIndex::add(const Rect& rect, std::uint32_t slot, std::uint64_t rank) {
  const std::size_t hash = hashOf(rect);
  std::uint32_t found = groupIndex_.find(hash, [&](std::uint32_t g) { return groups_[g].rect == rect; });
  if (found == kNone) {
    // Renumbering comes before a place is taken; group places do not change in it, so groupIndex_
    // and the group numbers handed out earlier stay valid.
    if (nextCreated_ >= renumberAt_) renumber();
    found = detail::takePlace(groups_, freeGroups_);
    Group& group = groups_[found];
    group = Group{};
    group.rect = rect;
    group.created = nextCreated_++;
    groupIndex_.insert(found, hash, [&](std::uint32_t other) { return groupHash(other); });
    Rect clipped;
    if (clip(rect, clipped)) {
      bounds_.extend(clipped);
      waitingBounds_.extend(clipped);
      // The creation number tells this group from a later one that reuses its place.
      waiting_.emplace_back(found, group.created);
      ++waitingLive_;
    } else {
      group.stored = true;  // it holds no cell of the sheet: nothing to store
    }
  }
  Group& group = groups_[found];
  group.readers.push_back(Reader{rank, slot});
  return found;
}

void RangeIndex::storeWaiting() {
  for (const auto& [g, created] : waiting_) {
    Group& group = groups_[g];
    // A dropped group has created back at 0, which an entry numbered 0 would match, so live() is
    // needed as well.
    if (group.stored || group.created != created || !group.live()) continue;
    store(g);
  }
  waiting_.clear();
  waitingLive_ = 0;
  waitingBounds_ = kNoCells;
}

// Appends the lists of the group as one unbroken run of groupLists_. All of column A takes one
// list, at the root of that column's row tree; A1:A3 takes two, at the row nodes 1-2 and 3-3.
void RangeIndex::store(std::uint32_t g) {
  Group& group = groups_[g];
  group.stored = true;
  group.listsBegin = static_cast<std::uint32_t>(groupLists_.size());
  Rect clipped;
  clip(group.rect, clipped);
  const std::uint64_t entry = entryOf(group.created, g);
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
      groupLists_.push_back(rows_[rowNode].payload);
      List& list = lists_[rows_[rowNode].payload];
      // Groups are stored in creation order, so appending keeps the entries ascending, as the
      // binary search in dropGroup() requires.
      list.entries.push_back(entry);
      // Stored while a search is under way (the first question about a cell inside): the list's order
      // is worked out again, from the groups' own cursors, which stay valid.
      if (list.stamp == stamp_) {
        list.mode = List::Mode::Fresh;
        list.cursor = 0;
        list.heap.clear();
      }
    });
  });
  group.listsCount = static_cast<std::uint32_t>(groupLists_.size() - group.listsBegin);
}

// Creation numbers ran out: the living groups are numbered again in their order and wait to be
// stored in a new tree.
void RangeIndex::renumber() {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> living;  // (old creation number, group)
  for (std::uint32_t g = 0; g < groups_.size(); ++g) {
    if (groups_[g].live()) living.emplace_back(groups_[g].created, g);
  }
  std::sort(living.begin(), living.end());
  // Node 0 must exist again, as walks over the columns start there.
  columns_.assign(1, Node{});
  rows_.clear();
  lists_.clear();
  freeLists_.clear();
  groupLists_.clear();
  groupListsGarbage_ = 0;
  waiting_.clear();
  waitingLive_ = 0;
  waitingBounds_ = kNoCells;
  nextCreated_ = 0;
  for (const auto& [created, g] : living) {
    Group& group = groups_[g];
    group.created = nextCreated_++;
    // The old run pointed into the groupLists_ just emptied.
    group.listsCount = 0;
    Rect clipped;
    group.stored = !clip(group.rect, clipped);
    if (group.stored) continue;
    waitingBounds_.extend(clipped);
    waiting_.emplace_back(g, group.created);
    ++waitingLive_;
  }
}

void RangeIndex::remove(std::uint32_t g, std::uint32_t slot, std::uint64_t rank) {
  Group& group = groups_[g];
  // A reader of the same rectangle twice is removed from it at the first call; the group may be gone
  // by the second.
  const auto byRank = [](const Reader& reader, std::uint64_t r) { return reader.rank < r; };
  bool removed = false;
  for (Reader* at = std::lower_bound(group.readers.begin(), group.readers.end(), rank, byRank);
       at != group.readers.end() && at->rank == rank; ++at) {
    if (at->slot != slot) continue;
    // Marked rather than erased, so positions and search cursors keep their meaning and the ranks
    // stay sorted.
    at->slot = kNone;
    ++group.dead;
    removed = true;
  }
  if (!removed) return;
  if (group.dead == group.readers.size()) {
    dropGroup(g);
  } else if (group.dead * 2 > group.readers.size()) {
    // With five readers the third removal gets here (6 > 5) and leaves two. remove_if keeps the
    // order by rank.
    Reader* kept = std::remove_if(group.readers.begin(), group.readers.end(),
                                  [](const Reader& reader) { return reader.slot == kNone; });
    group.readers.resize(static_cast<std::uint32_t>(kept - group.readers.begin()));
    group.dead = 0;
    group.stamp = 0;  // positions moved: no search state survives
  }
}

void RangeIndex::dropGroup(std::uint32_t g) {
  Group& group = groups_[g];
  if (!group.stored) {
    --waitingLive_;  // its entry in waiting_ is passed over
    if (waiting_.size() > 64 && waiting_.size() > 2 * waitingLive_) {
      std::erase_if(waiting_, [&](const std::pair<std::uint32_t, std::uint32_t>& entry) {
        return entry.first == g || groups_[entry.first].created != entry.second || !groups_[entry.first].live();
      });
    }
  } else {
    // A group with no cell on the sheet is marked stored but has no lists, so nothing happens here
    // for it.
    for (std::uint32_t i = 0; i < group.listsCount; ++i) {
      const std::uint32_t index = groupLists_[group.listsBegin + i];
      List& list = lists_[index];
      // Zero in the lower half gives the smallest entry with this creation number, so the search
      // lands on the group's own entry. Overwriting that half with kNone leaves the order intact.
      std::uint64_t* at = std::lower_bound(list.entries.begin(), list.entries.end(), entryOf(group.created, 0));
      *at = entryOf(group.created, kNone);
      ++list.dead;
      if (list.dead == list.entries.size()) {
        // Unlinked as the list is freed, or a walk through this node would reach a list that may
        // by then serve another.
        rows_[list.node].payload = kNone;
        list = List{};
        freeLists_.push_back(index);
      } else if (list.dead * 2 > list.entries.size()) {
        std::uint64_t* kept = std::remove_if(list.entries.begin(), list.entries.end(),
                                             [](std::uint64_t entry) { return groupOf(entry) == kNone; });
        list.entries.resize(static_cast<std::uint32_t>(kept - list.entries.begin()));
        list.dead = 0;
        list.stamp = 0;
      }
    }
    groupListsGarbage_ += group.listsCount;
  }
  // Must precede the reset below, since the hash is taken from group.rect.
  groupIndex_.erase(g, hashOf(group.rect), [&](std::uint32_t other) { return groupHash(other); });
  group = Group{};
  freeGroups_.push_back(g);
  compactGroupLists();
}

void RangeIndex::compactGroupLists() {
  // Paid for by the garbage: at least half the entries, and an eighth of the groups walked.
  if (groupListsGarbage_ == 0 || groupListsGarbage_ * 2 < groupLists_.size() || groupListsGarbage_ * 8 < groups_.size()) {
    return;
  }
  // Built apart because groups are visited by place, not by the order of their runs, and copying
  // within groupLists_ could overwrite a run not yet moved.
  std::vector<std::uint32_t> kept;
  kept.reserve(groupLists_.size() - groupListsGarbage_);
  for (std::uint32_t g = 0; g < groups_.size(); ++g) {
    Group& group = groups_[g];
    // Groups still waiting have no run to carry over.
    if (!group.live() || group.listsCount == 0) continue;
    const auto begin = static_cast<std::uint32_t>(kept.size());
    kept.insert(kept.end(), groupLists_.begin() + group.listsBegin, groupLists_.begin() + group.listsBegin + group.listsCount);
    group.listsBegin = begin;
  }
  groupLists_.swap(kept);
  groupListsGarbage_ = 0;
}

}  // namespace brivane::formula
