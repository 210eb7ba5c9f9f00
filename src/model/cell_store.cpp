#include "model/cell_store.h"

#include <bit>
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

}  // namespace

void CellStore::checkPosition(std::int32_t row, std::int32_t col) {
  if (row >= 1 && row <= core::kMaxRows && col >= 1 && col <= core::kMaxColumns) return;
  throw std::out_of_range("Sheet: cell (" + std::to_string(row) + ", " + std::to_string(col) +
                          ") is outside the sheet");
}

CellStore::CellStore(CellStore&& other) noexcept
    : pages_(std::move(other.pages_)),
      arena_(std::move(other.arena_)),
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
    arena_ = std::move(other.arena_);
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
      if (row.capacity != 0) arena_.release(row.data, row.capacity);
    }
  }
  pages_.clear();
  arena_.clear();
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

CellStore::Entry* CellStore::lowerBound(Entry* first, Entry* last, std::int32_t col) {
  std::size_t count = static_cast<std::size_t>(last - first);
  while (count > 0) {
    const std::size_t half = count / 2;
    if (first[half].col < col) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

Cell& CellStore::unpack(const Entry& entry, Cell& scratch) {
  scratch.type = static_cast<CellType>(entry.type);
  scratch.styleIndex = entry.style;
  if (scratch.formula) scratch.formula.reset();
  switch (entry.form) {
    case Form::Boolean: scratch.value = entry.payload != 0; break;
    case Form::Number: scratch.value = std::bit_cast<double>(entry.payload); break;
    default: scratch.value = std::monostate(); break;
  }
  return scratch;
}

void CellStore::store(Entry& entry, Cell&& cell) const {
  if (entry.form == Form::Pooled) {
    cellAt(entry.payload) = std::move(cell);
    return;
  }
  const auto type = static_cast<std::int32_t>(cell.type);
  if (!cell.formula && type >= 0 && type <= UINT8_MAX && cell.value.index() != 3) {
    entry.type = static_cast<std::uint8_t>(type);
    entry.style = cell.styleIndex;
    switch (cell.value.index()) {
      case 1:
        entry.form = Form::Boolean;
        entry.payload = std::get<bool>(cell.value) ? 1 : 0;
        break;
      case 2:
        entry.form = Form::Number;
        entry.payload = std::bit_cast<std::uint64_t>(std::get<double>(cell.value));
        break;
      default:
        entry.form = Form::Blank;
        entry.payload = 0;
        break;
    }
    return;
  }
  const std::uint32_t index = allocateCell();
  cellAt(index) = std::move(cell);
  entry.form = Form::Pooled;
  entry.payload = index;
}

Cell& CellStore::pin(Entry& entry) const {
  if (entry.form != Form::Pooled) {
    const std::uint32_t index = allocateCell();
    unpack(entry, cellAt(index));
    entry.form = Form::Pooled;
    entry.payload = index;
  }
  return cellAt(entry.payload);
}

CellStore::Entry* CellStore::findEntry(std::int32_t row, std::int32_t col) const {
  if (row < 1 || row > core::kMaxRows || col < 1 || col > core::kMaxColumns) return nullptr;
  const std::size_t pageIndex = static_cast<std::size_t>(row - 1) >> kPageBits;
  if (pageIndex >= pages_.size() || !pages_[pageIndex]) return nullptr;
  const Row& entries = pages_[pageIndex]->rows[(row - 1) & (kPageRows - 1)];
  Entry* end = entries.data + entries.size;
  Entry* it = lowerBound(entries.data, end, col);
  return it != end && it->col == col ? it : nullptr;
}

const Cell* CellStore::find(std::int32_t row, std::int32_t col) const {
  Entry* entry = findEntry(row, col);
  return entry != nullptr ? &pin(*entry) : nullptr;
}

Cell* CellStore::find(std::int32_t row, std::int32_t col) {
  return const_cast<Cell*>(std::as_const(*this).find(row, col));
}

const Cell* CellStore::peek(std::int32_t row, std::int32_t col, Cell& scratch) const {
  const Entry* entry = findEntry(row, col);
  if (entry == nullptr) return nullptr;
  return entry->form == Form::Pooled ? &cellAt(entry->payload) : &unpack(*entry, scratch);
}

std::uint32_t CellStore::allocateCell() const {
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

void CellStore::insertEntry(Row& row, std::size_t position, const Entry& entry) {
  if (row.size == row.capacity) {
    const std::uint32_t capacity = SlabArena::capacityFor(row.size + 1);
    auto* data = static_cast<Entry*>(arena_.allocate(capacity));
    if (row.size != 0) {
      std::memcpy(data, row.data, position * sizeof(Entry));
      std::memcpy(data + position + 1, row.data + position, (row.size - position) * sizeof(Entry));
      arena_.release(row.data, row.capacity);
    }
    row.data = data;
    row.capacity = capacity;
  } else {
    std::memmove(row.data + position + 1, row.data + position, (row.size - position) * sizeof(Entry));
  }
  row.data[position] = entry;
  ++row.size;
}

void CellStore::removeEntry(Row& row, std::size_t position) {
  std::memmove(row.data + position, row.data + position + 1, (row.size - position - 1) * sizeof(Entry));
  --row.size;
  if (row.size == 0) {
    arena_.release(row.data, row.capacity);
    row = Row();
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

std::pair<CellStore::Entry*, bool> CellStore::findOrInsertEntry(std::int32_t row, std::int32_t col) {
  checkPosition(row, col);
  const std::size_t pageIndex = static_cast<std::size_t>(row - 1) >> kPageBits;
  if (pageIndex >= pages_.size()) pages_.resize(pageIndex + 1);
  if (!pages_[pageIndex]) pages_[pageIndex] = std::make_unique<Page>();
  Row& entries = pages_[pageIndex]->rows[(row - 1) & (kPageRows - 1)];

  std::size_t position = entries.size;
  // Rows are mostly filled left to right: try the end before searching.
  if (entries.size != 0 && entries.data[entries.size - 1].col >= col) {
    Entry* it = lowerBound(entries.data, entries.data + entries.size, col);
    if (it->col == col) return {it, false};
    position = static_cast<std::size_t>(it - entries.data);
  }
  const Entry blank{0, 0, static_cast<std::uint16_t>(col), 0, Form::Blank};
  insertEntry(entries, position, blank);
  widenBounds(row, col);
  ++count_;
  return {entries.data + position, true};
}

std::pair<Cell*, bool> CellStore::findOrInsert(std::int32_t row, std::int32_t col) {
  const auto [entry, created] = findOrInsertEntry(row, col);
  return {&pin(*entry), created};
}

void CellStore::assign(std::int32_t row, std::int32_t col, Cell&& cell) {
  store(*findOrInsertEntry(row, col).first, std::move(cell));
}

bool CellStore::insert(std::int32_t row, std::int32_t col, Cell&& cell) {
  const auto [entry, created] = findOrInsertEntry(row, col);
  if (created) store(*entry, std::move(cell));
  return created;
}

bool CellStore::erase(std::int32_t row, std::int32_t col) {
  Entry* entry = findEntry(row, col);
  if (entry == nullptr) return false;
  Row& entries = pages_[static_cast<std::size_t>(row - 1) >> kPageBits]->rows[(row - 1) & (kPageRows - 1)];
  const Entry gone = *entry;
  removeEntry(entries, static_cast<std::size_t>(entry - entries.data));
  if (gone.form == Form::Pooled) releaseCell(static_cast<std::uint32_t>(gone.payload));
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
        const std::int32_t lo = entries.data[0].col;
        const std::int32_t hi = entries.data[entries.size - 1].col;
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
       [&](std::int32_t row, std::int32_t col, const Entry&) { out.push_back(CellKey{row, col}); });
  return out;
}

}  // namespace brivane::model
