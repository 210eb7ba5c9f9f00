// Which formula cells read which cells, indexed from the read side, and the recalculation order that
// follows from it: a cell before every cell that reads it, with the cells of circular references marked.
//
// Sheets are known by their ids. Inside, a cell is one 64-bit id (interned sheet, row, column). A
// reference of at most 64 cells is registered cell by cell; a larger one goes to its sheet's range
// index, which stores each distinct rectangle once with its readers and finds the rectangles holding a
// cell without listing readers per cell, so a column read by every row, or ranges that each reach one
// row further, cost memory in the number of references, not in references times cells. Readers of a cell come out in registration order, which
// sequence numbers fix.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "formula/cell_ids.h"
#include "formula/component_order.h"
#include "formula/id_map.h"
#include "formula/names.h"
#include "formula/range_index.h"

namespace brivane::formula {

struct EvaluationPlan {
  std::vector<CellKey> order;
  std::unordered_set<CellKey, CellKeyHash> circular;
};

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
  // Forgets every reader at once. Sheets stay interned, so the ids of cells keep their meaning.
  void clear();
  // Direct readers by registration, then the readers through large rectangles by registration.
  std::vector<CellKey> dependentsOf(const CellKey& cell) const;
  EvaluationPlan evaluationOrder(const std::vector<CellKey>& start);

  // ---- the same on compact ids, for the engine ----

  // Positions outside the sheet have no id. Interning a sheet id changes nothing the graph answers.
  std::optional<CellId> idOf(std::string_view sheetId, std::int32_t row, std::int32_t col) const;
  std::optional<CellId> findId(std::string_view sheetId, std::int32_t row, std::int32_t col) const;
  CellKey keyOf(CellId id) const;
  const std::string& sheetIdOf(CellId id) const { return sheets_.at(sheetIndexOf(id)); }
  const std::string& sheetIdAt(std::uint32_t index) const { return sheets_.at(index); }
  static std::uint32_t sheetIndexOf(CellId id) { return cell_id::sheetOf(id); }
  static std::int32_t rowOf(CellId id) { return cell_id::rowOf(id); }
  static std::int32_t colOf(CellId id) { return cell_id::colOf(id); }
  std::optional<std::uint32_t> findSheetIndex(std::string_view sheetId) const { return sheets_.find(sheetId); }
  std::size_t sheetIndexCount() const { return sheets_.size(); }

  void addDependencies(CellId reader, std::span<const RangeRef> refs);
  void removeCell(CellId reader);
  void dependentsOf(CellId cell, std::vector<CellId>& out) const;

  using IdPlan = ComponentOrder;
  IdPlan evaluationOrder(std::span<const CellId> start);

  // ---- inspection ----

  // Cells registered one by one (all readers counted once per cell they read).
  std::size_t directCellCount() const { return cellReaders_.size(); }
  // The large references registered (a reader's repeats counted).
  std::size_t rangeReadCount() const { return rangeReadCount_; }
  // The distinct large rectangles registered.
  std::size_t rectangleCount() const;

  // ---- the questions of the component search (see component_order.h) ----

  bool enter(CellId node, std::uint32_t number, const ComponentSearch& search);
  std::optional<CellId> nextReader(CellId node, std::uint64_t& cursor, const ComponentSearch& search);
  std::uint32_t lowestOnStack(CellId node, std::uint64_t cursor, const ComponentSearch& search);

 private:
  static constexpr std::uint64_t kListFlag = std::uint64_t{1} << 63;  // cellReaders_: a list index follows
  static constexpr CellId kDead = ~CellId{0};

  struct Member {
    CellId reader;  // kDead once forgotten
    std::uint64_t sequence;
  };
  // Readers by ascending sequence. A forgotten reader is marked dead in place (found by binary search
  // on its sequence) and the dead are swept out once they outnumber the living, so forgetting one
  // reader of a cell that 64 formulas read costs no scan of the others.
  struct Members {
    std::vector<Member> entries;
    std::uint32_t dead = 0;
    std::size_t live() const { return entries.size() - dead; }
  };
  struct CellRead {
    CellId cell;
    std::uint64_t sequence;
  };
  // A reader's large rectangles on one sheet share one slot: the reader and its sequence there.
  struct RangeSlot {
    CellId reader = kDead;
    std::uint64_t sequence = 0;
  };
  struct RangeRead {
    std::uint32_t sheet;
    std::uint32_t slot;
    std::uint32_t group;  // in the sheet's range index
    Rect rect;
  };
  struct ReaderRecord {
    std::uint32_t cellBegin = 0;
    std::uint32_t cellCount = 0;
    std::uint32_t rangeBegin = 0;
    std::uint32_t rangeCount = 0;
  };

  static void markDead(Members& members, CellId reader, std::uint64_t sequence);
  static void sweep(Members& members);
  std::uint64_t sequenceOf(CellId reader, CellId cell) const;
  void addDirectReader(CellId cell, CellId reader, std::uint64_t sequence);
  void removeDirectReader(CellId cell, CellId reader, std::uint64_t sequence);
  std::uint32_t newSlot(CellId reader, std::uint64_t sequence);
  RangeIndex* indexOf(std::uint32_t sheet) const;
  void removeReaders(std::span<const CellId> readers);
  void compactPools();
  // The direct readers of a cell: one id, a list, or nothing.
  std::span<const Member> directList(const CellId* slot) const;

  std::uint64_t nextSequence_ = 0;
  mutable SheetIds sheets_;

  detail::IdMap<ReaderRecord> reads_;
  std::vector<CellRead> cellPool_;
  std::vector<RangeRead> rangePool_;
  std::size_t poolGarbage_ = 0;
  std::vector<RangeRead> scratchReads_;

  // A read cell's readers: one reader id, or kListFlag | index into readerLists_ (in registration order).
  detail::IdMap<CellId> cellReaders_;
  std::vector<Members> readerLists_;
  std::vector<std::uint32_t> freeLists_;

  // By sheet, a rectangle holding every reader registered there (it never shrinks). A search asks which
  // readers of a rectangle are on its stack only about cells that read something themselves, so a
  // rectangle outside it needs no bookkeeping when its readers enter the search.
  std::vector<Rect> readerBounds_;

  std::vector<RangeSlot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::size_t rangeReadCount_ = 0;
  mutable std::vector<std::unique_ptr<RangeIndex>> indexes_;  // by interned sheet; null without large readers
};

}  // namespace brivane::formula
