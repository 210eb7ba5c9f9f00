// The descriptive statistics. Every function but the counts reads its numbers through the toolkit's
// number walk (direct texts and booleans count, those inside ranges do not, the first error stops);
// the walk is repeated rather than the numbers stored wherever one pass at a time will do.
#include "formula/functions/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "formula/functions/args.h"

namespace brivane::formula {

namespace {

// What COUNTBLANK counts: nothing, an empty place, or the empty text.
bool isBlankLike(const Value& value) {
  return value.isBlank() || value.isMissing() || (value.isText() && value.text().empty());
}

std::vector<double> numbersOrThrow(std::span<const Value> args) {
  NumberList list = collectNumbers(args);
  if (list.isError()) throw ErrorSignal{list.error()};
  return std::move(list).value();
}

void throwIf(const std::optional<ErrorCode>& error) {
  if (error) throw ErrorSignal{*error};
}

Value averageOf(double sum, double count) {
  if (count == 0) return ErrorCode::DivZero;
  return roundTo15Digits(sum / count);
}

// MAX (wantLarger) and MIN: the first number taken, replaced only by a strictly larger (smaller) one.
Value extremum(std::span<const Value> args, bool wantLarger) {
  bool taken = false;
  double best = 0;
  throwIf(forEachCollectedNumber(args, [&](double x) {
    if (!taken || (wantLarger ? x > best : x < best)) best = x;
    taken = true;
  }));
  return best;
}

enum class Dispersion { SampleVariance, PopulationVariance, SampleDeviation, PopulationDeviation };

// Two passes, the mean first, so that large offsets do not swallow the spread.
Value dispersion(std::span<const Value> args, Dispersion kind) {
  double sum = 0;
  std::size_t n = 0;
  throwIf(forEachCollectedNumber(args, [&](double x) {
    sum += x;
    ++n;
  }));
  const bool sample = kind == Dispersion::SampleVariance || kind == Dispersion::SampleDeviation;
  if (n < (sample ? 2u : 1u)) return ErrorCode::DivZero;
  const double mean = sum / static_cast<double>(n);
  double squares = 0;
  forEachCollectedNumber(args, [&](double x) { squares += (x - mean) * (x - mean); });
  const double variance = squares / static_cast<double>(sample ? n - 1 : n);
  const bool root = kind == Dispersion::SampleDeviation || kind == Dispersion::PopulationDeviation;
  return roundTo15Digits(root ? std::sqrt(variance) : variance);
}

}  // namespace

Value handleAverage(std::span<const Value> args, FunctionContext&) {
  double sum = 0;
  std::size_t n = 0;
  throwIf(forEachCollectedNumber(args, [&](double x) {
    sum += x;
    ++n;
  }));
  return averageOf(sum, static_cast<double>(n));
}

Value finishAverage(const RangeSummary& summary) {
  if (summary.error) return *summary.error;
  return averageOf(summary.sum, summary.count);
}

Value finishCount(const RangeSummary& summary) { return summary.numbers; }

Value finishMax(const RangeSummary& summary) {
  if (summary.error) return *summary.error;
  return summary.any ? summary.largest : 0.0;
}

Value finishMin(const RangeSummary& summary) {
  if (summary.error) return *summary.error;
  return summary.any ? summary.smallest : 0.0;
}

Value handleCount(std::span<const Value> args, FunctionContext&) {
  double count = 0;
  for (const Value& arg : args) {
    switch (arg.kind()) {
      case ValueKind::Number:
      case ValueKind::Boolean: count += 1; break;
      case ValueKind::Text: count += parseNumberText(arg.text()) ? 1 : 0; break;
      case ValueKind::Range:
        for (const Value& cell : arg.range().held()) count += cell.isNumber() ? 1 : 0;
        break;
      default: break;
    }
  }
  return count;
}

Value handleCountA(std::span<const Value> args, FunctionContext&) {
  double count = 0;
  for (const Value& arg : args) {
    if (arg.isRange()) {
      for (const Value& cell : arg.range().held()) count += (cell.isBlank() || cell.isMissing()) ? 0 : 1;
    } else if (!arg.isBlank()) {
      count += 1;  // an empty place between separators counts
    }
  }
  return count;
}

Value handleCountBlank(std::span<const Value> args, FunctionContext&) {
  double count = 0;
  for (const Value& arg : args) {
    if (arg.isRange()) {
      // Positions a sparse range does not hold are blank.
      const Range& range = arg.range();
      count += static_cast<double>(range.size() - range.held().size());
      for (const Value& cell : range.held()) count += isBlankLike(cell) ? 1 : 0;
    } else {
      count += isBlankLike(arg) ? 1 : 0;
    }
  }
  return count;
}

Value handleMax(std::span<const Value> args, FunctionContext&) { return extremum(args, true); }

Value handleMin(std::span<const Value> args, FunctionContext&) { return extremum(args, false); }

Value handleMedian(std::span<const Value> args, FunctionContext&) {
  std::vector<double> numbers = numbersOrThrow(args);
  if (numbers.empty()) return ErrorCode::Num;
  const std::size_t middle = numbers.size() / 2;
  std::nth_element(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(middle), numbers.end());
  const double upper = numbers[middle];
  if (numbers.size() % 2 == 1) return upper;
  const double lower = *std::max_element(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(middle));
  return roundTo15Digits((lower + upper) * 0.5);
}

// The most frequent value; of equally frequent ones the one met first. Counting runs in a sorted copy
// keeps it O(n log n) whatever the spread of the values.
Value handleMode(std::span<const Value> args, FunctionContext&) {
  const std::vector<double> numbers = numbersOrThrow(args);
  std::vector<double> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  std::size_t best = 0;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i + 1;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    best = std::max(best, j - i);
    i = j;
  }
  if (best < 2) return ErrorCode::NA;
  for (const double x : numbers) {
    const auto run = std::equal_range(sorted.begin(), sorted.end(), x);
    if (static_cast<std::size_t>(run.second - run.first) == best) return x;
  }
  return ErrorCode::NA;  // not reached: some value has the largest count
}

Value handleStDev(std::span<const Value> args, FunctionContext&) {
  return dispersion(args, Dispersion::SampleDeviation);
}

Value handleStDevP(std::span<const Value> args, FunctionContext&) {
  return dispersion(args, Dispersion::PopulationDeviation);
}

Value handleVar(std::span<const Value> args, FunctionContext&) { return dispersion(args, Dispersion::SampleVariance); }

Value handleVarP(std::span<const Value> args, FunctionContext&) {
  return dispersion(args, Dispersion::PopulationVariance);
}

}  // namespace brivane::formula
