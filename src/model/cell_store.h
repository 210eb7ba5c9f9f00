// The cells of one sheet, indexed per row: rows are grouped in pages of 256, and each row keeps its stored
// cells sorted by column in one array of 16-byte entries carved from large blocks. Lookups are a page step
// and a short binary search; walks over a rectangle visit only the stored cells, in row-major order, so a
// whole-column reference on a sparse sheet costs the cells it holds.
//
// Most cells of a large sheet are numbers or short texts: a cell without a formula whose value is blank, a
// boolean or a number lives whole in its entry, and so does a text of up to 8 bytes; a longer text (up to
// 4 KB) keeps its bytes in an array of the store's arena. A formula cell whose value is held that way keeps
// its formula and value in a 16-byte record of the arena. Any other cell (a long text) lives as a Cell in
// fixed chunks and its entry holds its index there. A cell whose address is handed out (find,
// findOrInsert, the forEach walks) moves to the chunks for good, so that the address stays valid until the
// cell is erased; reads that do not keep the address (peek, peekEach) see an entry's cell through a
// temporary Cell instead, and assignValue writes a value without fixing the address.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "model/a1.h"
#include "model/cell.h"
#include "model/slab_arena.h"

namespace brivane::model {

class CellStore {
 public:
  CellStore() = default;
  CellStore(CellStore&& other) noexcept;
  CellStore& operator=(CellStore&& other) noexcept;
  CellStore(const CellStore&) = delete;
  CellStore& operator=(const CellStore&) = delete;
  ~CellStore();

  // Throws std::out_of_range "Sheet: cell (row, col) is outside the sheet" outside rows 1..1048576 and
  // columns 1..16384.
  static void checkPosition(std::int32_t row, std::int32_t col);

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // Null when no cell is stored there (any int32 pair is accepted). The pointer stays valid until that
  // cell is erased.
  const Cell* find(std::int32_t row, std::int32_t col) const;
  Cell* find(std::int32_t row, std::int32_t col);
  // The cell for reading now: null when none is stored there, else the stored cell or, for a cell held in
  // its entry, scratch filled with it. Valid until the store next changes; costs no memory.
  const Cell* peek(std::int32_t row, std::int32_t col, Cell& scratch) const;

  // The cell at a position inside the sheet, created empty when absent; the flag tells whether it was
  // created. Throws std::out_of_range outside the sheet.
  std::pair<Cell*, bool> findOrInsert(std::int32_t row, std::int32_t col);
  // Stores the cell there, replacing what was stored (a stored cell keeps its address). Throws
  // std::out_of_range outside the sheet, before changing anything.
  void assign(std::int32_t row, std::int32_t col, Cell&& cell);
  // Replaces the type and value of the cell stored there, keeping its formula and style (a stored cell
  // keeps its address); false, changing nothing, when no cell is stored there. Recalculation writes its
  // results this way, so formula cells stay in their records.
  bool assignValue(std::int32_t row, std::int32_t col, CellType type, CellValue&& value);
  // Stores the cell there unless a cell is stored there already; then returns false and leaves both alone.
  bool insert(std::int32_t row, std::int32_t col, Cell&& cell);
  bool erase(std::int32_t row, std::int32_t col);
  void clear();

  // Keys of all stored cells, by row and then column.
  std::vector<CellKey> keys() const;
  // Bounding rectangle of the stored cells.
  std::optional<core::Range> bounds() const;

  // fn(row, col, cell) for every stored cell, row by row, columns ascending. Like find, it fixes the
  // address of every cell it hands over.
  template <class Fn>
  void forEach(Fn&& fn) const {
    forEachIn(kWholeSheet, std::forward<Fn>(fn));
  }
  // The same, restricted to a rectangle (its corners may come in any order).
  template <class Fn>
  void forEachIn(const core::Range& range, Fn&& fn) const {
    walk(range, [&](std::int32_t row, std::int32_t col, Entry& entry) { fn(row, col, std::as_const(pin(entry))); });
  }
  template <class Fn>
  void forEachMutable(Fn&& fn) {
    walk(kWholeSheet, [&](std::int32_t row, std::int32_t col, Entry& entry) { fn(row, col, pin(entry)); });
  }
  // Like forEach and forEachIn, for reading now: the cell handed over is valid for the call only, and a
  // number cell costs no extra memory (see peek).
  template <class Fn>
  void peekEach(Fn&& fn) const {
    peekEachIn(kWholeSheet, std::forward<Fn>(fn));
  }
  template <class Fn>
  void peekEachIn(const core::Range& range, Fn&& fn) const {
    Cell scratch;
    walk(range, [&](std::int32_t row, std::int32_t col, const Entry& entry) {
      fn(row, col, std::as_const(entry.form == Form::Pooled ? cellAt(entry.payload) : unpack(entry, scratch)));
    });
  }
  // Like peekEach, over the cells that hold a formula only; the others are passed over without being
  // read into a cell.
  template <class Fn>
  void peekEachFormula(Fn&& fn) const {
    Cell scratch;
    walk(kWholeSheet, [&](std::int32_t row, std::int32_t col, const Entry& entry) {
      if (isFormulaForm(entry.form)) {
        fn(row, col, std::as_const(unpack(entry, scratch)));
      } else if (entry.form == Form::Pooled && cellAt(entry.payload).formula) {
        fn(row, col, std::as_const(cellAt(entry.payload)));
      }
    });
  }

 private:
  static constexpr int kPageBits = 6;  // 1 KB of row slots a page: a sheet of a few cells stays small
  static constexpr std::int32_t kPageRows = 1 << kPageBits;
  static constexpr int kChunkBits = 12;
  static constexpr std::uint32_t kChunkCells = 1u << kChunkBits;
  static constexpr std::uint32_t kFirstChunkCells = 4;  // most small sheets hold few texts and formulas
  static constexpr std::uint32_t kGuessedWidthLimit = 64;  // wider rows above are not taken as a guess
  static constexpr core::Range kWholeSheet{1, 1, core::kMaxRows, core::kMaxColumns};

  // How an entry holds its cell. A text of n <= 8 bytes is Form::InlineText + n, its bytes in the payload.
  // A formula cell in a record is kFormulaForms + the form of its value (any form but Pooled), the
  // payload pointing to the record.
  enum class Form : std::uint8_t { Blank, Boolean, Number, Pooled, ArenaText, InlineText };
  static constexpr std::size_t kInlineTextBytes = 8;
  static constexpr std::uint8_t kFormulaForms = 16;
  struct FormulaRecord {
    void* formula;          // a FormulaText handle the record owns
    std::uint64_t payload;  // the value, as an entry's payload holds it
  };
  static_assert(sizeof(FormulaRecord) == SlabArena::kSlotBytes);
  // An arena text's array starts with its length, then its bytes; 4094 bytes fill the largest class.
  using TextLength = std::uint16_t;
  static constexpr std::size_t kArenaTextBytes = 256 * SlabArena::kSlotBytes - sizeof(TextLength);
  // One stored cell: its column and either the whole cell (type, style and a blank, boolean, number or
  // text value) or the index of its Cell in the chunks.
  struct Entry {
    std::uint64_t payload;  // the number's bits, the boolean, the text or its array, or the chunk index
    std::int32_t style;
    std::uint16_t col;
    std::uint8_t type;
    Form form;
  };
  static_assert(sizeof(Entry) == SlabArena::kSlotBytes);

  struct Row {
    Entry* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
  };
  struct Page {
    Row rows[kPageRows];
  };

  Cell& cellAt(std::uint64_t index) const {
    return chunks_[index >> kChunkBits][index & (kChunkCells - 1)];
  }
  static bool isFormulaForm(Form form) { return static_cast<std::uint8_t>(form) >= kFormulaForms; }
  static Form formulaForm(Form valueForm) {
    return static_cast<Form>(kFormulaForms + static_cast<std::uint8_t>(valueForm));
  }
  static FormulaRecord* recordOf(const Entry& entry) {
    return reinterpret_cast<FormulaRecord*>(static_cast<std::uintptr_t>(entry.payload));
  }
  // The text of a value held in the form and payload given (the payload read in place).
  static std::string_view textOf(Form form, const std::uint64_t& payload);
  // The arena capacity of a text array of that many bytes.
  static std::uint32_t textCapacity(std::size_t textBytes);
  // The entry's cell into `into`; a formula is lent (see FormulaText) unless `own`.
  static Cell& unpack(const Entry& entry, Cell& into, bool own = false);
  // Holds the value as a form and payload (a text of more than 8 bytes in an arena array); false,
  // allocating nothing, for a text too long for the arena.
  bool holdValue(const CellValue& value, Form& form, std::uint64_t& payload) const;
  // Gives back what a form and payload own: an arena text, or a record with its formula and value.
  void releaseValue(Form form, std::uint64_t payload) const;
  // Writes the cell into the entry, in the entry itself when it fits, else in the chunks.
  void store(Entry& entry, std::int32_t row, Cell&& cell) const;
  // The entry's cell in the chunks, moved there first when the entry holds it.
  Cell& pin(Entry& entry) const;
  Entry* findEntry(std::int32_t row, std::int32_t col) const;
  // The entry at a position inside the sheet, created blank when absent (the flag tells).
  std::pair<Entry*, bool> findOrInsertEntry(std::int32_t row, std::int32_t col);
  std::uint32_t allocateCell() const;
  void releaseCell(std::uint32_t index);
  // Grows a full row to hold at least `expected` entries.
  void insertEntry(Row& row, std::size_t position, const Entry& entry, std::uint32_t expected = 0);
  void removeEntry(Row& row, std::size_t position);
  void destroy() noexcept;
  void widenBounds(std::int32_t row, std::int32_t col);
  static Entry* lowerBound(Entry* first, Entry* last, std::int32_t col);

  template <class Visit>
  void walk(const core::Range& range, Visit&& visit) const {
    const core::Range r = range.normalized();
    const auto used = bounds();
    if (!used) return;
    const std::int32_t firstRow = std::max(r.r1, used->r1);
    const std::int32_t lastRow = std::min(r.r2, used->r2);
    const std::int32_t firstCol = std::max(r.c1, used->c1);
    const std::int32_t lastCol = std::min(r.c2, used->c2);
    if (firstCol > lastCol) return;
    for (std::int32_t row = firstRow; row <= lastRow; ++row) {
      const std::size_t pageIndex = static_cast<std::size_t>(row - 1) >> kPageBits;
      Page* page = pageIndex < pages_.size() ? pages_[pageIndex].get() : nullptr;
      if (page == nullptr) {  // skip to the first row of the next page
        row = static_cast<std::int32_t>((pageIndex + 1) << kPageBits);
        continue;
      }
      const Row& entries = page->rows[(row - 1) & (kPageRows - 1)];
      if (entries.size == 0) continue;
      Entry* end = entries.data + entries.size;
      Entry* it = entries.data->col >= firstCol ? entries.data : lowerBound(entries.data, end, firstCol);
      for (; it != end && it->col <= lastCol; ++it) visit(row, static_cast<std::int32_t>(it->col), *it);
    }
  }

  std::vector<std::unique_ptr<Page>> pages_;
  mutable SlabArena arena_;  // rows and texts; pinning a text gives its array back under const calls
  // The chunks change under const calls: find() and peek() hand out cells, but the cells do not change.
  mutable std::vector<Cell*> chunks_;
  mutable std::vector<std::uint32_t> free_;
  mutable std::uint32_t used_ = 0;  // cells constructed in the chunks (stored or free)
  std::size_t count_ = 0;
  mutable core::Range bounds_{};
  mutable bool boundsStale_ = false;
};

}  // namespace brivane::model
