// SUMIF, SUMIFS, COUNTIF, COUNTIFS, AVERAGEIF and AVERAGEIFS: which cells are tested against the
// criteria, how several criteria ranges combine, and how the value range is read. A value range smaller
// than the criteria is stretched from its top-left corner through the sheet it came from.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "formula/context.h"
#include "formula/functions/args.h"
#include "formula/functions/conditional_aggregates.h"
#include "formula/functions/criteria.h"
#include "formula/functions/math.h"

namespace brivane::formula {

namespace {

struct SumAndCount {
  double sum = 0;
  std::uint64_t count = 0;
};

// A criterion argument as one value: a 1x1 range gives its cell, a larger one #VALUE!.
Value reducedCriterion(const Value& criterion) { return unwrapScalar(toScalar(criterion)); }

// The cell of the value range at (i, j) of the criteria's shape, read from its sheet when the value range
// itself is smaller; a position past the sheet reads as that read's error (#REF!).
Value stretchedCell(const Range& values, std::uint64_t i, std::uint64_t j, FunctionContext& context) {
  const std::optional<std::string>& sheet = values.sourceSheet();
  if (!sheet) return Value();
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  const std::int64_t row = static_cast<std::int64_t>(values.sourceRow()) + static_cast<std::int64_t>(i);
  const std::int64_t col = static_cast<std::int64_t>(values.sourceCol()) + static_cast<std::int64_t>(j);
  if (i > static_cast<std::uint64_t>(kLimit) || j > static_cast<std::uint64_t>(kLimit) || row > kLimit || col > kLimit) {
    return ErrorCode::Ref;
  }
  return context.cellValue(*sheet, static_cast<std::int32_t>(row), static_cast<std::int32_t>(col));
}

struct CriteriaPair {
  const Range* range;
  CriterionTest test;
};

// The (criteria range, criterion) pairs from index first on, all of the first range's shape.
std::vector<CriteriaPair> criteriaPairs(std::span<const Value> args, std::size_t first) {
  std::vector<CriteriaPair> pairs;
  pairs.reserve((args.size() - first) / 2);
  for (std::size_t i = first; i + 1 < args.size(); i += 2) {
    if (!args[i].isRange()) throw ErrorSignal{ErrorCode::Value};
    const Range& range = args[i].range();
    if (!pairs.empty() && (range.rows() != pairs[0].range->rows() || range.cols() != pairs[0].range->cols())) {
      throw ErrorSignal{ErrorCode::Value};
    }
    pairs.push_back({&range, CriterionTest(reducedCriterion(args[i + 1]))});
  }
  if (pairs.empty()) throw ErrorSignal{ErrorCode::Value};
  return pairs;
}

// Whether every pair's criterion holds at the row-major position k; later ranges are read only where
// the earlier ones matched.
bool allMatch(const std::vector<CriteriaPair>& pairs, std::uint64_t k) {
  for (const CriteriaPair& pair : pairs) {
    if (!pair.test.matches(pair.range->atOffset(k))) return false;
  }
  return true;
}

// The sorted union of the positions held by the ranges, as row-major offsets of rows x cols; a range
// larger than that shape contributes the positions inside it.
std::vector<std::uint64_t> heldPositions(std::span<const Range* const> ranges, std::uint64_t rows, std::uint64_t cols) {
  std::vector<std::uint64_t> positions;
  for (const Range* range : ranges) {
    const std::span<const Value> held = range->held();
    for (std::size_t k = 0; k < held.size(); ++k) {
      if (held[k].isBlank()) continue;
      const std::uint64_t i = range->heldOffset(k) / range->cols();
      const std::uint64_t j = range->heldOffset(k) % range->cols();
      if (i < rows && j < cols) positions.push_back(i * cols + j);
    }
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}

// The positions worth testing, row-major. Where one criterion needs a non-blank cell, the cells its
// range holds (the range holding fewest). Where every criterion accepts a blank, the positions held by
// any criteria range or the value range: the others are blank in all of them, so they all match and
// add no number (the caller counts them when it counts).
std::vector<std::uint64_t> candidatePositions(const std::vector<CriteriaPair>& pairs, const Range* values) {
  const std::uint64_t rows = pairs[0].range->rows();
  const std::uint64_t cols = pairs[0].range->cols();
  const CriteriaPair* narrowest = nullptr;
  for (const CriteriaPair& pair : pairs) {
    if (pair.test.matches(Value())) continue;
    if (narrowest == nullptr || pair.range->held().size() < narrowest->range->held().size()) narrowest = &pair;
  }
  std::vector<const Range*> ranges;
  if (narrowest != nullptr) {
    ranges.push_back(narrowest->range);
  } else {
    for (const CriteriaPair& pair : pairs) ranges.push_back(pair.range);
    if (values != nullptr) ranges.push_back(values);
  }
  return heldPositions(ranges, rows, cols);
}

// The value range at the criteria's shape: itself when at least as large; else, when it comes from a
// sheet, the same rectangle stretched from its top-left corner, read from the sheet as long as it stays
// on it.
std::optional<Value> stretchedValues(const Range& values, std::uint64_t rows, std::uint64_t cols,
                                     FunctionContext& context) {
  if (values.rows() >= rows && values.cols() >= cols) return std::nullopt;
  const std::optional<std::string>& sheet = values.sourceSheet();
  if (!sheet) return std::nullopt;
  const std::int64_t lastRow = static_cast<std::int64_t>(values.sourceRow()) + static_cast<std::int64_t>(rows) - 1;
  const std::int64_t lastCol = static_cast<std::int64_t>(values.sourceCol()) + static_cast<std::int64_t>(cols) - 1;
  if (lastRow > core::kMaxRows || lastCol > core::kMaxColumns) return std::nullopt;
  Value read = context.rangeValues(*sheet, RangeRequest{values.sourceRow(), values.sourceCol(),
                                                        static_cast<std::int32_t>(lastRow),
                                                        static_cast<std::int32_t>(lastCol), false, false});
  if (!read.isRange()) return std::nullopt;
  return read;
}

// The numbers of the value range at the matched positions, row by row; the first error met stops it.
// Positions no range holds are blank throughout and add nothing, so a large sparse shape costs the
// cells it holds.
SumAndCount sumWhereMatched(const std::vector<CriteriaPair>& pairs, const Range& givenValues, FunctionContext& context) {
  const std::uint64_t rows = pairs[0].range->rows();
  const std::uint64_t cols = pairs[0].range->cols();
  const std::optional<Value> stretched = stretchedValues(givenValues, rows, cols, context);
  const Range& values = stretched ? stretched->range() : givenValues;
  SumAndCount total;
  const auto take = [&](std::uint64_t k) {
    if (!allMatch(pairs, k)) return;
    const std::uint64_t i = k / cols;
    const std::uint64_t j = k % cols;
    Value outside;
    const Value* cell = &outside;
    if (i < values.rows() && j < values.cols()) {
      cell = &values.at(i, j);
    } else {
      outside = stretchedCell(values, i, j, context);
    }
    if (cell->isError()) throw ErrorSignal{cell->errorCode()};
    if (cell->isNumber()) {
      total.sum += cell->number();
      ++total.count;
    }
  };
  const bool fits = values.rows() >= rows && values.cols() >= cols;
  if (!fits || rows * cols <= kDenseRangeCells) {
    // A value range that even stretched stays short of the shape (off the sheet, or computed) reads
    // position by position, as does a shape small enough to be dense anyway.
    if (rows * cols > kMaxRangeCells) throw ErrorSignal{ErrorCode::Value};
    for (std::uint64_t k = 0; k < rows * cols; ++k) take(k);
    return total;
  }
  for (const std::uint64_t k : candidatePositions(pairs, &values)) take(k);
  return total;
}

// SUMIF and AVERAGEIF over one criteria range; the value range defaults to the criteria range.
SumAndCount sumWhereCriterion(std::span<const Value> args, FunctionContext& context) {
  const std::vector<CriteriaPair> pairs{{&args[0].range(), CriterionTest(reducedCriterion(argAt(args, 1)))}};
  const Value values = argOr(args, 2, args[0]);
  if (!values.isRange()) throw ErrorSignal{ErrorCode::Value};
  return sumWhereMatched(pairs, values.range(), context);
}

Value average(const SumAndCount& total) {
  if (total.count == 0) return ErrorCode::DivZero;
  return finishedNumber(roundTo15Digits(total.sum / static_cast<double>(total.count)));
}

}  // namespace

Value handleSumIf(std::span<const Value> args, FunctionContext& context) {
  const Value& subject = argAt(args, 0);
  if (subject.isRange()) return finishedNumber(roundTo15Digits(sumWhereCriterion(args, context).sum));
  // A single value, not a reference: its own sum value when it meets the criterion.
  const Value criterion = reducedCriterion(argAt(args, 1));
  const Value sumValue = argOr(args, 2, subject);
  if (!matchesCriterion(subject, criterion)) return 0.0;
  const Value value = unwrapScalar(toScalar(sumValue));
  return value.isNumber() ? value : Value(0.0);
}

Value handleSumIfs(std::span<const Value> args, FunctionContext& context) {
  if (args.size() < 3 || args.size() % 2 == 0 || !args[0].isRange()) return ErrorCode::Value;
  const std::vector<CriteriaPair> pairs = criteriaPairs(args, 1);
  return finishedNumber(roundTo15Digits(sumWhereMatched(pairs, args[0].range(), context).sum));
}

Value handleCountIf(std::span<const Value> args, FunctionContext&) {
  const CriterionTest test(reducedCriterion(argAt(args, 1)));
  const Value& subject = argAt(args, 0);
  if (!subject.isRange()) return test.matches(subject) ? 1.0 : 0.0;
  // Positions a sparse range does not hold are blank: they all match or none does.
  const Range& range = subject.range();
  double count = test.matches(Value()) ? static_cast<double>(range.size() - range.held().size()) : 0.0;
  for (const Value& cell : range.held()) {
    if (test.matches(cell)) ++count;
  }
  return count;
}

Value handleCountIfs(std::span<const Value> args, FunctionContext&) {
  if (args.size() < 2 || args.size() % 2 != 0) return ErrorCode::Value;
  const std::vector<CriteriaPair> pairs = criteriaPairs(args, 0);
  const std::vector<std::uint64_t> candidates = candidatePositions(pairs, nullptr);
  double count = 0;
  for (const std::uint64_t k : candidates) {
    if (allMatch(pairs, k)) ++count;
  }
  // Where every criterion accepts a blank, the positions no criteria range holds all match.
  if (std::all_of(pairs.begin(), pairs.end(), [](const CriteriaPair& pair) { return pair.test.matches(Value()); })) {
    count += static_cast<double>(pairs[0].range->size() - candidates.size());
  }
  return count;
}

Value handleAverageIf(std::span<const Value> args, FunctionContext& context) {
  if (!argAt(args, 0).isRange()) return ErrorCode::Value;
  return average(sumWhereCriterion(args, context));
}

Value handleAverageIfs(std::span<const Value> args, FunctionContext& context) {
  if (args.size() < 3 || args.size() % 2 == 0 || !args[0].isRange()) return ErrorCode::Value;
  const std::vector<CriteriaPair> pairs = criteriaPairs(args, 1);
  const Range& values = args[0].range();
  if (values.rows() != pairs[0].range->rows() || values.cols() != pairs[0].range->cols()) return ErrorCode::Value;
  return average(sumWhereMatched(pairs, values, context));
}

}  // namespace brivane::formula
