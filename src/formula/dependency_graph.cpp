// The dependency graph: registration of what formula cells read, the readers of a cell, and the
// recalculation order with strongly connected components (iterative, so long chains need no stack).
#include "formula/dependency_graph.h"

#include <algorithm>
#include <array>

#include "model/a1.h"

namespace brivane::formula {

namespace {

constexpr std::int32_t kSmallLimit = 64;
constexpr std::uint64_t kMaxBuckets = 64;
// The block shapes of the range buckets: every width with every height.
constexpr std::array<std::int32_t, 4> kWidths = {1, 32, 1024, 16384};
constexpr std::array<std::int32_t, 6> kHeights = {1, 16, 256, 4096, 65536, 1048576};
constexpr int kLevels = static_cast<int>(kWidths.size() * kHeights.size());
// Columns of one and rows of 256: the cell blocks, preferred whenever a rectangle fits them.
constexpr int kCellBlockLevel = 2;
constexpr std::uint32_t kNone = ~std::uint32_t{0};

std::int32_t clampRow(std::int32_t r) { return std::clamp(r, 1, core::kMaxRows); }
std::int32_t clampColumn(std::int32_t c) { return std::clamp(c, 1, core::kMaxColumns); }

std::int32_t widthOf(int level) { return kWidths[static_cast<std::size_t>(level) / kHeights.size()]; }
std::int32_t heightOf(int level) { return kHeights[static_cast<std::size_t>(level) % kHeights.size()]; }

std::uint64_t bucketKey(int level, std::int32_t colBlock, std::int32_t rowBlock) {
  return (static_cast<std::uint64_t>(level) << 56) | (static_cast<std::uint64_t>(colBlock) << 28) |
         static_cast<std::uint64_t>(rowBlock);
}

struct BlockSpan {
  std::int32_t firstCol, lastCol, firstRow, lastRow;
  std::uint64_t count() const {
    return static_cast<std::uint64_t>(lastCol - firstCol + 1) * static_cast<std::uint64_t>(lastRow - firstRow + 1);
  }
};

BlockSpan blocksAt(int level, std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  const std::int32_t w = widthOf(level);
  const std::int32_t h = heightOf(level);
  return BlockSpan{(clampColumn(c1) - 1) / w, (clampColumn(c2) - 1) / w, (clampRow(r1) - 1) / h,
                   (clampRow(r2) - 1) / h};
}

// The cell blocks when the rectangle fits them, else the shape with the least area covered (each
// bucket entry weighing as 256 cells) among those needing at most 64 buckets.
int chooseLevel(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  if (blocksAt(kCellBlockLevel, r1, c1, r2, c2).count() <= kMaxBuckets) return kCellBlockLevel;
  int best = kLevels - 1;
  std::uint64_t bestCost = ~std::uint64_t{0};
  for (int level = 0; level < kLevels; ++level) {
    const std::uint64_t n = blocksAt(level, r1, c1, r2, c2).count();
    if (n > kMaxBuckets) continue;
    const std::uint64_t cost =
        n * static_cast<std::uint64_t>(widthOf(level)) * static_cast<std::uint64_t>(heightOf(level)) + 256 * n;
    if (cost < bestCost) {
      bestCost = cost;
      best = level;
    }
  }
  return best;
}

template <class Fn>
void forEachBucket(int level, std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2, Fn&& fn) {
  const BlockSpan span = blocksAt(level, r1, c1, r2, c2);
  for (std::int32_t cb = span.firstCol; cb <= span.lastCol; ++cb) {
    for (std::int32_t rb = span.firstRow; rb <= span.lastRow; ++rb) fn(bucketKey(level, cb, rb));
  }
}

std::uint64_t fnv1a(std::uint64_t h, unsigned char byte) { return (h ^ byte) * 0x100000001B3ULL; }

}  // namespace

// The large rectangles read on one sheet, bucketed.
struct DependencyGraph::SheetRanges {
  detail::IdMap<std::uint32_t> buckets;  // bucket key -> index into lists
  std::vector<std::vector<std::uint32_t>> lists;  // group indices
  std::vector<std::uint32_t> freeLists;
  std::array<std::uint32_t, kLevels> groupsPerLevel{};
  std::size_t groupCount = 0;
};

// ---- keys ----

std::size_t CellKeyHash::operator()(const CellKey& key) const noexcept {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  for (const char c : key.sheet) h = fnv1a(h, static_cast<unsigned char>(c));
  const std::uint64_t packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.row)) << 32) |
                               static_cast<std::uint32_t>(key.col);
  std::uint64_t k = 0xCBF29CE484222325ULL;
  for (int i = 0; i < 8; ++i) k = fnv1a(k, static_cast<unsigned char>(packed >> (8 * i)));
  return static_cast<std::size_t>(h ^ (k + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2)));
}

bool CellKeyLess::operator()(const CellKey& a, const CellKey& b) const noexcept {
  if (a.sheet != b.sheet) return a.sheet < b.sheet;  // std::string compares bytes as unsigned, shorter first
  if (a.row != b.row) return a.row < b.row;
  return a.col < b.col;
}

std::size_t DependencyGraph::GroupKeyHash::operator()(const GroupKey& key) const noexcept {
  std::uint64_t h = key.sheet;
  for (const std::int32_t part : {key.rect.r1, key.rect.c1, key.rect.r2, key.rect.c2}) {
    h = (h ^ static_cast<std::uint32_t>(part)) * 0x100000001B3ULL;
    h ^= h >> 31;
  }
  return static_cast<std::size_t>(h);
}

DependencyGraph::DependencyGraph() = default;

void DependencyGraph::reserve(std::size_t readers) {
  reads_.reserve(reads_.size() + readers);
  cellReaders_.reserve(cellReaders_.size() + readers);
}
DependencyGraph::~DependencyGraph() = default;

std::uint32_t DependencyGraph::internSheet(std::string_view sheetId) const {
  if (lastSheet_ < sheetIds_.size() && sheetIds_[lastSheet_] == sheetId) return lastSheet_;
  if (const auto found = findSheetIndex(sheetId)) return *found;
  const auto index = static_cast<std::uint32_t>(sheetIds_.size());
  sheetIds_.emplace_back(sheetId);
  sheetIndex_.emplace(std::string(sheetId), index);
  sheetRanges_.emplace_back();
  return index;
}

std::optional<std::uint32_t> DependencyGraph::findSheetIndex(std::string_view sheetId) const {
  // Consecutive look-ups nearly always name the same sheet.
  if (lastSheet_ < sheetIds_.size() && sheetIds_[lastSheet_] == sheetId) return lastSheet_;
  const auto found = sheetIndex_.find(std::string(sheetId));
  if (found == sheetIndex_.end()) return std::nullopt;
  lastSheet_ = found->second;
  return found->second;
}

std::optional<CellId> DependencyGraph::pack(std::uint32_t sheet, std::int32_t row, std::int32_t col) {
  if (row < 1 || row > core::kMaxRows || col < 1 || col > core::kMaxColumns) return std::nullopt;
  return (static_cast<CellId>(sheet) << kSheetShift) | (static_cast<CellId>(row) << kRowShift) |
         static_cast<CellId>(col);
}

std::optional<CellId> DependencyGraph::idOf(std::string_view sheetId, std::int32_t row, std::int32_t col) const {
  if (row < 1 || row > core::kMaxRows || col < 1 || col > core::kMaxColumns) return std::nullopt;
  return pack(internSheet(sheetId), row, col);
}

std::optional<CellId> DependencyGraph::findId(std::string_view sheetId, std::int32_t row, std::int32_t col) const {
  const auto sheet = findSheetIndex(sheetId);
  if (!sheet) return std::nullopt;
  return pack(*sheet, row, col);
}

CellKey DependencyGraph::keyOf(CellId id) const { return CellKey{sheetIdOf(id), rowOf(id), colOf(id)}; }

std::vector<std::uint64_t> DependencyGraph::cellBlockKeys(std::int32_t r1, std::int32_t c1, std::int32_t r2,
                                                          std::int32_t c2) {
  const Rect rect{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  std::vector<std::uint64_t> keys;
  if (chooseLevel(rect.r1, rect.c1, rect.r2, rect.c2) != kCellBlockLevel) return keys;
  const BlockSpan span = blocksAt(kCellBlockLevel, rect.r1, rect.c1, rect.r2, rect.c2);
  for (std::int32_t col = span.firstCol; col <= span.lastCol; ++col) {
    for (std::int32_t block = span.firstRow; block <= span.lastRow; ++block) {
      keys.push_back(static_cast<std::uint64_t>(col + 1) * 4096 + static_cast<std::uint64_t>(block));
    }
  }
  return keys;
}

// ---- registration ----

void DependencyGraph::markDead(Members& members, CellId reader, std::uint64_t sequence) {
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

void DependencyGraph::sweep(Members& members) {
  if (members.dead <= members.live()) return;
  std::erase_if(members.entries, [](const Member& m) { return m.reader == kDead; });
  members.dead = 0;
}

std::uint64_t DependencyGraph::sequenceOf(CellId reader, CellId cell) const {
  const ReaderRecord* record = reads_.find(reader);
  if (record == nullptr) return 0;
  for (std::uint32_t i = 0; i < record->cellCount; ++i) {
    if (cellPool_[record->cellBegin + i].cell == cell) return cellPool_[record->cellBegin + i].sequence;
  }
  return 0;
}

void DependencyGraph::addDirectReader(CellId cell, CellId reader, std::uint64_t sequence) {
  auto [slot, created] = cellReaders_.tryEmplace(cell);
  if (created) {
    *slot = reader;
    return;
  }
  if ((*slot & kListFlag) == 0) {
    std::uint32_t index = 0;
    if (!freeLists_.empty()) {
      index = freeLists_.back();
      freeLists_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(readerLists_.size());
      readerLists_.emplace_back();
    }
    const CellId first = *slot;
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

void DependencyGraph::addRangeReader(std::uint32_t sheet, const Rect& rect, CellId reader, std::uint64_t sequence,
                                     std::vector<RangeRead>& reads) {
  auto [found, created] = groupIndex_.try_emplace(GroupKey{sheet, rect}, kNone);
  if (created) {
    std::uint32_t index = 0;
    if (!freeGroups_.empty()) {
      index = freeGroups_.back();
      freeGroups_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(groups_.size());
      groups_.emplace_back();
    }
    found->second = index;
    Group& group = groups_[index];
    group.sheet = sheet;
    group.rect = rect;
    group.level = static_cast<std::uint8_t>(chooseLevel(rect.r1, rect.c1, rect.r2, rect.c2));
    group.members = Members{};
    std::unique_ptr<SheetRanges>& ranges = sheetRanges_[sheet];
    if (!ranges) ranges = std::make_unique<SheetRanges>();
    ++ranges->groupCount;
    ++ranges->groupsPerLevel[group.level];
    forEachBucket(group.level, rect.r1, rect.c1, rect.r2, rect.c2, [&](std::uint64_t key) {
      auto [list, fresh] = ranges->buckets.tryEmplace(key);
      if (fresh) {
        if (!ranges->freeLists.empty()) {
          *list = ranges->freeLists.back();
          ranges->freeLists.pop_back();
        } else {
          *list = static_cast<std::uint32_t>(ranges->lists.size());
          ranges->lists.emplace_back();
        }
      }
      ranges->lists[*list].push_back(index);
    });
  }
  groups_[found->second].members.entries.push_back(Member{reader, sequence});
  reads.push_back(RangeRead{found->second, sequence});
}

void DependencyGraph::dropGroup(std::uint32_t index) {
  Group& group = groups_[index];
  SheetRanges& ranges = *sheetRanges_[group.sheet];
  const Rect rect = group.rect;
  forEachBucket(group.level, rect.r1, rect.c1, rect.r2, rect.c2, [&](std::uint64_t key) {
    std::uint32_t* list = ranges.buckets.find(key);
    if (list == nullptr) return;
    std::vector<std::uint32_t>& entries = ranges.lists[*list];
    entries.erase(std::remove(entries.begin(), entries.end(), index), entries.end());
    if (entries.empty()) {
      entries.shrink_to_fit();
      ranges.freeLists.push_back(*list);
      ranges.buckets.erase(key);
    }
  });
  --ranges.groupsPerLevel[group.level];
  if (--ranges.groupCount == 0) sheetRanges_[group.sheet].reset();
  groupIndex_.erase(GroupKey{group.sheet, rect});
  group.members = Members{};
  freeGroups_.push_back(index);
}

void DependencyGraph::addDependencies(CellId reader, std::span<const RangeRef> refs) {
  removeCell(reader);
  const auto cellBegin = static_cast<std::uint32_t>(cellPool_.size());
  std::vector<RangeRead>& rangeReads = scratchReads_;
  rangeReads.clear();
  // Sequence of this reader's first large rectangle on each sheet.
  std::vector<std::pair<std::uint32_t, std::uint64_t>>& sheetSequences = scratchSequences_;
  sheetSequences.clear();
  detail::IdSet seen;  // used once the reader reads many single cells
  for (const RangeRef& ref : refs) {
    if (ref.sheet.empty()) continue;
    const Rect rect{std::min(ref.r1, ref.r2), std::min(ref.c1, ref.c2), std::max(ref.r1, ref.r2),
                    std::max(ref.c1, ref.c2)};
    const std::uint32_t sheet = internSheet(ref.sheet);
    const std::int64_t rows = static_cast<std::int64_t>(rect.r2) - rect.r1 + 1;
    const std::int64_t cols = static_cast<std::int64_t>(rect.c2) - rect.c1 + 1;
    if (rows <= kSmallLimit && cols <= kSmallLimit && rows * cols <= kSmallLimit) {
      for (std::int32_t row = rect.r1; row <= rect.r2; ++row) {
        for (std::int32_t col = rect.c1; col <= rect.c2; ++col) {
          const auto cell = pack(sheet, row, col);
          if (!cell) continue;  // nothing is stored outside the sheet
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
    auto known = std::find_if(sheetSequences.begin(), sheetSequences.end(),
                              [&](const auto& entry) { return entry.first == sheet; });
    if (known == sheetSequences.end()) {
      sheetSequences.emplace_back(sheet, nextSequence_++);
      known = sheetSequences.end() - 1;
    }
    addRangeReader(sheet, rect, reader, known->second, rangeReads);
  }
  ReaderRecord record;
  record.cellBegin = cellBegin;
  record.cellCount = static_cast<std::uint32_t>(cellPool_.size() - cellBegin);
  record.rangeBegin = static_cast<std::uint32_t>(rangePool_.size());
  record.rangeCount = static_cast<std::uint32_t>(rangeReads.size());
  rangePool_.insert(rangePool_.end(), rangeReads.begin(), rangeReads.end());
  if (record.cellCount > 0 || record.rangeCount > 0) reads_[reader] = record;
}

void DependencyGraph::removeCell(CellId reader) {
  if (reads_.contains(reader)) removeReaders(std::span<const CellId>(&reader, 1));
}

void DependencyGraph::removeReaders(std::span<const CellId> readers) {
  std::vector<std::uint32_t> touchedGroups;
  for (const CellId reader : readers) {
    const ReaderRecord* record = reads_.find(reader);
    if (record == nullptr) continue;
    for (std::uint32_t i = 0; i < record->cellCount; ++i) {
      const CellRead read = cellPool_[record->cellBegin + i];
      removeDirectReader(read.cell, reader, read.sequence);
    }
    for (std::uint32_t i = 0; i < record->rangeCount; ++i) {
      const RangeRead read = rangePool_[record->rangeBegin + i];
      markDead(groups_[read.group].members, reader, read.sequence);
      touchedGroups.push_back(read.group);
    }
    poolGarbage_ += record->cellCount + record->rangeCount;
  }
  std::sort(touchedGroups.begin(), touchedGroups.end());
  touchedGroups.erase(std::unique(touchedGroups.begin(), touchedGroups.end()), touchedGroups.end());
  for (const std::uint32_t index : touchedGroups) {
    if (groups_[index].members.live() == 0) {
      dropGroup(index);
    } else {
      sweep(groups_[index].members);
    }
  }
  for (const CellId reader : readers) reads_.erase(reader);
  compactPools();
}

void DependencyGraph::compactPools() {
  const std::size_t pooled = cellPool_.size() + rangePool_.size();
  if (poolGarbage_ < (std::size_t{1} << 16) || poolGarbage_ * 2 < pooled) return;
  std::vector<CellRead> cells;
  std::vector<RangeRead> ranges;
  cells.reserve(cellPool_.size() - std::min(cellPool_.size(), poolGarbage_));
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

void DependencyGraph::removeSheet(std::string_view sheetId) {
  const auto sheet = findSheetIndex(sheetId);
  if (!sheet) return;
  std::vector<CellId> readers;
  reads_.forEach([&](CellId reader, const ReaderRecord&) {
    if (sheetIndexOf(reader) == *sheet) readers.push_back(reader);
  });
  removeReaders(readers);
}

// ---- queries ----

void DependencyGraph::dependentsOf(CellId cell, std::vector<CellId>& out) const {
  out.clear();
  if (const CellId* slot = cellReaders_.find(cell)) {
    if ((*slot & kListFlag) == 0) {
      out.push_back(*slot);
    } else {
      for (const Member& m : readerLists_[static_cast<std::size_t>(*slot & ~kListFlag)].entries) {
        if (m.reader != kDead) out.push_back(m.reader);
      }
    }
  }
  const std::uint32_t sheet = sheetIndexOf(cell);
  if (sheet >= sheetRanges_.size() || !sheetRanges_[sheet]) return;
  const SheetRanges& ranges = *sheetRanges_[sheet];
  const std::int32_t row = rowOf(cell);
  const std::int32_t col = colOf(cell);
  std::array<const Group*, 8> fixed{};  // groups holding the cell; usually one
  std::vector<const Group*> more;
  std::size_t found = 0;
  for (int level = 0; level < kLevels; ++level) {
    if (ranges.groupsPerLevel[static_cast<std::size_t>(level)] == 0) continue;
    const std::uint32_t* list =
        ranges.buckets.find(bucketKey(level, (col - 1) / widthOf(level), (row - 1) / heightOf(level)));
    if (list == nullptr) continue;
    for (const std::uint32_t index : ranges.lists[*list]) {
      const Group& group = groups_[index];
      if (!group.rect.contains(row, col)) continue;
      if (found < fixed.size()) {
        fixed[found] = &group;
      } else {
        if (more.empty()) more.assign(fixed.begin(), fixed.end());
        more.push_back(&group);
      }
      ++found;
    }
  }
  if (found == 0) return;
  // Each group lists its readers by ascending sequence already; several groups are merged by sorting.
  std::span<const Member> members;
  std::vector<Member> merged;
  if (found == 1) {
    members = fixed[0]->members.entries;
  } else {
    for (std::size_t i = 0; i < found; ++i) {
      const Group* group = more.empty() ? fixed[i] : more[i];
      merged.insert(merged.end(), group->members.entries.begin(), group->members.entries.end());
    }
    std::sort(merged.begin(), merged.end(), [](const Member& a, const Member& b) { return a.sequence < b.sequence; });
    members = merged;
  }
  const std::size_t direct = out.size();
  detail::IdSet directSet;
  if (direct > 8) {
    for (std::size_t i = 0; i < direct; ++i) directSet.tryEmplace(out[i]);
  }
  std::uint64_t lastSequence = 0;
  bool any = false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const CellId reader = members[i].reader;
    if (reader == kDead || (any && members[i].sequence == lastSequence)) continue;
    lastSequence = members[i].sequence;
    any = true;
    if (direct > 0) {
      const auto directEnd = out.begin() + static_cast<std::ptrdiff_t>(direct);  // out grows below
      const bool isDirect =
          direct > 8 ? directSet.contains(reader) : std::find(out.begin(), directEnd, reader) != directEnd;
      if (isDirect) continue;
    }
    out.push_back(reader);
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

// Tarjan's strongly connected components over the cells reached from the start, where an edge f -> g
// means that g reads f. Roots are taken in start order and edges in reader order; a cell's readers are
// listed when the search first reaches it and dropped when it leaves the cell, so the memory held is
// that of the current search path, not of every edge reached (a 300 x 300 block of sums over the row
// above has 27 million edges). Numbering every reached cell first and then rooting the search at the
// lowest unvisited number gives the same components in the same order: every cell that is not a start
// key is reached from a start key before it.
DependencyGraph::IdPlan DependencyGraph::evaluationOrder(std::span<const CellId> start) const {
  detail::IdMap<std::uint32_t> numbers;  // visit number = Tarjan index
  numbers.reserve(start.size());
  std::vector<CellId> nodes;
  std::vector<std::uint32_t> low;
  std::vector<std::uint8_t> onStack;
  std::vector<std::uint8_t> readsItself;
  std::vector<std::uint32_t> stack;
  struct Frame {
    std::uint32_t node;
    std::size_t edgeBegin;  // the cell's readers in edgeStack
    std::size_t edgeEnd;
    std::size_t next;
  };
  std::vector<Frame> frames;
  std::vector<CellId> edgeStack;
  std::vector<CellId> readers;
  std::vector<std::uint32_t> members;   // component members, components in closing order
  std::vector<std::uint32_t> closings;  // end offset of each component in members

  const auto visit = [&](CellId id) {
    const auto number = static_cast<std::uint32_t>(nodes.size());
    numbers[id] = number;
    nodes.push_back(id);
    low.push_back(number);
    onStack.push_back(1);
    stack.push_back(number);
    dependentsOf(id, readers);
    readsItself.push_back(std::find(readers.begin(), readers.end(), id) != readers.end() ? 1 : 0);
    const std::size_t begin = edgeStack.size();
    edgeStack.insert(edgeStack.end(), readers.begin(), readers.end());
    frames.push_back(Frame{number, begin, edgeStack.size(), begin});
  };

  for (const CellId root : start) {
    if (numbers.contains(root)) continue;
    visit(root);
    while (!frames.empty()) {
      Frame& frame = frames.back();
      const std::uint32_t v = frame.node;
      if (frame.next < frame.edgeEnd) {
        const CellId w = edgeStack[frame.next++];
        if (const std::uint32_t* seen = numbers.find(w)) {
          if (onStack[*seen] != 0) low[v] = std::min(low[v], *seen);
        } else {
          visit(w);  // invalidates frame
        }
        continue;
      }
      edgeStack.resize(frame.edgeBegin);
      frames.pop_back();
      if (low[v] == v) {
        std::uint32_t w = 0;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = 0;
          members.push_back(w);
        } while (w != v);
        closings.push_back(static_cast<std::uint32_t>(members.size()));
      }
      if (!frames.empty()) {
        const std::uint32_t parent = frames.back().node;
        low[parent] = std::min(low[parent], low[v]);
      }
    }
  }

  // The components from the last closed to the first, each in pop order.
  IdPlan plan;
  plan.order.reserve(nodes.size());
  plan.circular.reserve(nodes.size());
  for (std::size_t c = closings.size(); c-- > 0;) {
    const std::uint32_t begin = c == 0 ? 0 : closings[c - 1];
    const std::uint32_t end = closings[c];
    const bool cyclic = end - begin > 1 || readsItself[members[begin]] != 0;
    for (std::uint32_t i = begin; i < end; ++i) {
      plan.order.push_back(nodes[members[i]]);
      plan.circular.push_back(cyclic ? 1 : 0);
    }
  }
  return plan;
}

EvaluationPlan DependencyGraph::evaluationOrder(const std::vector<CellKey>& start) const {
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
    if (plan.circular[i] != 0) result.circular.insert(result.order.back());
  }
  return result;
}

}  // namespace brivane::formula
