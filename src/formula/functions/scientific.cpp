// Number theory, random numbers, exponentials, logarithms and trigonometry. GCD and LCM work on doubles
// and refuse values above 2^53, where consecutive integers stop being representable.
#include <numbers>

#include "formula/context.h"
#include "formula/functions/args.h"
#include "formula/functions/math.h"

namespace brivane::formula {

namespace {

constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

// The numbers GCD and LCM work on; none at all (only blank cells, say) is #VALUE!.
std::vector<double> numbersOrThrow(std::span<const Value> args) {
  NumberList list = collectNumbers(args);
  if (list.isError()) throw ErrorSignal{list.error()};
  if (list.value().empty()) throw ErrorSignal{ErrorCode::Value};
  return std::move(list).value();
}

// Euclid on whole doubles: every remainder is exact, so this ends like its integer counterpart.
double greatestCommonDivisor(double a, double b) {
  while (b != 0) {
    const double r = std::fmod(a, b);
    a = b;
    b = r;
  }
  return a;
}

// A function of one number; a result that is not finite is #NUM!.
template <class F>
Value unary(std::span<const Value> args, F f) {
  return finishedNumber(f(numberArg(args, 0)));
}

}  // namespace

Value handleGcd(std::span<const Value> args, FunctionContext&) {
  double g = 0;
  for (const double number : numbersOrThrow(args)) {
    if (number < 0) return ErrorCode::Num;
    const double a = std::trunc(number);
    if (a > kLargestExactInteger) return ErrorCode::Num;
    if (a != 0) g = greatestCommonDivisor(g, a);
  }
  return finishedNumber(g);
}

Value handleLcm(std::span<const Value> args, FunctionContext&) {
  const std::vector<double> numbers = numbersOrThrow(args);
  for (const double number : numbers) {
    if (number < 0) return ErrorCode::Num;
  }
  double l = 1;
  for (const double number : numbers) {
    const double b = std::trunc(number);
    if (b == 0) return 0.0;
    l = l / greatestCommonDivisor(l, b) * b;
    if (l > kLargestExactInteger) return ErrorCode::Num;
  }
  return finishedNumber(l);
}

Value handleRand(std::span<const Value>, FunctionContext& context) { return context.random(); }

Value handleRandBetween(std::span<const Value> args, FunctionContext& context) {
  // Kept in doubles throughout: bounds of any size are safe, an overflowing span is #NUM!.
  const double low = std::ceil(numberArg(args, 0));
  const double high = std::floor(numberArg(args, 1));
  if (low > high) return ErrorCode::Num;
  return finishedNumber(std::floor(context.random() * (high - low + 1)) + low);
}

Value handlePi(std::span<const Value>, FunctionContext&) { return std::numbers::pi; }

Value handleExp(std::span<const Value> args, FunctionContext&) {
  return unary(args, [](double x) { return std::exp(x); });
}

Value handleLn(std::span<const Value> args, FunctionContext&) {
  const double x = numberArg(args, 0);
  if (x <= 0) return ErrorCode::Num;
  return finishedNumber(std::log(x));
}

Value handleLog10(std::span<const Value> args, FunctionContext&) {
  const double x = numberArg(args, 0);
  if (x <= 0) return ErrorCode::Num;
  return finishedNumber(roundTo15Digits(std::log10(x)));
}

Value handleLog(std::span<const Value> args, FunctionContext&) {
  const double x = numberArg(args, 0);
  const double base = toNumber(argOr(args, 1, 10.0));
  if (x <= 0 || base <= 0) return ErrorCode::Num;
  if (base == 1) return ErrorCode::DivZero;
  return finishedNumber(roundTo15Digits(std::log(x) / std::log(base)));
}

Value handleSin(std::span<const Value> args, FunctionContext&) {
  return unary(args, [](double x) { return std::sin(x); });
}

Value handleCos(std::span<const Value> args, FunctionContext&) {
  return unary(args, [](double x) { return std::cos(x); });
}

Value handleTan(std::span<const Value> args, FunctionContext&) {
  return unary(args, [](double x) { return std::tan(x); });
}

Value handleAsin(std::span<const Value> args, FunctionContext&) {
  const double x = numberArg(args, 0);
  if (x < -1 || x > 1) return ErrorCode::Num;
  return finishedNumber(std::asin(x));
}

Value handleAcos(std::span<const Value> args, FunctionContext&) {
  const double x = numberArg(args, 0);
  if (x < -1 || x > 1) return ErrorCode::Num;
  return finishedNumber(std::acos(x));
}

Value handleAtan(std::span<const Value> args, FunctionContext&) {
  return unary(args, [](double x) { return std::atan(x); });
}

Value handleAtan2(std::span<const Value> args, FunctionContext&) {
  // The spreadsheet order: x first, then y.
  const double x = numberArg(args, 0);
  const double y = numberArg(args, 1);
  if (x == 0 && y == 0) return ErrorCode::DivZero;
  return finishedNumber(std::atan2(y, x));
}

}  // namespace brivane::formula
