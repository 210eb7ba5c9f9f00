// Handlers of the logical functions.
#pragma once

#include <span>

#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

// When the chosen branch has no argument at all, the condition itself is the result.
Value handleIf(std::span<const Value> args, FunctionContext& context);
Value handleAnd(std::span<const Value> args, FunctionContext& context);
Value handleOr(std::span<const Value> args, FunctionContext& context);
Value handleXor(std::span<const Value> args, FunctionContext& context);
Value handleNot(std::span<const Value> args, FunctionContext& context);
// With no replacement given, an error becomes empty text. A range that cannot be reduced to one
// value counts as an error too.
Value handleIfError(std::span<const Value> args, FunctionContext& context);
Value handleIfNa(std::span<const Value> args, FunctionContext& context);
// Takes condition and result pairs: an odd count gives #VALUE!, and no true condition gives #N/A.
Value handleIfs(std::span<const Value> args, FunctionContext& context);
Value handleSwitch(std::span<const Value> args, FunctionContext& context);
Value handleTrue(std::span<const Value> args, FunctionContext& context);
Value handleFalse(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
