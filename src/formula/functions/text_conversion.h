// Handlers of the text conversion functions: formatting and reading numbers and dates as text, case
// and space rewriting, repetition, character codes and TEXTJOIN.
#pragma once

#include <span>

#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

Value handleText(std::span<const Value> args, FunctionContext& context);
Value handleValue(std::span<const Value> args, FunctionContext& context);
Value handleUpper(std::span<const Value> args, FunctionContext& context);
Value handleLower(std::span<const Value> args, FunctionContext& context);
Value handleProper(std::span<const Value> args, FunctionContext& context);
Value handleTrim(std::span<const Value> args, FunctionContext& context);
Value handleRept(std::span<const Value> args, FunctionContext& context);
Value handleClean(std::span<const Value> args, FunctionContext& context);
Value handleChar(std::span<const Value> args, FunctionContext& context);
Value handleCode(std::span<const Value> args, FunctionContext& context);
Value handleUnichar(std::span<const Value> args, FunctionContext& context);
Value handleTextJoin(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
