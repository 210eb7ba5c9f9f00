// Handlers of the order statistics and the simple regression: LARGE, SMALL, RANK, CORREL, SLOPE,
// INTERCEPT, QUARTILE, PERCENTILE and FREQUENCY. They read numbers only: a text or boolean is passed over
// even when written directly.
#pragma once

#include <span>

#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

Value handleLarge(std::span<const Value> args, FunctionContext& context);
Value handleSmall(std::span<const Value> args, FunctionContext& context);
Value handleRank(std::span<const Value> args, FunctionContext& context);
Value handleCorrel(std::span<const Value> args, FunctionContext& context);
Value handleSlope(std::span<const Value> args, FunctionContext& context);
Value handleIntercept(std::span<const Value> args, FunctionContext& context);
Value handleQuartile(std::span<const Value> args, FunctionContext& context);
Value handlePercentile(std::span<const Value> args, FunctionContext& context);
Value handleFrequency(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
