// SUMIF, SUMIFS, COUNTIF, COUNTIFS, AVERAGEIF and AVERAGEIFS: which cells are tested against the
// criteria, how several criteria ranges combine, and how the value range is read. A value range smaller
// than the criteria is stretched from its top-left corner through the sheet it came from.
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

// The numbers of the value range at the matched positions, row by row; the first error met stops it.
template <class Matched>
SumAndCount sumWhereMatched(std::uint64_t rows, std::uint64_t cols, const Matched& matched, const Range& values,
                            FunctionContext& context) {
  SumAndCount total;
  const std::vector<Value>& cells = values.cells();
  for (std::uint64_t i = 0; i < rows; ++i) {
    for (std::uint64_t j = 0; j < cols; ++j) {
      if (!matched(i * cols + j)) continue;
      Value stretched;
      const Value* cell = &stretched;
      if (i < values.rows() && j < values.cols()) {
        cell = &cells[i * values.cols() + j];
      } else {
        stretched = stretchedCell(values, i, j, context);
      }
      if (cell->isError()) throw ErrorSignal{cell->errorCode()};
      if (cell->isNumber()) {
        total.sum += cell->number();
        ++total.count;
      }
    }
  }
  return total;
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
struct AllPairsMatch {
  const std::vector<CriteriaPair>& pairs;
  bool operator()(std::uint64_t k) const {
    for (const CriteriaPair& pair : pairs) {
      if (!pair.test.matches(pair.range->cells()[k])) return false;
    }
    return true;
  }
};

// SUMIF and AVERAGEIF over one criteria range; the value range defaults to the criteria range.
SumAndCount sumWhereCriterion(std::span<const Value> args, FunctionContext& context) {
  const Range& range = args[0].range();
  const CriterionTest test(reducedCriterion(argAt(args, 1)));
  const Value values = argOr(args, 2, args[0]);
  if (!values.isRange()) throw ErrorSignal{ErrorCode::Value};
  const std::vector<Value>& cells = range.cells();
  const auto matched = [&](std::uint64_t k) { return test.matches(cells[k]); };
  return sumWhereMatched(range.rows(), range.cols(), matched, values.range(), context);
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
  const Range& shape = *pairs[0].range;
  const SumAndCount total = sumWhereMatched(shape.rows(), shape.cols(), AllPairsMatch{pairs}, args[0].range(), context);
  return finishedNumber(roundTo15Digits(total.sum));
}

Value handleCountIf(std::span<const Value> args, FunctionContext&) {
  const CriterionTest test(reducedCriterion(argAt(args, 1)));
  double count = 0;
  for (const Value& cell : cellsView(argAt(args, 0))) {
    if (test.matches(cell)) ++count;
  }
  return count;
}

Value handleCountIfs(std::span<const Value> args, FunctionContext&) {
  if (args.size() < 2 || args.size() % 2 != 0) return ErrorCode::Value;
  const std::vector<CriteriaPair> pairs = criteriaPairs(args, 0);
  const AllPairsMatch matched{pairs};
  const std::uint64_t positions = pairs[0].range->rows() * pairs[0].range->cols();
  double count = 0;
  for (std::uint64_t k = 0; k < positions; ++k) {
    if (matched(k)) ++count;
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
  const Range& shape = *pairs[0].range;
  const Range& values = args[0].range();
  if (values.rows() != shape.rows() || values.cols() != shape.cols()) return ErrorCode::Value;
  return average(sumWhereMatched(shape.rows(), shape.cols(), AllPairsMatch{pairs}, values, context));
}

}  // namespace brivane::formula
