// The rectangles and summaries shared within one recalculation.
#include "formula/range_cache.h"

#include "formula/cell_content.h"
#include "model/sheet.h"

namespace brivane::formula {

// The sheet enters by its address, so a key holds only while that sheet stays where it is. The
// shift brings high bits down, since multiplying only carries changes upwards.
std::size_t RangeCache::KeyHash::operator()(const Key& key) const noexcept {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.sheet);
  for (const std::int32_t part : {key.rect.r1, key.rect.c1, key.rect.r2, key.rect.c2}) {
    h = (h ^ static_cast<std::uint32_t>(part)) * 0x100000001B3ULL;
    h ^= h >> 29;
  }
  return static_cast<std::size_t>(h);
}

// The pointer stays valid through later offers, as an unordered_map does not move its elements,
// and ends with clear().
const Value* RangeCache::find(const model::Sheet* sheet, const core::Range& rect) const {
  if (entries_.empty()) return nullptr;
  const auto found = entries_.find(Key{sheet, rect});
  return found != entries_.end() ? &found->second : nullptr;
}

void RangeCache::offer(const model::Sheet* sheet, const core::Range& rect, const Value& value, bool settled) {
  if (!settled || !value.isRange()) return;
  const std::uint64_t cells = value.range().held().size();
  // Nothing is evicted: a value that would pass the budget is simply not kept.
  if (cells < kMinCells || cachedCells_ + cells > kBudgetCells) return;
  // A rectangle already kept keeps its first value and is charged once.
  if (entries_.try_emplace(Key{sheet, rect}, value).second) cachedCells_ += cells;
}

// Relies on cells arriving by ascending row. With rows 1 to 5 and cells only in rows 2 and 4,
// meeting row 2 reports row 1, meeting row 4 reports rows 2 and 3, and the final loop reports 4
// and 5. On false the summary holds part of the cells, so callers must discard it.
template <class RowDone>
bool RangeCache::gather(const model::Sheet& sheet, const core::Range& rect, RangeSummary& summary,
                        RowDone&& rowDone) const {
  bool settled = true;
  std::int32_t row = rect.r1;  // the first row not yet reported done
  sheet.peekEachCellIn(rect, [&](std::int32_t at, std::int32_t col, const model::Cell& cell) {
    if (!settled) return;
    if (cell.formula && !cell.formula->empty() && !settledFormula(sheet, at, col)) {
      settled = false;
      return;
    }
    for (; row < at; ++row) rowDone(row, summary);
    withCellContent(&cell, [&](auto&& content) { summary.take(content); });
  });
  if (!settled) return false;
  for (; row <= rect.r2; ++row) rowDone(row, summary);
  return true;
}

// Covers the rows up to known.lastRow, not just to rect.r2, so later shorter requests need no more
// reading.
bool RangeCache::buildLengths(const model::Sheet& sheet, const core::Range& rect, Summarised& known) {
  const auto rows = static_cast<std::uint64_t>(known.lastRow - rect.r1) + 1;
  if (summarisedLengths_ + rows > kBudgetLengths) return false;
  summarisedLengths_ += rows;
  known.byLength.reserve(static_cast<std::size_t>(rows));
  RangeSummary running;
  return gather(sheet, core::Range{rect.r1, rect.c1, known.lastRow, rect.c2}, running,
                [&](std::int32_t, const RangeSummary& done) { known.byLength.push_back(done); });
}

// After A1:A40, a request for A1:A42 reads only rows 41 and 42, and one for A1:A5 then has a
// summary built for each of the 42 lengths and answers from byLength[4].
std::optional<RangeSummary> RangeCache::summary(const model::Sheet& sheet, const core::Range& rect) {
  const auto noRows = [](std::int32_t, const RangeSummary&) {};
  // Keyed without the last row: a running total's range finds the others of its column.
  const Key key{&sheet, core::Range{rect.r1, rect.c1, rect.r1, rect.c2}};
  auto found = summaries_.find(key);
  if (found == summaries_.end()) {
    RangeSummary fresh;
    if (!gather(sheet, rect, fresh, noRows)) return std::nullopt;
    // Small rectangles (a row of a table summed on every row) cost less to read again than to keep.
    const auto cells = static_cast<std::uint64_t>(rect.r2 - rect.r1 + 1) * static_cast<std::uint64_t>(rect.c2 - rect.c1 + 1);
    if (cells >= kMinCells) summaries_.emplace(key, Summarised{rect.r2, fresh, {}});
    return fresh;
  }
  Summarised& known = found->second;
  if (rect.r2 > known.lastRow) {
    // A longer one: grown from the longest so far by the rows it lacks.
    RangeSummary grown = known.summary;
    const core::Range more{known.lastRow + 1, rect.c1, rect.r2, rect.c2};
    // Once built, byLength must reach lastRow, because shorter requests index it without checking.
    if (!known.byLength.empty()) {
      if (summarisedLengths_ + static_cast<std::uint64_t>(rect.r2 - known.lastRow) > kBudgetLengths) return std::nullopt;
      const std::size_t before = known.byLength.size();
      const bool settled = gather(sheet, more, grown, [&](std::int32_t, const RangeSummary& done) { known.byLength.push_back(done); });
      summarisedLengths_ += known.byLength.size() - before;
      if (!settled) {
        // Takes off the rows finished before the pending cell, so that byLength again ends at
        // lastRow.
        known.byLength.resize(before);
        return std::nullopt;
      }
    } else if (!gather(sheet, more, grown, noRows)) {
      return std::nullopt;
    }
    known.lastRow = rect.r2;
    known.summary = grown;
    return grown;
  }
  if (rect.r2 == known.lastRow) return known.summary;
  if (known.byLength.empty() && !buildLengths(sheet, rect, known)) {
    // A non-empty byLength counts as complete, so a partly filled one must not remain.
    known.byLength.clear();
    RangeSummary fresh;
    if (!gather(sheet, rect, fresh, noRows)) return std::nullopt;
    return fresh;
  }
  return known.byLength[static_cast<std::size_t>(rect.r2 - rect.r1)];
}

// Both budgets start over with the emptied maps; pending_ stays set.
void RangeCache::clear() {
  entries_.clear();
  summaries_.clear();
  cachedCells_ = 0;
  summarisedLengths_ = 0;
}

}  // namespace brivane::formula
