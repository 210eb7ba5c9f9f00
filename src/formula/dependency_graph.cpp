// The dependency graph: registration of what formula cells read, the readers of a cell, and the answers
// the component search needs to order a recalculation.
#include "formula/dependency_graph.h"

#include <algorithm>
#include <limits>

#include "formula/pooled.h"
#include "model/a1.h"

namespace brivane::formula {

namespace {

// The largest rectangle, in cells, registered cell by cell instead of in a sheet's RangeIndex:
// B2:C33 (32 by 2, 64 cells) goes in as single cells, B2:C34 (66) as a rectangle.
constexpr std::int32_t kSmallLimit = 64;
// nextReader's cursor: the position in the direct readers, then flags once they are done (the cell
// had some; no rectangle holds it), which spare lowestOnStack looking again.
constexpr std::uint64_t kDirectDone = std::uint64_t{1} << 63;
constexpr std::uint64_t kHasDirect = std::uint64_t{1} << 62;
constexpr std::uint64_t kNoRanges = std::uint64_t{1} << 61;
// Bounds of a sheet without readers: the low corner starts past the high one, so that the first
// reader added sets both corners.
constexpr Rect kNoReaders{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), 0, 0};

}  // namespace

DependencyGraph::DependencyGraph() = default;
DependencyGraph::~DependencyGraph() = default;

// Makes room on top of what is held, guessing one distinct cell read per reader; a wrong guess
// costs growth, not correctness.
void DependencyGraph::reserve(std::size_t readers) {
  reads_.reserve(reads_.size() + readers);
  cellReaders_.reserve(cellReaders_.size() + readers);
}

// Interns the sheet, so asking about an unknown one gives it a number. The position is checked
// first, so that one off the sheet adds nothing.
std::optional<CellId> DependencyGraph::idOf(std::string_view sheetId, std::int32_t row, std::int32_t col) const {
  if (row < 1 || row > core::kMaxRows || col < 1 || col > core::kMaxColumns) return std::nullopt;
  return cell_id::pack(sheets_.intern(sheetId), row, col);
}

// The lookup that changes nothing: an unknown sheet gives no id instead of a new number.
std::optional<CellId> DependencyGraph::findId(std::string_view sheetId, std::int32_t row, std::int32_t col) const {
  const auto sheet = sheets_.find(sheetId);
  if (!sheet) return std::nullopt;
  return cell_id::pack(*sheet, row, col);
}

CellKey DependencyGraph::keyOf(CellId id) const { return CellKey{sheetIdOf(id), rowOf(id), colOf(id)}; }

std::size_t DependencyGraph::rectangleCount() const {
  std::size_t count = 0;
  for (const std::unique_ptr<RangeIndex>& index : indexes_) count += index ? index->groupCount() : 0;
  return count;
}

// Null both for a sheet number past the vector and for a sheet whose index was never made or was
// let go once empty.
RangeIndex* DependencyGraph::indexOf(std::uint32_t sheet) const {
  return sheet < indexes_.size() ? indexes_[sheet].get() : nullptr;
}

// ---- registration ----

void DependencyGraph::markDead(Members& members, CellId reader, std::uint64_t sequence) {
  // The binary search needs entries in ascending sequence. Appending with growing sequences keeps
  // them so, and a dead entry keeps its sequence, so marking does not disturb the order.
  auto it = std::lower_bound(members.entries.begin(), members.entries.end(), sequence,
                             [](const Member& m, std::uint64_t s) { return m.sequence < s; });
  for (; it != members.entries.end() && it->sequence == sequence; ++it) {
    if (it->reader == reader) {
      it->reader = kDead;
      ++members.dead;
      return;
    }
  }
}

// Erases the dead once they are more than half: of 10 entries, 5 dead stay and a sixth triggers
// it. The cost of a pass is thus spread over many removals.
void DependencyGraph::sweep(Members& members) {
  if (members.dead * 2 <= members.entries.size()) return;
  std::erase_if(members.entries, [](const Member& m) { return m.reader == kDead; });
  members.dead = 0;
}

// Recovers the sequence that a lone reader's slot does not hold, from the reader's own record; 0
// when it has none or does not read the cell.
std::uint64_t DependencyGraph::sequenceOf(CellId reader, CellId cell) const {
  const ReaderRecord* record = reads_.find(reader);
  if (record == nullptr) return 0;
  for (std::uint32_t i = 0; i < record->cellCount; ++i) {
    if (cellPool_[record->cellBegin + i].cell == cell) return cellPool_[record->cellBegin + i].sequence;
  }
  return 0;
}

// A slot holds a lone reader's id itself, or kListFlag with the number of a list once there are
// two or more. The cells with one reader so need no list.
void DependencyGraph::addDirectReader(CellId cell, CellId reader, std::uint64_t sequence) {
  auto [slot, created] = cellReaders_.tryEmplace(cell);
  if (created) {
    *slot = reader;
    return;
  }
  if ((*slot & kListFlag) == 0) {
    const std::uint32_t index = detail::takePlace(readerLists_, freeLists_);
    const CellId first = *slot;
    // The first reader registered earlier, so it goes in front and the list starts in ascending
    // sequence. Its record is already in reads_; the new reader's is stored only at the end of
    // addDependencies, hence the sequence passed in.
    readerLists_[index].entries.assign({Member{first, sequenceOf(first, cell)}, Member{reader, sequence}});
    readerLists_[index].dead = 0;
    *slot = kListFlag | index;
    return;
  }
  readerLists_[static_cast<std::size_t>(*slot & ~kListFlag)].entries.push_back(Member{reader, sequence});
}

void DependencyGraph::removeDirectReader(CellId cell, CellId reader, std::uint64_t sequence) {
  CellId* slot = cellReaders_.find(cell);
  if (slot == nullptr) return;
  if ((*slot & kListFlag) == 0) {
    // The comparison keeps another reader's registration in place when this one is not the cell's
    // reader.
    if (*slot == reader) cellReaders_.erase(cell);
    return;
  }
  const auto index = static_cast<std::uint32_t>(*slot & ~kListFlag);
  Members& list = readerLists_[index];
  markDead(list, reader, sequence);
  if (list.live() > 1) {
    sweep(list);
    return;
  }
  // Back to the lone form, the survivor's id in the slot. Its sequence is dropped here and read
  // again through sequenceOf if a second reader comes. The slot must be written before the entries
  // are cleared.
  if (list.live() == 1) {
    for (const Member& m : list.entries) {
      if (m.reader != kDead) *slot = m.reader;
    }
  } else {
    cellReaders_.erase(cell);
  }
  list.entries.clear();
  list.entries.shrink_to_fit();
  list.dead = 0;
  freeLists_.push_back(index);
}

// The indexes know a reader by its slot number, which leads back to its id and sequence;
// removeReaders frees the slot for reuse.
std::uint32_t DependencyGraph::newSlot(CellId reader, std::uint64_t sequence) {
  const std::uint32_t slot = detail::takePlace(slots_, freeSlots_);
  slots_[slot] = RangeSlot{reader, sequence};
  return slot;
}

void DependencyGraph::addDependencies(CellId reader, std::span<const RangeRef> refs) {
  // Registering again replaces the earlier reads. This must come before cellBegin is taken, as the
  // removal may compact the pools and move their ends.
  removeCell(reader);
  const auto cellBegin = static_cast<std::uint32_t>(cellPool_.size());
  std::vector<RangeRead>& rangeReads = scratchReads_;
  rangeReads.clear();
  detail::IdSet seen;  // used once the reader reads many single cells
  for (const RangeRef& ref : refs) {
    if (ref.sheet.empty()) continue;
    const Rect rect{std::min(ref.r1, ref.r2), std::min(ref.c1, ref.c2), std::max(ref.r1, ref.r2),
                    std::max(ref.c1, ref.c2)};
    const std::uint32_t sheet = sheets_.intern(ref.sheet);
    const std::int64_t rows = static_cast<std::int64_t>(rect.r2) - rect.r1 + 1;
    const std::int64_t cols = static_cast<std::int64_t>(rect.c2) - rect.c1 + 1;
    // Counted in 64 bits, so that corners far apart cannot overflow the extents or their product.
    if (rows <= kSmallLimit && cols <= kSmallLimit && rows * cols <= kSmallLimit) {
      for (std::int32_t row = rect.r1; row <= rect.r2; ++row) {
        for (std::int32_t col = rect.c1; col <= rect.c2; ++col) {
          const auto cell = cell_id::pack(sheet, row, col);
          if (!cell) continue;  // nothing is stored outside the sheet
          // What lies in the pool from cellBegin on is this reader's alone. Up to 32 cells a scan
          // finds repeats; the next one fills the set with those 32 and uses it from then on. A
          // formula such as A1+A1 so registers once, and its reader stands once in the cell's
          // list.
          const std::size_t registered = cellPool_.size() - cellBegin;
          bool repeat = false;
          if (registered < 32) {
            repeat = std::any_of(cellPool_.begin() + cellBegin, cellPool_.end(),
                                 [&](const CellRead& read) { return read.cell == *cell; });
          } else {
            if (seen.empty()) {
              for (std::size_t i = cellBegin; i < cellPool_.size(); ++i) seen.tryEmplace(cellPool_[i].cell);
            }
            repeat = !seen.tryEmplace(*cell).second;
          }
          if (repeat) continue;
          const std::uint64_t sequence = nextSequence_++;
          cellPool_.push_back(CellRead{*cell, sequence});
          addDirectReader(*cell, reader, sequence);
        }
      }
      continue;
    }
    // The reader's first large rectangle on a sheet takes the sequence its later ones there share.
    const auto known = std::find_if(rangeReads.begin(), rangeReads.end(),
                                    [&](const RangeRead& read) { return read.sheet == sheet; });
    // One slot and sequence per reader and sheet: a reader of A1:A100 and C1:C100 is in the index
    // twice under the same sequence, by which dependentsOf tells that it is one reader.
    const std::uint32_t slot = known != rangeReads.end() ? known->slot : newSlot(reader, nextSequence_++);
    if (indexes_.size() <= sheet) indexes_.resize(sheet + 1);
    if (!indexes_[sheet]) indexes_[sheet] = std::make_unique<RangeIndex>();
    const std::uint32_t group = indexes_[sheet]->add(rect, slot, slots_[slot].sequence);
    rangeReads.push_back(RangeRead{sheet, slot, group, rect});
    ++rangeReadCount_;
  }
  ReaderRecord record;
  record.cellBegin = cellBegin;
  record.cellCount = static_cast<std::uint32_t>(cellPool_.size() - cellBegin);
  record.rangeBegin = static_cast<std::uint32_t>(rangePool_.size());
  record.rangeCount = static_cast<std::uint32_t>(rangeReads.size());
  rangePool_.insert(rangePool_.end(), rangeReads.begin(), rangeReads.end());
  // A formula that reads nothing gets no record, so removing it or entering it in a search ends at
  // the lookup.
  if (record.cellCount > 0 || record.rangeCount > 0) {
    reads_[reader] = record;
    const std::uint32_t sheet = sheetIndexOf(reader);
    if (readerBounds_.size() <= sheet) readerBounds_.resize(sheet + 1, kNoReaders);
    // The bounds grow here and do not shrink when readers leave; clear alone resets them. They may
    // be too wide but never too narrow, which is what the overlap test in enter needs.
    readerBounds_[sheet].extend(Rect{rowOf(reader), colOf(reader), rowOf(reader), colOf(reader)});
  }
}

void DependencyGraph::removeCell(CellId reader) {
  if (reads_.contains(reader)) removeReaders(std::span<const CellId>(&reader, 1));
}

// The readers must be distinct: records stay in reads_ until the loop ends, so one given twice
// would have its reads counted off twice.
void DependencyGraph::removeReaders(std::span<const CellId> readers) {
  for (const CellId reader : readers) {
    const ReaderRecord* record = reads_.find(reader);
    if (record == nullptr) continue;
    for (std::uint32_t i = 0; i < record->cellCount; ++i) {
      const CellRead read = cellPool_[record->cellBegin + i];
      removeDirectReader(read.cell, reader, read.sequence);
    }
    for (std::uint32_t i = 0; i < record->rangeCount; ++i) {
      const RangeRead read = rangePool_[record->rangeBegin + i];
      --rangeReadCount_;
      // A rectangle the reader reads twice leaves the index at the first read, which may empty the
      // index and let it go before the second.
      RangeIndex* index = indexes_[read.sheet].get();
      if (index == nullptr) continue;
      index->remove(read.group, read.slot, slots_[read.slot].sequence);
      if (index->empty()) indexes_[read.sheet].reset();
    }
    // A second pass, because index removal needs the slot's sequence and several rectangles may
    // share the slot. Marking it dead keeps it from entering the free list twice.
    for (std::uint32_t i = 0; i < record->rangeCount; ++i) {
      const std::uint32_t slot = rangePool_[record->rangeBegin + i].slot;
      if (slots_[slot].reader == kDead) continue;  // shared by an earlier rectangle on the sheet
      slots_[slot].reader = kDead;
      freeSlots_.push_back(slot);
    }
    // The reads stay in the pools as garbage, since other records hold positions into them;
    // compactPools reclaims the space.
    poolGarbage_ += record->cellCount + record->rangeCount;
  }
  for (const CellId reader : readers) reads_.erase(reader);
  compactPools();
}

void DependencyGraph::compactPools() {
  const std::size_t pooled = cellPool_.size() + rangePool_.size();
  // Compacts from 65,536 dead reads on, and only when they make up at least half: 70,000 dead of
  // 150,000 stay, 70,000 of 140,000 go.
  if (poolGarbage_ < (std::size_t{1} << 16) || poolGarbage_ * 2 < pooled) return;
  std::vector<CellRead> cells;
  std::vector<RangeRead> ranges;
  // The garbage counts both pools together, so it can exceed the cell pool; the min keeps the
  // unsigned subtraction from wrapping. The result is a mere estimate.
  cells.reserve(cellPool_.size() - std::min(cellPool_.size(), poolGarbage_));
  // Copies the runs that records still point to and moves each record to its new place, so dead
  // reads are left behind without being looked for.
  reads_.forEachMutable([&](CellId, ReaderRecord& record) {
    const auto cellBegin = static_cast<std::uint32_t>(cells.size());
    cells.insert(cells.end(), cellPool_.begin() + record.cellBegin,
                 cellPool_.begin() + record.cellBegin + record.cellCount);
    const auto rangeBegin = static_cast<std::uint32_t>(ranges.size());
    ranges.insert(ranges.end(), rangePool_.begin() + record.rangeBegin,
                  rangePool_.begin() + record.rangeBegin + record.rangeCount);
    record.cellBegin = cellBegin;
    record.rangeBegin = rangeBegin;
  });
  cellPool_.swap(cells);
  rangePool_.swap(ranges);
  poolGarbage_ = 0;
}

void DependencyGraph::addDependencies(const CellKey& reader, const std::vector<RangeRef>& refs) {
  const auto id = idOf(reader.sheet, reader.row, reader.col);
  if (id) addDependencies(*id, refs);
}

void DependencyGraph::removeCell(const CellKey& reader) {
  if (const auto id = findId(reader.sheet, reader.row, reader.col)) removeCell(*id);
}

// Drops what the formulas on this sheet read. Formulas of other sheets that read it keep their
// registrations.
void DependencyGraph::removeSheet(std::string_view sheetId) {
  const auto sheet = sheets_.find(sheetId);
  if (!sheet) return;
  // Gathered first, as removal erases from the map being walked.
  std::vector<CellId> readers;
  reads_.forEach([&](CellId reader, const ReaderRecord&) {
    if (sheetIndexOf(reader) == *sheet) readers.push_back(reader);
  });
  removeReaders(readers);
}

// The sheet numbers and the sequence counter are kept, so ids handed out before still name the
// same cells.
void DependencyGraph::clear() {
  reads_.clear();
  cellPool_.clear();
  rangePool_.clear();
  poolGarbage_ = 0;
  cellReaders_.clear();
  readerLists_.clear();
  freeLists_.clear();
  readerBounds_.clear();
  slots_.clear();
  freeSlots_.clear();
  rangeReadCount_ = 0;
  indexes_.clear();
}

// ---- queries ----

std::span<const DependencyGraph::Member> DependencyGraph::directList(const CellId* slot) const {
  // A lone reader also gives an empty span, so callers look at the slot for it themselves. The
  // span may hold dead entries.
  if (slot == nullptr || (*slot & kListFlag) == 0) return {};
  return readerLists_[static_cast<std::size_t>(*slot & ~kListFlag)].entries;
}

// Direct readers come first, then those through rectangles, both in order of registration and
// without repeats.
void DependencyGraph::dependentsOf(CellId cell, std::vector<CellId>& out) const {
  out.clear();
  const CellId* slot = cellReaders_.find(cell);
  if (slot != nullptr && (*slot & kListFlag) == 0) out.push_back(*slot);
  for (const Member& m : directList(slot)) {
    if (m.reader != kDead) out.push_back(m.reader);
  }
  RangeIndex* index = indexOf(sheetIndexOf(cell));
  if (index == nullptr) return;
  std::vector<Member> ranged;
  index->forEachReaderAt(rowOf(cell), colOf(cell), [&](std::uint64_t sequence, std::uint32_t reader) {
    ranged.push_back(Member{slots_[reader].reader, sequence});
  });
  std::sort(ranged.begin(), ranged.end(), [](const Member& a, const Member& b) { return a.sequence < b.sequence; });
  const std::size_t direct = out.size();
  for (std::size_t i = 0; i < ranged.size(); ++i) {
    // Equal sequences are one reader with several rectangles over the cell; sorting has made them
    // neighbours.
    if (i > 0 && ranged[i].sequence == ranged[i - 1].sequence) continue;
    const auto directEnd = out.begin() + static_cast<std::ptrdiff_t>(direct);  // out grows below
    // Only the direct part needs searching, as the line above already keeps ranged readers
    // distinct. For A5, a formula A5+SUM(A1:A100) is met both ways and listed once.
    if (std::find(out.begin(), directEnd, ranged[i].reader) == directEnd) out.push_back(ranged[i].reader);
  }
}

std::vector<CellKey> DependencyGraph::dependentsOf(const CellKey& cell) const {
  std::vector<CellKey> keys;
  const auto id = findId(cell.sheet, cell.row, cell.col);
  if (!id) return keys;
  std::vector<CellId> readers;
  dependentsOf(*id, readers);
  keys.reserve(readers.size());
  for (const CellId reader : readers) keys.push_back(keyOf(reader));
  return keys;
}

// ---- the component search ----

bool DependencyGraph::enter(CellId node, std::uint32_t number, const ComponentSearch& search) {
  const ReaderRecord* record = reads_.find(node);
  if (record == nullptr) return false;
  bool readsItself = false;
  for (std::uint32_t i = 0; i < record->cellCount; ++i) readsItself = readsItself || cellPool_[record->cellBegin + i].cell == node;
  for (std::uint32_t i = 0; i < record->rangeCount; ++i) {
    const RangeRead& read = rangePool_[record->rangeBegin + i];
    readsItself = readsItself || (read.sheet == sheetIndexOf(node) && read.rect.contains(rowOf(node), colOf(node)));
    // A loop through the rectangle needs a cell inside it that reads something itself. One clear
    // of the sheet's reader bounds has none, so it is not marked for lowestOnStack.
    if (read.sheet < readerBounds_.size() && read.rect.overlaps(readerBounds_[read.sheet])) {
      indexes_[read.sheet]->activate(read.group, number, [&](std::uint32_t n) { return search.onStack(n); });
    }
  }
  return readsItself;
}

std::optional<CellId> DependencyGraph::nextReader(CellId node, std::uint64_t& cursor, const ComponentSearch& search) {
  if ((cursor & kDirectDone) == 0) {
    const CellId* slot = cellReaders_.find(node);
    if (slot != nullptr && (*slot & kListFlag) == 0) {
      // A lone reader has no list position, so 0 and 1 stand for not yet offered and offered.
      if (cursor == 0) {
        cursor = 1;
        if (!search.visited(*slot)) return *slot;
      }
    } else {
      const std::span<const Member> list = directList(slot);
      // The cursor resumes where the last call stopped, which holds only while no registration
      // changes the list during the search.
      while (cursor < list.size()) {
        const CellId reader = list[cursor++].reader;
        if (reader != kDead && !search.visited(reader)) return reader;
      }
    }
    cursor = kDirectDone | (slot != nullptr ? kHasDirect : 0);
  }
  // The reader of lowest sequence not yet visited among the rectangles holding the cell.
  RangeIndex* index = indexOf(sheetIndexOf(node));
  bool held = false;
  // No position is kept among rectangles: the search moves on because the reader returned last
  // counts as visited by the next call.
  const auto next = index == nullptr ? std::nullopt
                                     : index->nextUnvisitedAt(rowOf(node), colOf(node), held, [&](std::uint32_t slot) {
                                         return search.visited(slots_[slot].reader);
                                       });
  if (!held) cursor |= kNoRanges;
  if (!next) return std::nullopt;
  return slots_[next->second].reader;
}

std::uint32_t DependencyGraph::lowestOnStack(CellId node, std::uint64_t cursor, const ComponentSearch& search) {
  std::uint32_t lowest = ComponentSearch::kNone;
  const auto consider = [&](CellId reader) {
    if (const auto number = search.numberOf(reader); number && search.onStack(*number)) lowest = std::min(lowest, *number);
  };
  // The flag is set once nextReader has run through the direct readers, so this must be asked
  // after that; earlier, they would be left out.
  if ((cursor & kHasDirect) != 0) {
    const CellId* slot = cellReaders_.find(node);
    if (slot != nullptr && (*slot & kListFlag) == 0) consider(*slot);
    for (const Member& m : directList(slot)) {
      if (m.reader != kDead) consider(m.reader);
    }
  }
  RangeIndex* index = indexOf(sheetIndexOf(node));
  if (index == nullptr || (cursor & kNoRanges) != 0) return lowest;
  return std::min(lowest, index->lowestActiveAt(rowOf(node), colOf(node),
                                                [&](std::uint32_t n) { return search.onStack(n); }));
}

DependencyGraph::IdPlan DependencyGraph::evaluationOrder(std::span<const CellId> start) {
  // Marks left by activate carry the numbers of one search, so the indexes are told of a new one
  // before its first node is entered.
  for (const std::unique_ptr<RangeIndex>& index : indexes_) {
    if (index) index->beginSearch();
  }
  ComponentSearch search;
  return search.run(*this, start);
}

EvaluationPlan DependencyGraph::evaluationOrder(const std::vector<CellKey>& start) {
  std::vector<CellId> ids;
  ids.reserve(start.size());
  for (const CellKey& key : start) {
    // A position outside the sheet cannot be stored, read or ordered.
    if (const auto id = idOf(key.sheet, key.row, key.col)) ids.push_back(*id);
  }
  EvaluationPlan result;
  const IdPlan plan = evaluationOrder(ids);
  result.order.reserve(plan.order.size());
  for (std::size_t i = 0; i < plan.order.size(); ++i) {
    result.order.push_back(keyOf(plan.order[i]));
    // The plan's circular flags run parallel to its order, one per cell.
    if (plan.circular[i] != 0) result.circular.insert(result.order.back());
  }
  return result;
}

}  // namespace brivane::formula
