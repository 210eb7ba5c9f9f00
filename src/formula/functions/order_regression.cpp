// Order statistics and simple regression. Number lists hold only the numbers of a value's cells (an
// error cell stops with its code); paired lists keep positions so that cells pair by row-major place.
// Selections use nth_element, binning a binary search over the sorted bins: nothing quadratic.
#include "formula/functions/order_regression.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "formula/functions/args.h"

namespace brivane::formula {

namespace {

// The numbers of a value's cells in row-major order; blanks, texts and booleans are passed over.
std::vector<double> numbersOf(const Value& value) {
  std::vector<double> numbers;
  for (const Value& cell : heldView(value)) {
    if (cell.isNumber()) {
      numbers.push_back(cell.number());
    } else if (cell.isError()) {
      throw ErrorSignal{cell.errorCode()};
    }
  }
  return numbers;
}

std::ptrdiff_t offset(std::size_t index) { return static_cast<std::ptrdiff_t>(index); }

// LARGE (largest) and SMALL: the k-th element in order, k truncated.
Value kthOrdered(std::span<const Value> args, bool largest) {
  std::vector<double> numbers = numbersOf(argAt(args, 0));
  const double k = truncatedNumber(argAt(args, 1));
  if (!(k >= 1) || k > static_cast<double>(numbers.size())) return ErrorCode::Num;
  const auto nth = numbers.begin() + offset(static_cast<std::size_t>(k) - 1);
  if (largest) {
    std::nth_element(numbers.begin(), nth, numbers.end(), std::greater<double>());
  } else {
    std::nth_element(numbers.begin(), nth, numbers.end());
  }
  return *nth;
}

struct PairStatistics {
  std::uint64_t count = 0;
  double meanA = 0;
  double meanB = 0;
  double sumAB = 0;  // sum of (b - meanB)(a - meanA)
  double sumAA = 0;
  double sumBB = 0;
};

// The moments of the pairs where both cells are numbers. Errors are checked at every position in order,
// B's first when secondErrorFirst is set.
PairStatistics pairStatistics(const Value& first, const Value& second, bool secondErrorFirst) {
  const std::span<const Value> a = cellsView(first);
  const std::span<const Value> b = cellsView(second);
  if (a.size() != b.size()) throw ErrorSignal{ErrorCode::NA};
  PairStatistics s;
  double sumA = 0;
  double sumB = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (secondErrorFirst && b[i].isError()) throw ErrorSignal{b[i].errorCode()};
    if (a[i].isError()) throw ErrorSignal{a[i].errorCode()};
    if (b[i].isError()) throw ErrorSignal{b[i].errorCode()};
    if (a[i].isNumber() && b[i].isNumber()) {
      ++s.count;
      sumA += a[i].number();
      sumB += b[i].number();
    }
  }
  if (s.count < 2) throw ErrorSignal{ErrorCode::DivZero};
  s.meanA = sumA / static_cast<double>(s.count);
  s.meanB = sumB / static_cast<double>(s.count);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i].isNumber() || !b[i].isNumber()) continue;
    const double da = a[i].number() - s.meanA;
    const double db = b[i].number() - s.meanB;
    s.sumAB += db * da;
    s.sumAA += da * da;
    s.sumBB += db * db;
  }
  return s;
}

// Linear interpolation between the closest ranks, p in [0, 1].
Value inclusivePercentile(std::vector<double>& numbers, double p) {
  if (numbers.empty() || !(p >= 0) || p > 1) return ErrorCode::Num;
  const double h = static_cast<double>(numbers.size() - 1) * p;
  const auto lo = static_cast<std::size_t>(std::floor(h));
  const auto hi = static_cast<std::size_t>(std::ceil(h));
  std::nth_element(numbers.begin(), numbers.begin() + offset(lo), numbers.end());
  const double low = numbers[lo];
  if (lo == hi) return low;
  const double high = *std::min_element(numbers.begin() + offset(lo + 1), numbers.end());
  return roundTo15Digits(low + (high - low) * (h - static_cast<double>(lo)));
}

}  // namespace

Value handleLarge(std::span<const Value> args, FunctionContext&) { return kthOrdered(args, true); }

Value handleSmall(std::span<const Value> args, FunctionContext&) { return kthOrdered(args, false); }

// Equal values share the best rank; the ranks after them skip over the tie.
Value handleRank(std::span<const Value> args, FunctionContext&) {
  const double x = toNumber(argAt(args, 0));
  bool found = false;
  double greater = 0;
  double smaller = 0;
  for (const Value& cell : heldView(argAt(args, 1))) {
    if (cell.isError()) throw ErrorSignal{cell.errorCode()};
    if (!cell.isNumber()) continue;
    const double v = cell.number();
    found = found || v == x;
    greater += v > x ? 1 : 0;
    smaller += v < x ? 1 : 0;
  }
  if (!found) return ErrorCode::NA;
  const double order = toNumber(argAt(args, 2));
  return 1 + (order == 0 ? greater : smaller);
}

Value handleCorrel(std::span<const Value> args, FunctionContext&) {
  const PairStatistics s = pairStatistics(argAt(args, 0), argAt(args, 1), false);
  if (s.sumAA == 0 || s.sumBB == 0) return ErrorCode::DivZero;
  return roundTo15Digits(s.sumAB / std::sqrt(s.sumBB * s.sumAA));
}

Value handleSlope(std::span<const Value> args, FunctionContext&) {
  const PairStatistics s = pairStatistics(argAt(args, 0), argAt(args, 1), true);
  if (s.sumBB == 0) return ErrorCode::DivZero;
  return roundTo15Digits(s.sumAB / s.sumBB);
}

Value handleIntercept(std::span<const Value> args, FunctionContext&) {
  const PairStatistics s = pairStatistics(argAt(args, 0), argAt(args, 1), true);
  if (s.sumBB == 0) return ErrorCode::DivZero;
  return roundTo15Digits(s.meanA - (s.sumAB / s.sumBB) * s.meanB);
}

Value handleQuartile(std::span<const Value> args, FunctionContext&) {
  std::vector<double> numbers = numbersOf(argAt(args, 0));
  const double quart = truncatedNumber(argAt(args, 1));
  if (quart < 0 || quart > 4) return ErrorCode::Num;
  return inclusivePercentile(numbers, quart * 0.25);
}

Value handlePercentile(std::span<const Value> args, FunctionContext&) {
  std::vector<double> numbers = numbersOf(argAt(args, 0));
  return inclusivePercentile(numbers, toNumber(argAt(args, 1)));
}

// Counts per bin, kept in the bins' argument order, plus one for the values above every bin. A value d
// goes to the first bin, in ascending order, whose value is at least d; of equal bins the first written.
Value handleFrequency(std::span<const Value> args, FunctionContext&) {
  const std::vector<double> data = numbersOf(argAt(args, 0));
  const std::vector<double> bins = numbersOf(argAt(args, 1));
  std::vector<std::pair<double, std::size_t>> order;
  order.reserve(bins.size());
  for (std::size_t i = 0; i < bins.size(); ++i) order.emplace_back(bins[i], i);
  std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<double> counts(bins.size() + 1, 0.0);
  for (const double d : data) {
    const auto bin = std::lower_bound(order.begin(), order.end(), d,
                                      [](const auto& entry, double value) { return entry.first < value; });
    counts[bin == order.end() ? bins.size() : bin->second] += 1;
  }
  std::vector<Value> cells(counts.begin(), counts.end());
  return makeRange(cells.size(), 1, std::move(cells));
}

}  // namespace brivane::formula
