// The cells of one sheet. Cells live in fixed chunks (so a cell's address never changes while it exists)
// and are indexed per row: rows are grouped in pages of 256, and each row keeps its stored columns sorted.
// Lookups are a page step and a short binary search; walks over a rectangle visit only the stored cells,
// in row-major order, so a whole-column reference on a sparse sheet costs the cells it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/a1.h"
#include "model/cell.h"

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

  // Null when no cell is stored there (any int32 pair is accepted).
  const Cell* find(std::int32_t row, std::int32_t col) const;
  Cell* find(std::int32_t row, std::int32_t col);

  // The cell at a position inside the sheet, created empty when absent; the flag tells whether it was
  // created. Throws std::out_of_range outside the sheet.
  std::pair<Cell*, bool> findOrInsert(std::int32_t row, std::int32_t col);
  bool erase(std::int32_t row, std::int32_t col);
  void clear();

  // Keys of all stored cells, by row and then column.
  std::vector<CellKey> keys() const;
  // Bounding rectangle of the stored cells.
  std::optional<core::Range> bounds() const;

  // fn(row, col, cell) for every stored cell, row by row, columns ascending.
  template <class Fn>
  void forEach(Fn&& fn) const {
    forEachIn(core::Range{1, 1, core::kMaxRows, core::kMaxColumns}, std::forward<Fn>(fn));
  }
  // The same, restricted to a rectangle (its corners may come in any order).
  template <class Fn>
  void forEachIn(const core::Range& range, Fn&& fn) const {
    walk(range, [&](std::int32_t row, std::int32_t col, std::uint32_t index) {
      const Cell& cell = cellAt(index);
      fn(row, col, cell);
    });
  }
  template <class Fn>
  void forEachMutable(Fn&& fn) {
    walk(core::Range{1, 1, core::kMaxRows, core::kMaxColumns},
         [&](std::int32_t row, std::int32_t col, std::uint32_t index) { fn(row, col, cellAt(index)); });
  }

 private:
  static constexpr int kPageBits = 8;
  static constexpr std::int32_t kPageRows = 1 << kPageBits;
  static constexpr int kChunkBits = 12;
  static constexpr std::uint32_t kChunkCells = 1u << kChunkBits;
  static constexpr std::uint32_t kFirstChunkCells = 16;

  // Sorted entries (column << 32 | cell index) of one row; a row of one cell keeps it inline.
  struct Row {
    union {
      std::uint64_t* heap;
      std::uint64_t single;
    };
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;  // 0: inline mode

    Row() : single(0) {}
    const std::uint64_t* begin() const { return capacity == 0 ? &single : heap; }
    const std::uint64_t* end() const { return begin() + size; }
  };
  struct Page {
    Row rows[kPageRows];
  };

  Cell& cellAt(std::uint32_t index) const { return chunks_[index >> kChunkBits][index & (kChunkCells - 1)]; }
  const Row* rowAt(std::int32_t row) const;
  std::uint32_t allocateCell();
  void releaseCell(std::uint32_t index);
  void insertEntry(Row& row, std::size_t position, std::uint64_t entry);
  void removeEntry(Row& row, std::size_t position);
  void destroy() noexcept;
  void widenBounds(std::int32_t row, std::int32_t col);

  template <class Visit>
  void walk(const core::Range& range, Visit&& visit) const {
    const core::Range r = range.normalized();
    const auto used = bounds();
    if (!used) return;
    const std::int32_t firstRow = std::max(r.r1, used->r1);
    const std::int32_t lastRow = std::min(r.r2, used->r2);
    const std::uint64_t low = static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::max(r.c1, 0))) << 32;
    const std::int32_t lastCol = r.c2;
    for (std::int32_t row = firstRow; row <= lastRow; ++row) {
      const std::size_t pageIndex = static_cast<std::size_t>(row - 1) >> kPageBits;
      const Page* page = pageIndex < pages_.size() ? pages_[pageIndex].get() : nullptr;
      if (page == nullptr) {  // skip to the first row of the next page
        row = static_cast<std::int32_t>((pageIndex + 1) << kPageBits);
        continue;
      }
      const Row& entries = page->rows[(row - 1) & (kPageRows - 1)];
      if (entries.size == 0) continue;
      const std::uint64_t* it = entries.begin();
      const std::uint64_t* end = entries.end();
      if (low != 0) it = lowerBound(it, end, low);
      for (; it != end; ++it) {
        const auto col = static_cast<std::int32_t>(*it >> 32);
        if (col > lastCol) break;
        visit(row, col, static_cast<std::uint32_t>(*it));
      }
    }
  }
  static const std::uint64_t* lowerBound(const std::uint64_t* first, const std::uint64_t* last, std::uint64_t key);

  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<Cell*> chunks_;
  std::vector<std::uint32_t> free_;
  std::uint32_t used_ = 0;  // cells constructed in the chunks (stored or free)
  std::size_t count_ = 0;
  mutable core::Range bounds_{};
  mutable bool boundsStale_ = false;
};

}  // namespace brivane::model
