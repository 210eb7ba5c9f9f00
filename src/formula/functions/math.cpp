// Aggregation, rounding and arithmetic: SUM, PRODUCT, SUMSQ, SUMPRODUCT, the rounding family and the
// elementary operations. Totals and roundings go through roundTo15Digits, so 0.1 + 0.2 is 0.3 and
// ROUND(2.675; 2) is 2.68 although neither holds for the binary doubles.
#include "formula/functions/math.h"

#include <cstdint>

#include "formula/context.h"
#include "formula/evaluator.h"
#include "formula/functions/args.h"

namespace brivane::formula {

namespace {

// 10 to the truncated digits argument: 0 below about -323 digits, infinite above 308.
double digitsFactor(std::span<const Value> args, std::size_t i) {
  return std::pow(10.0, truncatedNumber(argAt(args, i)));
}

double roundHalfAway(double m) { return std::copysign(std::floor(std::fabs(m) + 0.5), m); }

// A whole number scaled back by f = 10^d, taken to 15 digits. For d from 0 to 22 (f exact) and at most
// 15 digits in the whole number, the quotient is already the nearest double to a decimal of at most 15
// digits, which the 15-digit text would give back unchanged, so the text is skipped.
double scaledBack(double whole, double f) {
  if (f >= 1 && f <= 1e22 && std::fabs(whole) < 1e15) return whole / f;
  return roundTo15Digits(whole / f);
}

double roundToDigits(double x, double f) {
  if (f == 0) return 0;
  if (!std::isfinite(f) || !std::isfinite(f * x)) return x;
  const double m = roundTo15Digits(f * x);
  return scaledBack(roundHalfAway(m), f);
}

// ROUNDUP (away from zero), ROUNDDOWN and TRUNC (toward zero): the scaled value is taken to 15 digits
// first, so that 0.1 * 3 scaled by 10 counts as the whole number it is meant to be.
Value roundDirected(std::span<const Value> args, bool awayFromZero) {
  const double x = numberArg(args, 0);
  const double f = digitsFactor(args, 1);
  if (f == 0) return 0.0;
  if (!std::isfinite(f) || !std::isfinite(f * x)) return finishedNumber(x);
  const double m = roundTo15Digits(f * x);
  const double whole = awayFromZero ? std::ceil(std::fabs(m)) : std::floor(std::fabs(m));
  return finishedNumber(scaledBack(std::copysign(whole, m), f));
}

// The walk of SUM, PRODUCT and SUMSQ: direct texts and booleans count, those inside ranges do not.
template <class Take>
void walkNumbers(std::span<const Value> args, Take&& take) {
  if (const auto error = forEachCollectedNumber(args, take)) throw ErrorSignal{*error};
}

struct Shape {
  std::uint64_t rows = 1;
  std::uint64_t cols = 1;
  friend bool operator==(const Shape&, const Shape&) = default;
};

Shape shapeOf(const Value& value) {
  if (!value.isRange()) return {};
  return {value.range().rows(), value.range().cols()};
}

}  // namespace

Value handleSum(std::span<const Value> args, FunctionContext&) {
  double total = 0;
  walkNumbers(args, [&](double x) { total += x; });
  return finishedNumber(roundTo15Digits(total));
}

Value finishSum(const RangeSummary& summary) {
  if (summary.error) return *summary.error;
  return finishedNumber(roundTo15Digits(summary.sum));
}

Value handleProduct(std::span<const Value> args, FunctionContext&) {
  double product = 1;
  bool counted = false;
  walkNumbers(args, [&](double x) {
    product *= x;
    counted = true;
  });
  if (!counted) return 0.0;
  for (const Value& arg : args) {
    if (arg.isMissing()) return 0.0;  // PRODUCT(2;;3): an empty argument makes the product 0
  }
  return finishedNumber(roundTo15Digits(product));
}

Value handleSumSq(std::span<const Value> args, FunctionContext&) {
  double total = 0;
  walkNumbers(args, [&](double x) { total += x * x; });
  return finishedNumber(roundTo15Digits(total));
}

Value handleSumProduct(std::span<const Value> args, FunctionContext&) {
  if (args.empty()) return ErrorCode::Value;
  if (const auto error = firstError(args)) return *error;
  const Shape shape = shapeOf(args[0]);
  for (const Value& arg : args) {
    if (shapeOf(arg) != shape) return ErrorCode::Value;
  }
  // Only positions where every argument holds a number add anything, so the positions walked are those
  // held by the range argument holding fewest (all of a dense one), in row-major order.
  const Range* pivot = nullptr;
  for (const Value& arg : args) {
    if (arg.isRange() && (pivot == nullptr || arg.range().held().size() < pivot->held().size())) pivot = &arg.range();
  }
  const auto cellAt = [&](const Value& arg, std::uint64_t k) -> const Value& {
    return arg.isRange() ? arg.range().atOffset(k) : arg;
  };
  const std::size_t positions = pivot != nullptr ? pivot->held().size() : 1;
  double total = 0;
  for (std::size_t i = 0; i < positions; ++i) {
    const std::uint64_t k = pivot != nullptr ? pivot->heldOffset(i) : 0;
    double product = 1;
    for (const Value& arg : args) {
      const Value& cell = cellAt(arg, k);
      product *= cell.isNumber() ? cell.number() : 0.0;  // texts and booleans count as 0, even written directly
    }
    total += product;
  }
  return finishedNumber(roundTo15Digits(total));
}

Value handleRound(std::span<const Value> args, FunctionContext&) {
  const double x = numberArg(args, 0);
  return finishedNumber(roundToDigits(x, digitsFactor(args, 1)));
}

Value handleRoundUp(std::span<const Value> args, FunctionContext&) { return roundDirected(args, true); }

Value handleRoundDown(std::span<const Value> args, FunctionContext&) { return roundDirected(args, false); }

Value handleTrunc(std::span<const Value> args, FunctionContext&) { return roundDirected(args, false); }

Value handleMRound(std::span<const Value> args, FunctionContext&) {
  const double x = numberArg(args, 0);
  const double m = numberArg(args, 1);
  if (m == 0) return 0.0;
  if (x != 0 && (x < 0) != (m < 0)) return ErrorCode::Num;
  const double q = roundTo15Digits(x / m);
  return finishedNumber(roundTo15Digits(roundHalfAway(q) * m));
}

Value handleInt(std::span<const Value> args, FunctionContext&) {
  return finishedNumber(std::floor(numberArg(args, 0)));
}

Value handleAbs(std::span<const Value> args, FunctionContext&) {
  return finishedNumber(std::fabs(numberArg(args, 0)));
}

Value handleSign(std::span<const Value> args, FunctionContext&) {
  const double x = numberArg(args, 0);
  return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}

Value handlePower(std::span<const Value> args, FunctionContext&) {
  const double x = numberArg(args, 0);
  const double y = numberArg(args, 1);
  // Exactly the "^" operator, whose 0^0 and 0^-1 answers it shares.
  const Value result = applyBinaryOperator(OperatorCode::Power, x, y);
  return result.isNumber() ? finishedNumber(result.number()) : result;
}

Value handleSqrt(std::span<const Value> args, FunctionContext&) {
  const double x = numberArg(args, 0);
  if (x < 0) return ErrorCode::Num;
  return finishedNumber(std::sqrt(x));
}

Value handleMod(std::span<const Value> args, FunctionContext&) {
  const double x = numberArg(args, 0);
  const double d = numberArg(args, 1);
  if (d == 0) return ErrorCode::DivZero;
  return finishedNumber(roundTo15Digits(x - std::floor(x / d) * d));
}

Value handleQuotient(std::span<const Value> args, FunctionContext&) {
  const double x = numberArg(args, 0);
  const double d = numberArg(args, 1);
  if (d == 0) return ErrorCode::DivZero;
  return finishedNumber(std::trunc(x / d));
}

}  // namespace brivane::formula
