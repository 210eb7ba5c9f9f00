// Handlers of the descriptive statistics: averages, counts, extremes, median, mode and the dispersion
// functions. Direct texts and booleans count as numbers; inside ranges only numbers do.
#pragma once

#include <span>

#include "formula/range_summary.h"
#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

Value handleAverage(std::span<const Value> args, FunctionContext& context);
Value handleCount(std::span<const Value> args, FunctionContext& context);
Value handleCountA(std::span<const Value> args, FunctionContext& context);
Value handleCountBlank(std::span<const Value> args, FunctionContext& context);
Value handleMax(std::span<const Value> args, FunctionContext& context);
Value handleMin(std::span<const Value> args, FunctionContext& context);
Value handleMedian(std::span<const Value> args, FunctionContext& context);
Value handleMode(std::span<const Value> args, FunctionContext& context);
Value handleStDev(std::span<const Value> args, FunctionContext& context);
Value handleStDevP(std::span<const Value> args, FunctionContext& context);
Value handleVar(std::span<const Value> args, FunctionContext& context);
Value handleVarP(std::span<const Value> args, FunctionContext& context);

// AVERAGE, COUNT, MAX and MIN of one range, from its summary.
Value finishAverage(const RangeSummary& summary);
Value finishCount(const RangeSummary& summary);
Value finishMax(const RangeSummary& summary);
Value finishMin(const RangeSummary& summary);

}  // namespace brivane::formula
