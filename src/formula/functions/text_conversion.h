// Handlers of the text conversion functions: formatting and reading numbers and dates as text, case
// and space rewriting, repetition, character codes and TEXTJOIN.
#pragma once

#include <span>

#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

Value textFunction(std::span<const Value> args, FunctionContext& context);
Value valueFunction(std::span<const Value> args, FunctionContext& context);
Value upperFunction(std::span<const Value> args, FunctionContext& context);
Value lowerFunction(std::span<const Value> args, FunctionContext& context);
Value properFunction(std::span<const Value> args, FunctionContext& context);
Value trimFunction(std::span<const Value> args, FunctionContext& context);
Value reptFunction(std::span<const Value> args, FunctionContext& context);
Value cleanFunction(std::span<const Value> args, FunctionContext& context);
Value charFunction(std::span<const Value> args, FunctionContext& context);
Value codeFunction(std::span<const Value> args, FunctionContext& context);
Value unicharFunction(std::span<const Value> args, FunctionContext& context);
Value textJoinFunction(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
