// Handlers of the math and trigonometry functions: aggregation, rounding and arithmetic (math.cpp),
// number theory, random numbers, logarithms and trigonometry (scientific.cpp).
#pragma once

#include <cmath>
#include <span>

#include "formula/functions/args.h"
#include "formula/range_summary.h"
#include "formula/value.h"

namespace brivane::formula {

// Declares the handlers behind the math functions, with two inline helpers for their arguments and
// results. Arguments come in as a span read by position and one Value goes out; numberArg covers
// the way in and finishedNumber the way out, so a calculation between them can work on plain
// doubles and leave overflow to the final step. finishSum stands apart, as it starts from a
// RangeSummary instead of arguments and takes no context. The context is only named by reference
// here, so a forward declaration is enough.
class FunctionContext;

// A numeric result as the library hands it back: #NUM! when not finite, a zero always positive.
inline Value finishedNumber(double x) {
  // Tested first, since NaN is unequal to zero and would leave through the last return as a
  // number. An overflow such as 1e308 * 10 arrives as infinity and becomes #NUM!, while -0.0
  // compares equal to 0 and is replaced by 0.0, which drops its sign.
  if (!std::isfinite(x)) return ErrorCode::Num;
  return x == 0 ? 0.0 : x;
}

// The argument at i as a number (absent: 0), or ErrorSignal.
inline double numberArg(std::span<const Value> args, std::size_t i) { return toNumber(argAt(args, i)); }

// The handlers share one signature, the form in which the function tables store them, so it cannot
// change for one handler alone.
Value handleSum(std::span<const Value> args, FunctionContext& context);
// SUM of one range, from its summary.
Value finishSum(const RangeSummary& summary);
Value handleProduct(std::span<const Value> args, FunctionContext& context);
Value handleSumSq(std::span<const Value> args, FunctionContext& context);
Value handleSumProduct(std::span<const Value> args, FunctionContext& context);
Value handleRound(std::span<const Value> args, FunctionContext& context);
Value handleRoundUp(std::span<const Value> args, FunctionContext& context);
Value handleRoundDown(std::span<const Value> args, FunctionContext& context);
Value handleMRound(std::span<const Value> args, FunctionContext& context);
Value handleInt(std::span<const Value> args, FunctionContext& context);
Value handleTrunc(std::span<const Value> args, FunctionContext& context);
Value handleAbs(std::span<const Value> args, FunctionContext& context);
Value handleSign(std::span<const Value> args, FunctionContext& context);
Value handlePower(std::span<const Value> args, FunctionContext& context);
Value handleSqrt(std::span<const Value> args, FunctionContext& context);
Value handleMod(std::span<const Value> args, FunctionContext& context);
Value handleQuotient(std::span<const Value> args, FunctionContext& context);

Value handleGcd(std::span<const Value> args, FunctionContext& context);
Value handleLcm(std::span<const Value> args, FunctionContext& context);
Value handleRand(std::span<const Value> args, FunctionContext& context);
Value handleRandBetween(std::span<const Value> args, FunctionContext& context);
Value handlePi(std::span<const Value> args, FunctionContext& context);
Value handleExp(std::span<const Value> args, FunctionContext& context);
Value handleLn(std::span<const Value> args, FunctionContext& context);
Value handleLog(std::span<const Value> args, FunctionContext& context);
Value handleLog10(std::span<const Value> args, FunctionContext& context);
Value handleSin(std::span<const Value> args, FunctionContext& context);
Value handleCos(std::span<const Value> args, FunctionContext& context);
Value handleTan(std::span<const Value> args, FunctionContext& context);
Value handleAsin(std::span<const Value> args, FunctionContext& context);
Value handleAcos(std::span<const Value> args, FunctionContext& context);
Value handleAtan(std::span<const Value> args, FunctionContext& context);
Value handleAtan2(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
