#include "model/cell_store.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace brivane::model {
namespace {

// Chunks start on a cache line, so every 64-byte cell sits in one line.
constexpr std::align_val_t kChunkAlignment{64};

constexpr std::uint64_t entryOf(std::int32_t col, std::uint32_t index) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) | index;
}

}  // namespace

void CellStore::checkPosition(std::int32_t row, std::int32_t col) {
  if (row >= 1 && row <= core::kMaxRows && col >= 1 && col <= core::kMaxColumns) return;
  throw std::out_of_range("Sheet: cell (" + std::to_string(row) + ", " + std::to_string(col) +
                          ") is outside the sheet");
}

CellStore::CellStore(CellStore&& other) noexcept
    : pages_(std::move(other.pages_)),
      chunks_(std::move(other.chunks_)),
      free_(std::move(other.free_)),
      used_(std::exchange(other.used_, 0)),
      count_(std::exchange(other.count_, 0)),
      bounds_(other.bounds_),
      boundsStale_(std::exchange(other.boundsStale_, false)) {
  other.pages_.clear();
  other.chunks_.clear();
  other.free_.clear();
}

CellStore& CellStore::operator=(CellStore&& other) noexcept {
  if (this != &other) {
    destroy();
    pages_ = std::move(other.pages_);
    chunks_ = std::move(other.chunks_);
    free_ = std::move(other.free_);
    used_ = std::exchange(other.used_, 0);
    count_ = std::exchange(other.count_, 0);
    bounds_ = other.bounds_;
    boundsStale_ = std::exchange(other.boundsStale_, false);
    other.pages_.clear();
    other.chunks_.clear();
    other.free_.clear();
  }
  return *this;
}

CellStore::~CellStore() { destroy(); }

void CellStore::destroy() noexcept {
  for (auto& page : pages_) {
    if (!page) continue;
    for (Row& row : page->rows) {
      if (row.capacity != 0) std::free(row.heap);
    }
  }
  pages_.clear();
  for (std::uint32_t i = 0; i < used_; ++i) {
    if (i >= kFirstChunkCells && i < kChunkCells) continue;  // never handed out (see allocateCell)
    cellAt(i).~Cell();
  }
  for (Cell* chunk : chunks_) ::operator delete(chunk, kChunkAlignment);
  chunks_.clear();
  free_.clear();
  used_ = 0;
  count_ = 0;
  boundsStale_ = false;
}

void CellStore::clear() { destroy(); }

const std::uint64_t* CellStore::lowerBound(const std::uint64_t* first, const std::uint64_t* last, std::uint64_t key) {
  std::size_t count = static_cast<std::size_t>(last - first);
  while (count > 0) {
    const std::size_t half = count / 2;
    if (first[half] < key) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

const CellStore::Row* CellStore::rowAt(std::int32_t row) const {
  if (row < 1 || row > core::kMaxRows) return nullptr;
  const std::size_t pageIndex = static_cast<std::size_t>(row - 1) >> kPageBits;
  if (pageIndex >= pages_.size() || !pages_[pageIndex]) return nullptr;
  return &pages_[pageIndex]->rows[(row - 1) & (kPageRows - 1)];
}

const Cell* CellStore::find(std::int32_t row, std::int32_t col) const {
  const Row* entries = rowAt(row);
  if (entries == nullptr || entries->size == 0 || col < 1) return nullptr;
  const std::uint64_t key = entryOf(col, 0);
  const std::uint64_t* end = entries->end();
  const std::uint64_t* it = lowerBound(entries->begin(), end, key);
  if (it == end || (*it >> 32) != static_cast<std::uint32_t>(col)) return nullptr;
  return &cellAt(static_cast<std::uint32_t>(*it));
}

Cell* CellStore::find(std::int32_t row, std::int32_t col) {
  return const_cast<Cell*>(std::as_const(*this).find(row, col));
}

std::uint32_t CellStore::allocateCell() {
  if (!free_.empty()) {
    const std::uint32_t index = free_.back();
    free_.pop_back();
    return index;
  }
  if (used_ == std::numeric_limits<std::uint32_t>::max()) throw std::length_error("CellStore: too many cells");
  // The first chunk is small, so that the many sheets holding a handful of cells stay small; once it
  // is full, numbering goes on at the second chunk and the first one's remaining indices are never used.
  if (used_ == kFirstChunkCells) used_ = kChunkCells;
  if ((used_ >> kChunkBits) == chunks_.size()) {
    chunks_.reserve(chunks_.size() + 1);
    const std::size_t cells = chunks_.empty() ? kFirstChunkCells : kChunkCells;
    void* memory = ::operator new(cells * sizeof(Cell), kChunkAlignment);
    chunks_.push_back(static_cast<Cell*>(memory));
  }
  const std::uint32_t index = used_;
  new (&chunks_[index >> kChunkBits][index & (kChunkCells - 1)]) Cell();
  ++used_;
  return index;
}

void CellStore::releaseCell(std::uint32_t index) {
  Cell& cell = cellAt(index);
  cell = Cell();  // frees the text and the formula now rather than on reuse
  free_.push_back(index);
}

void CellStore::insertEntry(Row& row, std::size_t position, std::uint64_t entry) {
  if (row.capacity == 0 && row.size == 0) {
    row.single = entry;
    row.size = 1;
    return;
  }
  if (row.capacity == 0) {  // leave inline mode
    const std::uint64_t existing = row.single;
    auto* heap = static_cast<std::uint64_t*>(std::malloc(4 * sizeof(std::uint64_t)));
    if (heap == nullptr) throw std::bad_alloc();
    heap[0] = existing;
    row.heap = heap;
    row.capacity = 4;
  } else if (row.size == row.capacity) {
    const std::uint32_t capacity = row.capacity * 2;
    auto* heap = static_cast<std::uint64_t*>(std::realloc(row.heap, capacity * sizeof(std::uint64_t)));
    if (heap == nullptr) throw std::bad_alloc();
    row.heap = heap;
    row.capacity = capacity;
  }
  std::uint64_t* data = row.heap;
  std::memmove(data + position + 1, data + position, (row.size - position) * sizeof(std::uint64_t));
  data[position] = entry;
  ++row.size;
}

void CellStore::removeEntry(Row& row, std::size_t position) {
  if (row.capacity == 0) {
    row.size = 0;
    row.single = 0;
    return;
  }
  std::uint64_t* data = row.heap;
  std::memmove(data + position, data + position + 1, (row.size - position - 1) * sizeof(std::uint64_t));
  --row.size;
  if (row.size == 0) {
    std::free(row.heap);
    row.capacity = 0;
    row.single = 0;
  }
}

void CellStore::widenBounds(std::int32_t row, std::int32_t col) {
  if (boundsStale_) return;
  if (count_ == 0) {
    bounds_ = core::Range{row, col, row, col};
    return;
  }
  bounds_.r1 = std::min(bounds_.r1, row);
  bounds_.c1 = std::min(bounds_.c1, col);
  bounds_.r2 = std::max(bounds_.r2, row);
  bounds_.c2 = std::max(bounds_.c2, col);
}

std::pair<Cell*, bool> CellStore::findOrInsert(std::int32_t row, std::int32_t col) {
  checkPosition(row, col);
  const std::size_t pageIndex = static_cast<std::size_t>(row - 1) >> kPageBits;
  if (pageIndex >= pages_.size()) pages_.resize(pageIndex + 1);
  if (!pages_[pageIndex]) pages_[pageIndex] = std::make_unique<Page>();
  Row& entries = pages_[pageIndex]->rows[(row - 1) & (kPageRows - 1)];

  const std::uint64_t key = entryOf(col, 0);
  std::size_t position = entries.size;
  // Rows are mostly filled left to right: try the end before searching.
  if (entries.size != 0 && *(entries.end() - 1) >= key) {
    const std::uint64_t* begin = entries.begin();
    const std::uint64_t* it = lowerBound(begin, entries.end(), key);
    if ((*it >> 32) == static_cast<std::uint32_t>(col)) return {&cellAt(static_cast<std::uint32_t>(*it)), false};
    position = static_cast<std::size_t>(it - begin);
  }
  const std::uint32_t index = allocateCell();
  try {
    insertEntry(entries, position, entryOf(col, index));
  } catch (...) {
    releaseCell(index);
    throw;
  }
  widenBounds(row, col);
  ++count_;
  return {&cellAt(index), true};
}

bool CellStore::erase(std::int32_t row, std::int32_t col) {
  Row* entries = const_cast<Row*>(rowAt(row));
  if (entries == nullptr || entries->size == 0 || col < 1) return false;
  const std::uint64_t key = entryOf(col, 0);
  const std::uint64_t* begin = entries->begin();
  const std::uint64_t* it = lowerBound(begin, entries->end(), key);
  if (it == entries->end() || (*it >> 32) != static_cast<std::uint32_t>(col)) return false;
  const auto index = static_cast<std::uint32_t>(*it);
  removeEntry(*entries, static_cast<std::size_t>(it - begin));
  releaseCell(index);
  --count_;
  if (!boundsStale_ && (row == bounds_.r1 || row == bounds_.r2 || col == bounds_.c1 || col == bounds_.c2)) {
    boundsStale_ = true;
  }
  if (count_ == 0) boundsStale_ = false;
  return true;
}

std::optional<core::Range> CellStore::bounds() const {
  if (count_ == 0) return std::nullopt;
  if (boundsStale_) {
    bool first = true;
    core::Range b{};
    for (std::size_t p = 0; p < pages_.size(); ++p) {
      if (!pages_[p]) continue;
      for (std::int32_t i = 0; i < kPageRows; ++i) {
        const Row& entries = pages_[p]->rows[i];
        if (entries.size == 0) continue;
        const auto row = static_cast<std::int32_t>((p << kPageBits) + i + 1);
        const auto lo = static_cast<std::int32_t>(*entries.begin() >> 32);
        const auto hi = static_cast<std::int32_t>(*(entries.end() - 1) >> 32);
        if (first) {
          b = core::Range{row, lo, row, hi};
          first = false;
        } else {
          b.c1 = std::min(b.c1, lo);
          b.c2 = std::max(b.c2, hi);
          b.r2 = row;
        }
      }
    }
    bounds_ = b;
    boundsStale_ = false;
  }
  return bounds_;
}

std::vector<CellKey> CellStore::keys() const {
  std::vector<CellKey> out;
  out.reserve(count_);
  walk(core::Range{1, 1, core::kMaxRows, core::kMaxColumns},
       [&](std::int32_t row, std::int32_t col, std::uint32_t) { out.push_back(CellKey{row, col}); });
  return out;
}

}  // namespace brivane::model
