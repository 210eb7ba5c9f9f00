// Rectangles read during one recalculation, shared between the cells that read them: their values, and
// the summaries of the plain aggregates. A rectangle is kept only once nothing in it can change for the
// rest of the recalculation: it holds no formula cell, or (when the owner says which formula cells are
// still to be evaluated) none of those. The owner clears the cache when the recalculation ends or a
// constant cell changes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "formula/range_summary.h"
#include "formula/value.h"
#include "model/a1.h"

namespace brivane::model {
struct Cell;
class Sheet;
}  // namespace brivane::model

namespace brivane::formula {

class RangeCache {
 public:
  // Whether the formula cell at that position is still to be evaluated in this recalculation.
  using PendingFunction = std::function<bool(const model::Sheet& sheet, std::int32_t row, std::int32_t col)>;

  const Value* find(const model::Sheet* sheet, const core::Range& rect) const;
  // Keeps the value while the budget allows; small rectangles are not worth an entry. settled: nothing in
  // the rectangle is still to change.
  void offer(const model::Sheet* sheet, const core::Range& rect, const Value& value, bool settled);
  // Whether a formula cell met while reading a rectangle leaves it settled.
  bool settledFormula(const model::Sheet& sheet, std::int32_t row, std::int32_t col) const {
    return pending_ && !pending_(sheet, row, col);
  }
  // The summary of the rectangle's cells, taken from an earlier one of the same columns and first row
  // when there is one; nothing when a cell of it is still to be evaluated.
  std::optional<RangeSummary> summary(const model::Sheet& sheet, const core::Range& rect);

  void setPending(PendingFunction pending) { pending_ = std::move(pending); }
  void clear();
  std::size_t size() const { return entries_.size(); }

  static constexpr std::uint64_t kMinCells = 32;
  static constexpr std::uint64_t kBudgetCells = std::uint64_t{1} << 20;
  // Summaries kept by length, all rectangles together.
  static constexpr std::uint64_t kBudgetLengths = std::uint64_t{1} << 21;

 private:
  struct Key {
    const model::Sheet* sheet;
    core::Range rect;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };
  // Summaries of rectangles of the same sheet, first row and columns: the longest one asked for, and,
  // once a shorter one is asked for after it (independent cells are ordered last row first), the
  // summary of every length up to it.
  struct Summarised {
    std::int32_t lastRow = 0;
    RangeSummary summary;
    std::vector<RangeSummary> byLength;  // [k]: the first k + 1 rows
  };
  // Adds the cells of the rectangle to the summary, calling rowDone(row, summary) after each row when
  // given; false when a cell of it is still to be evaluated (the rows done before it stay done).
  template <class RowDone>
  bool gather(const model::Sheet& sheet, const core::Range& rect, RangeSummary& summary, RowDone&& rowDone) const;
  bool buildLengths(const model::Sheet& sheet, const core::Range& rect, Summarised& known);

  std::unordered_map<Key, Value, KeyHash> entries_;
  std::uint64_t cachedCells_ = 0;
  std::unordered_map<Key, Summarised, KeyHash> summaries_;
  std::uint64_t summarisedLengths_ = 0;
  PendingFunction pending_;
};

}  // namespace brivane::formula
