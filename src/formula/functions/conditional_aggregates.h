// Handlers of the conditional aggregates (conditional_aggregates.cpp) and SUBTOTAL (subtotal.cpp).
#pragma once

#include <span>

#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

// Bad arguments surface either as a returned error value or as a thrown ErrorSignal, so a caller
// has to deal with both.
Value handleSumIf(std::span<const Value> args, FunctionContext& context);
// The value range comes first here, before the criteria pairs; in handleSumIf it is the optional
// third argument.
Value handleSumIfs(std::span<const Value> args, FunctionContext& context);
Value handleCountIf(std::span<const Value> args, FunctionContext& context);
Value handleCountIfs(std::span<const Value> args, FunctionContext& context);
Value handleSubtotal(std::span<const Value> args, FunctionContext& context);
Value handleAverageIf(std::span<const Value> args, FunctionContext& context);
Value handleAverageIfs(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
