/*
 * Keeps a sheet's cells sparsely: pages of rows, each row an array of small entries sorted by
 * column, with long texts and formula records in an arena. An entry holds its cell packed until a
 * caller needs a real Cell to point at; pin then moves it into a chunked pool, where it stays
 * until it is erased or the store is emptied. Writes go through findOrInsertEntry and store, while
 * reads either pin (find) or unpack into a caller's scratch (peek). A formula record owns one
 * reference to its formula text, so every path that drops or overwrites a record must give that
 * reference back. Bounds are widened on insert and recomputed lazily after an erase at an edge.
 */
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

// Rows and columns count from 1 and both limits are inclusive, so row 0 throws and row kMaxRows
// passes. Only inserting paths use this check; findEntry answers a position outside the sheet with
// null.
void CellStore::checkPosition(std::int32_t row, std::int32_t col) {
  if (row >= 1 && row <= core::kMaxRows && col >= 1 && col <= core::kMaxColumns) return;
  throw std::out_of_range("Sheet: cell (" + std::to_string(row) + ", " + std::to_string(col) +
                          ") is outside the sheet");
}

// The source ends as an empty store that can be filled again: counters at zero, vectors cleared.
// Its old bounds_ may stay, because nothing reads them while count_ is 0 and the first insert
// overwrites them.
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
  // Without this test a self-assignment would destroy the cells it is about to take over.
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

// Order matters: the records are read for their formula references while the arena still holds
// them, and only then is the arena cleared. Pooled cells own their texts and formulas themselves
// and are destroyed one by one. Every member is left as in an empty store, so clear can use this
// too.
void CellStore::destroy() noexcept {
  for (auto& page : pages_) {
    if (!page) continue;
    for (Row& row : page->rows) {
      // The arena goes as a whole below, but the formulas of records have owners to count down.
      for (std::uint32_t i = 0; i < row.size; ++i) {
        if (isFormulaForm(row.data[i].form)) FormulaText::adopt(recordOf(row.data[i])->formula).reset();
      }
      if (row.capacity != 0) arena_.release(row.data, row.capacity);
    }
  }
  pages_.clear();
  arena_.clear();
  // Indices on the free list are included: releaseCell leaves a constructed blank Cell behind, so
  // each index handed out so far needs exactly one destructor call.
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

// Binary search for the first entry whose column is not below col, or last if there is none. With
// columns 2, 5, 9 and col 6: half is 1, 5 is below 6, so the search moves on to the single entry
// 9, which is not below 6 and is returned.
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

// The payload comes by reference because an inline text lies in the payload's own bytes: the view
// points into it and is good only while that payload stays in place. An arena text is stored as
// its length followed by its characters.
std::string_view CellStore::textOf(Form form, const std::uint64_t& payload) {
  if (form == Form::ArenaText) {
    const auto* array = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(payload));
    TextLength length;
    std::memcpy(&length, array, sizeof length);
    return {array + sizeof length, length};
  }
  return {reinterpret_cast<const char*>(&payload),
          static_cast<std::size_t>(form) - static_cast<std::size_t>(Form::InlineText)};
}

// Rebuilds a Cell from a packed entry; a pooled entry must not come here. With own set the scratch
// takes its own reference to the formula, otherwise it only borrows the record's and must not
// outlive it.
Cell& CellStore::unpack(const Entry& entry, Cell& scratch, bool own) {
  scratch.type = static_cast<CellType>(entry.type);
  scratch.styleIndex = entry.style;
  Form form = entry.form;
  const std::uint64_t* payload = &entry.payload;
  if (isFormulaForm(form)) {
    const FormulaRecord* record = recordOf(entry);
    if (own) {
      scratch.formula = FormulaText::share(record->formula);
    } else {
      scratch.formula.borrow(record->formula);
    }
    // A formula form is the plain value form shifted by kFormulaForms; taking the shift off tells
    // how to read the value kept in the record.
    form = static_cast<Form>(static_cast<std::uint8_t>(form) - kFormulaForms);
    payload = &record->payload;
  } else if (scratch.formula) {
    // A scratch reused from an earlier cell may still carry that cell's formula.
    scratch.formula.reset();
  }
  switch (form) {
    case Form::Blank: scratch.value = std::monostate(); break;
    case Form::Boolean: scratch.value = *payload != 0; break;
    case Form::Number: scratch.value = std::bit_cast<double>(*payload); break;
    default:
      // A scratch reused by a walk keeps its string's capacity.
      if (auto* text = std::get_if<std::string>(&scratch.value)) {
        text->assign(textOf(form, *payload));
      } else {
        scratch.value.emplace<std::string>(textOf(form, *payload));
      }
      break;
  }
  return scratch;
}

// Rounds the length prefix plus the text up to whole slots: one byte more than a slot holds takes
// two. allocate and release must both get their capacity from here, or an array would be returned
// under the wrong size.
std::uint32_t CellStore::textCapacity(std::size_t textBytes) {
  const std::size_t bytes = sizeof(TextLength) + textBytes;
  const std::size_t slots = (bytes + SlabArena::kSlotBytes - 1) / SlabArena::kSlotBytes;
  return SlabArena::capacityFor(static_cast<std::uint32_t>(slots));
}

// Packs a value into a form and a payload, copying a long text into the arena. False means the
// text is too long to pack; form and payload are then unset and the value is untouched, so the
// caller can still move it into a pooled cell.
bool CellStore::holdValue(const CellValue& value, Form& form, std::uint64_t& payload) const {
  switch (value.index()) {
    case 1:
      form = Form::Boolean;
      payload = std::get<bool>(value) ? 1 : 0;
      return true;
    case 2:
      form = Form::Number;
      payload = std::bit_cast<std::uint64_t>(std::get<double>(value));
      return true;
    case 3: break;
    default:
      form = Form::Blank;
      payload = 0;
      return true;
  }
  const std::string& text = std::get<std::string>(value);
  if (text.size() <= kInlineTextBytes) {
    payload = 0;
    if (!text.empty()) std::memcpy(&payload, text.data(), text.size());
    // The length of an inline text is part of its form: "abc" gives InlineText + 3, and textOf
    // subtracts InlineText to get 3 back. An empty text is InlineText + 0 and so stays distinct
    // from Blank.
    form = static_cast<Form>(static_cast<std::size_t>(Form::InlineText) + text.size());
    return true;
  }
  if (text.size() > kArenaTextBytes) return false;
  auto* array = static_cast<char*>(arena_.allocate(textCapacity(text.size())));
  const auto length = static_cast<TextLength>(text.size());
  std::memcpy(array, &length, sizeof length);
  std::memcpy(array + sizeof length, text.data(), text.size());
  payload = reinterpret_cast<std::uintptr_t>(array);
  form = Form::ArenaText;
  return true;
}

// Gives back what a packed entry holds in the arena. For a formula it drops the text reference,
// then releases the value by calling itself with the plain form, and frees the record last because
// the value's payload is read from it. Blank, boolean, number and inline text hold nothing there.
void CellStore::releaseValue(Form form, std::uint64_t payload) const {
  if (isFormulaForm(form)) {
    auto* record = reinterpret_cast<FormulaRecord*>(static_cast<std::uintptr_t>(payload));
    FormulaText::adopt(record->formula).reset();
    releaseValue(static_cast<Form>(static_cast<std::uint8_t>(form) - kFormulaForms), record->payload);
    arena_.release(record, 1);
  } else if (form == Form::ArenaText) {
    void* array = reinterpret_cast<void*>(static_cast<std::uintptr_t>(payload));
    arena_.release(array, textCapacity(textOf(form, payload).size()));
  }
}

// Writes a cell into an existing entry, packed if its type fits a byte and its value can be held,
// otherwise in the pool. The new value is packed before the old one is released, so an allocation
// that fails in holdValue leaves the entry as it was.
void CellStore::store(Entry& entry, std::int32_t row, Cell&& cell) const {
  if (cell.formula && row > 1) {
    // A formula filled down a column often repeats the text above it word for word: share that text.
    const Entry* above = findEntry(row - 1, entry.col);
    if (above != nullptr && above->form == Form::Pooled) {
      const Cell& up = cellAt(above->payload);
      if (up.formula && *up.formula == *cell.formula) cell.formula = up.formula;
    } else if (above != nullptr && isFormulaForm(above->form)) {
      void* handle = recordOf(*above)->formula;
      if (FormulaText::textOf(handle) == *cell.formula) cell.formula = FormulaText::share(handle);
    }
  }
  // A pooled entry stays pooled even if the new cell would fit packed, so pointers handed out by
  // find remain good and see the new content.
  if (entry.form == Form::Pooled) {
    cellAt(entry.payload) = std::move(cell);
    return;
  }
  const auto type = static_cast<std::int32_t>(cell.type);
  Form form;
  std::uint64_t payload;
  if (type >= 0 && type <= UINT8_MAX && holdValue(cell.value, form, payload)) {
    if (cell.formula) {
      // The record of a formula cell stored here before is reused.
      FormulaRecord* record = isFormulaForm(entry.form) ? recordOf(entry) : nullptr;
      if (record != nullptr) {
        FormulaText::adopt(record->formula).reset();
        releaseValue(static_cast<Form>(static_cast<std::uint8_t>(entry.form) - kFormulaForms), record->payload);
      } else {
        releaseValue(entry.form, entry.payload);
        record = static_cast<FormulaRecord*>(arena_.allocate(1));
      }
      // The cell's reference passes to the record without a change of count; the matching release
      // is the adopt and reset done when the record is dropped or overwritten.
      record->formula = cell.formula.detach();
      record->payload = payload;
      form = formulaForm(form);
      payload = reinterpret_cast<std::uintptr_t>(record);
    } else {
      releaseValue(entry.form, entry.payload);
    }
    entry.type = static_cast<std::uint8_t>(type);
    entry.style = cell.styleIndex;
    entry.form = form;
    entry.payload = payload;
    return;
  }
  const std::uint32_t index = allocateCell();
  cellAt(index) = std::move(cell);
  releaseValue(entry.form, entry.payload);
  entry.form = Form::Pooled;
  entry.payload = index;
}

// Turns a packed entry into a pooled one and returns its Cell. The address holds while rows grow
// or shift, since chunks are not moved, but ends with the erase of the cell or the clearing of the
// store.
Cell& CellStore::pin(Entry& entry) const {
  if (entry.form != Form::Pooled) {
    const std::uint32_t index = allocateCell();
    // The cell must own its formula reference here, because the next line gives up the record's.
    unpack(entry, cellAt(index), true);
    releaseValue(entry.form, entry.payload);
    entry.form = Form::Pooled;
    entry.payload = index;
  }
  return cellAt(entry.payload);
}

CellStore::Entry* CellStore::findEntry(std::int32_t row, std::int32_t col) const {
  if (row < 1 || row > core::kMaxRows || col < 1 || col > core::kMaxColumns) return nullptr;
  // With rows counted from 0, the high bits choose the page and the low kPageBits bits the row
  // within it: row 1 is page 0, slot 0, and row kPageRows + 1 is page 1, slot 0.
  const std::size_t pageIndex = static_cast<std::size_t>(row - 1) >> kPageBits;
  if (pageIndex >= pages_.size() || !pages_[pageIndex]) return nullptr;
  const Row& entries = pages_[pageIndex]->rows[(row - 1) & (kPageRows - 1)];
  Entry* end = entries.data + entries.size;
  Entry* it = lowerBound(entries.data, end, col);
  return it != end && it->col == col ? it : nullptr;
}

// Const in content only: the entry found is pinned, which costs a full Cell from then on. Use peek
// for reads that need no lasting pointer.
const Cell* CellStore::find(std::int32_t row, std::int32_t col) const {
  Entry* entry = findEntry(row, col);
  return entry != nullptr ? &pin(*entry) : nullptr;
}

Cell* CellStore::find(std::int32_t row, std::int32_t col) {
  return const_cast<Cell*>(std::as_const(*this).find(row, col));
}

// Leaves the entry packed. The result is either the pooled cell or the scratch, so it must be used
// before the scratch is filled again or the cell changes.
const Cell* CellStore::peek(std::int32_t row, std::int32_t col, Cell& scratch) const {
  const Entry* entry = findEntry(row, col);
  if (entry == nullptr) return nullptr;
  return entry->form == Form::Pooled ? &cellAt(entry->payload) : &unpack(*entry, scratch);
}

// Replaces type and value but keeps style and formula. A packed formula cell is updated inside its
// record, without touching the formula text; if the value does not fit there, the cell is pinned
// and set in the pool. Returns false, creating nothing, when there is no cell.
bool CellStore::assignValue(std::int32_t row, std::int32_t col, CellType type, CellValue&& value) {
  Entry* entry = findEntry(row, col);
  if (entry == nullptr) return false;
  const auto code = static_cast<std::int32_t>(type);
  if (isFormulaForm(entry->form) && code >= 0 && code <= UINT8_MAX) {
    Form form;
    std::uint64_t payload;
    if (holdValue(value, form, payload)) {
      FormulaRecord* record = recordOf(*entry);
      releaseValue(static_cast<Form>(static_cast<std::uint8_t>(entry->form) - kFormulaForms), record->payload);
      record->payload = payload;
      entry->form = formulaForm(form);
      entry->type = static_cast<std::uint8_t>(code);
      return true;
    }
  }
  if (entry->form == Form::Pooled || isFormulaForm(entry->form)) {
    Cell& cell = pin(*entry);
    cell.type = type;
    cell.value = std::move(value);
    return true;
  }
  Cell cell;
  unpack(*entry, cell);
  cell.type = type;
  cell.value = std::move(value);
  store(*entry, row, std::move(cell));
  return true;
}

// Returns the index of a constructed, blank Cell, taking freed ones first. The high bits of an
// index name the chunk, the low kChunkBits bits the place in it.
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
    // Room for the pointer is made before the memory is taken, so push_back cannot throw and lose
    // the new chunk.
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

// Opens a gap at position, which must keep the columns sorted. Growing copies the entries around
// the gap into a new array: with 3 entries and position 1, one goes before it and two after.
// Either way, entry pointers into this row taken earlier are no longer good.
void CellStore::insertEntry(Row& row, std::size_t position, const Entry& entry, std::uint32_t expected) {
  if (row.size == row.capacity) {
    const std::uint32_t capacity = SlabArena::capacityFor(std::max(row.size + 1, expected));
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
  // An emptied row returns its array and goes back to capacity 0, which destroy and insertEntry
  // take to mean that there is none.
  if (row.size == 0) {
    arena_.release(row.data, row.capacity);
    row = Row();
  }
}

void CellStore::widenBounds(std::int32_t row, std::int32_t col) {
  // A stale box is rebuilt from all the rows by bounds, which will then find this cell as well.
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
  // A row filled left to right from its first cell is most often as wide as the row above it: taking
  // that width at once spares the growth steps (and their copies). The guess is bounded by the row
  // above, so a wrong one wastes at most that row's size once.
  std::uint32_t expected = 0;
  if (entries.size == 0 && row > 1) {
    const std::size_t abovePage = static_cast<std::size_t>(row - 2) >> kPageBits;
    if (pages_[abovePage]) {
      expected = std::min<std::uint32_t>(pages_[abovePage]->rows[(row - 2) & (kPageRows - 1)].size, kGuessedWidthLimit);
    }
  }
  const Entry blank{0, 0, static_cast<std::uint16_t>(col), 0, Form::Blank};
  insertEntry(entries, position, blank, expected);
  // Must come before the count goes up: widenBounds knows the first cell by count_ being 0 and
  // then starts a new box.
  widenBounds(row, col);
  ++count_;
  return {entries.data + position, true};
}

std::pair<Cell*, bool> CellStore::findOrInsert(std::int32_t row, std::int32_t col) {
  const auto [entry, created] = findOrInsertEntry(row, col);
  return {&pin(*entry), created};
}

void CellStore::assign(std::int32_t row, std::int32_t col, Cell&& cell) {
  store(*findOrInsertEntry(row, col).first, row, std::move(cell));
}

bool CellStore::insert(std::int32_t row, std::int32_t col, Cell&& cell) {
  const auto [entry, created] = findOrInsertEntry(row, col);
  if (created) store(*entry, row, std::move(cell));
  return created;
}

bool CellStore::erase(std::int32_t row, std::int32_t col) {
  Entry* entry = findEntry(row, col);
  if (entry == nullptr) return false;
  Row& entries = pages_[static_cast<std::size_t>(row - 1) >> kPageBits]->rows[(row - 1) & (kPageRows - 1)];
  // Copied first, because removeEntry shifts the following entries over this one or frees the
  // array.
  const Entry gone = *entry;
  removeEntry(entries, static_cast<std::size_t>(entry - entries.data));
  if (gone.form == Form::Pooled) releaseCell(static_cast<std::uint32_t>(gone.payload));
  releaseValue(gone.form, gone.payload);
  --count_;
  // Only a cell on the edge can shrink the box. With rows 2..9 and columns 1..4, erasing (5, 2)
  // changes nothing, while erasing (9, 3) may, so the box is marked for a rescan.
  if (!boundsStale_ && (row == bounds_.r1 || row == bounds_.r2 || col == bounds_.c1 || col == bounds_.c2)) {
    boundsStale_ = true;
  }
  if (count_ == 0) boundsStale_ = false;
  return true;
}

// Empty when there are no cells. The rescan runs at most once after an erase and its result is
// kept. Rows come in ascending order, so the first filled one sets r1 and each later one simply
// becomes r2; sorted entries give a row's extent from its two ends.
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

// Reads positions only and ignores the entries, so listing the keys does not pin any cell.
std::vector<CellKey> CellStore::keys() const {
  std::vector<CellKey> out;
  out.reserve(count_);
  walk(core::Range{1, 1, core::kMaxRows, core::kMaxColumns},
       [&](std::int32_t row, std::int32_t col, const Entry&) { out.push_back(CellKey{row, col}); });
  return out;
}

}  // namespace brivane::model
