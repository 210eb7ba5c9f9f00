// Which formula cells read which cells, indexed from the read side, and the recalculation order that
// follows from it: a cell before every cell that reads it, with the cells of circular references marked.
//
// Sheets are known by their ids. Inside, a cell is one 64-bit id (interned sheet, row, column); a
// reference of at most 64 cells is registered cell by cell, a larger one once per distinct rectangle,
// bucketed on a grid whose block shape suits the rectangle (so whole columns, tall or wide tables all
// cost a few bucket entries and a query touches one bucket per shape in use). Readers of a cell come
// out in registration order, which sequence numbers fix.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formula/id_map.h"
#include "formula/names.h"

namespace brivane::formula {

// A formula cell's key: the sheet id and the 1-based position.
struct CellKey {
  std::string sheet;
  std::int32_t row = 0;
  std::int32_t col = 0;

  friend bool operator==(const CellKey&, const CellKey&) = default;
};

// FNV-1a over the sheet id, FNV-1a over (row << 32 | col) little-endian, combined.
struct CellKeyHash {
  std::size_t operator()(const CellKey& key) const noexcept;
};

// By sheet id bytes (shorter first on a common prefix), then row, then column.
struct CellKeyLess {
  bool operator()(const CellKey& a, const CellKey& b) const noexcept;
};

struct EvaluationPlan {
  std::vector<CellKey> order;
  std::unordered_set<CellKey, CellKeyHash> circular;
};

using CellId = std::uint64_t;

class DependencyGraph {
 public:
  DependencyGraph();
  ~DependencyGraph();
  DependencyGraph(const DependencyGraph&) = delete;
  DependencyGraph& operator=(const DependencyGraph&) = delete;

  // Room for that many more readers (each reading at least one cell), ahead of registering them.
  void reserve(std::size_t readers);

  // Replaces what the reader reads; references with an empty sheet id are ignored.
  void addDependencies(const CellKey& reader, const std::vector<RangeRef>& refs);
  void removeCell(const CellKey& reader);
  // Forgets every reader on the sheet; readers elsewhere that read the sheet stay.
  void removeSheet(std::string_view sheetId);
  // Direct readers by registration, then the readers through large rectangles by registration.
  std::vector<CellKey> dependentsOf(const CellKey& cell) const;
  EvaluationPlan evaluationOrder(const std::vector<CellKey>& start) const;

  // ---- the same on compact ids, for the engine ----

  // Positions outside the sheet have no id. Interning a sheet id changes nothing the graph answers.
  std::optional<CellId> idOf(std::string_view sheetId, std::int32_t row, std::int32_t col) const;
  std::optional<CellId> findId(std::string_view sheetId, std::int32_t row, std::int32_t col) const;
  CellKey keyOf(CellId id) const;
  const std::string& sheetIdOf(CellId id) const { return sheetIds_[sheetIndexOf(id)]; }
  const std::string& sheetIdAt(std::uint32_t index) const { return sheetIds_[index]; }
  static std::uint32_t sheetIndexOf(CellId id) { return static_cast<std::uint32_t>(id >> kSheetShift); }
  static std::int32_t rowOf(CellId id) { return static_cast<std::int32_t>((id >> kRowShift) & kRowMask); }
  static std::int32_t colOf(CellId id) { return static_cast<std::int32_t>(id & kColMask); }
  std::optional<std::uint32_t> findSheetIndex(std::string_view sheetId) const;
  std::size_t sheetIndexCount() const { return sheetIds_.size(); }

  void addDependencies(CellId reader, std::span<const RangeRef> refs);
  void removeCell(CellId reader);
  void dependentsOf(CellId cell, std::vector<CellId>& out) const;

  struct IdPlan {
    std::vector<CellId> order;
    std::vector<std::uint8_t> circular;  // beside order: 1 for a cell of a cycle
  };
  IdPlan evaluationOrder(std::span<const CellId> start) const;

  // ---- inspection ----

  // Cells registered one by one (all readers counted once per cell they read).
  std::size_t directCellCount() const { return cellReaders_.size(); }
  // The distinct large rectangles registered.
  std::size_t largeRectangleCount() const { return groupIndex_.size(); }
  // The keys column * 4096 + rowBlock of 256 rows under which a rectangle of at most 64 columns times
  // row blocks is bucketed; empty for a rectangle bucketed by another block shape.
  static std::vector<std::uint64_t> cellBlockKeys(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);

 private:
  static constexpr int kSheetShift = 36;
  static constexpr int kRowShift = 15;
  static constexpr std::uint64_t kRowMask = (std::uint64_t{1} << 21) - 1;
  static constexpr std::uint64_t kColMask = (std::uint64_t{1} << 15) - 1;
  static constexpr std::uint64_t kListFlag = std::uint64_t{1} << 63;  // cellReaders_: a list index follows

  struct Rect {
    std::int32_t r1, c1, r2, c2;
    bool contains(std::int32_t row, std::int32_t col) const { return row >= r1 && row <= r2 && col >= c1 && col <= c2; }
    friend bool operator==(const Rect&, const Rect&) = default;
  };
  struct GroupKey {
    std::uint32_t sheet;
    Rect rect;
    friend bool operator==(const GroupKey&, const GroupKey&) = default;
  };
  struct GroupKeyHash {
    std::size_t operator()(const GroupKey& key) const noexcept;
  };
  struct Member {
    CellId reader;  // kDead once forgotten
    std::uint64_t sequence;
  };
  // Readers by ascending sequence. A forgotten reader is marked dead in place (found by binary search
  // on its sequence) and the dead are swept out once they outnumber the living, so forgetting one
  // reader of a cell or rectangle that 100,000 formulas read costs no scan of the others.
  struct Members {
    std::vector<Member> entries;
    std::uint32_t dead = 0;
    std::size_t live() const { return entries.size() - dead; }
  };
  // One distinct large rectangle and every reader of it.
  struct Group {
    std::uint32_t sheet = 0;
    Rect rect{};
    std::uint8_t level = 0;
    Members members;
  };
  struct SheetRanges;
  struct CellRead {
    CellId cell;
    std::uint64_t sequence;
  };
  struct RangeRead {
    std::uint32_t group;
    std::uint64_t sequence;
  };
  struct ReaderRecord {
    std::uint32_t cellBegin = 0;
    std::uint32_t cellCount = 0;
    std::uint32_t rangeBegin = 0;
    std::uint32_t rangeCount = 0;
  };

  std::uint32_t internSheet(std::string_view sheetId) const;
  static std::optional<CellId> pack(std::uint32_t sheet, std::int32_t row, std::int32_t col);

  static constexpr CellId kDead = ~CellId{0};
  static void markDead(Members& members, CellId reader, std::uint64_t sequence);
  static void sweep(Members& members);
  std::uint64_t sequenceOf(CellId reader, CellId cell) const;
  void addDirectReader(CellId cell, CellId reader, std::uint64_t sequence);
  void removeDirectReader(CellId cell, CellId reader, std::uint64_t sequence);
  void addRangeReader(std::uint32_t sheet, const Rect& rect, CellId reader, std::uint64_t sequence,
                      std::vector<RangeRead>& reads);
  void dropGroup(std::uint32_t groupIndex);
  void removeReaders(std::span<const CellId> readers);
  void compactPools();

  std::uint64_t nextSequence_ = 0;
  mutable std::deque<std::string> sheetIds_;  // stable: sheetIdOf hands out references
  mutable std::unordered_map<std::string, std::uint32_t> sheetIndex_;
  mutable std::uint32_t lastSheet_ = ~std::uint32_t{0};

  detail::IdMap<ReaderRecord> reads_;
  std::vector<CellRead> cellPool_;
  std::vector<RangeRead> rangePool_;
  std::size_t poolGarbage_ = 0;
  std::vector<RangeRead> scratchReads_;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> scratchSequences_;

  // A read cell's readers: one reader id, or kListFlag | index into readerLists_ (in registration order).
  detail::IdMap<CellId> cellReaders_;
  std::vector<Members> readerLists_;
  std::vector<std::uint32_t> freeLists_;

  std::vector<Group> groups_;
  std::vector<std::uint32_t> freeGroups_;
  std::unordered_map<GroupKey, std::uint32_t, GroupKeyHash> groupIndex_;
  mutable std::vector<std::unique_ptr<SheetRanges>> sheetRanges_;  // by interned sheet; null without large readers
};

}  // namespace brivane::formula
