// Handlers of the text functions that join, cut, measure, search and compare text, and the UTF-16
// helpers the text conversion functions share with them. Positions and lengths count UTF-16 units.
#pragma once

#include <span>
#include <string_view>

#include "formula/functions/args.h"
#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

// A UTF-8 text longer than this many bytes needs more than kMaxTextUnits UTF-16 units (a unit takes at
// most 3 bytes), so a growing result can be abandoned there.
inline constexpr std::size_t kTextBytesSurelyOverLimit = 3 * kMaxTextUnits;

// A text Value from UTF-16 units; a lone surrogate half becomes U+FFFD.
Value textValueFromWide(std::u16string_view units);
// The text as a Value, or #VALUE! when it is longer than kMaxTextUnits UTF-16 units.
Value cappedTextValue(std::string_view text);

Value handleConcatenate(std::span<const Value> args, FunctionContext& context);
Value handleConcat(std::span<const Value> args, FunctionContext& context);
Value handleLeft(std::span<const Value> args, FunctionContext& context);
Value handleRight(std::span<const Value> args, FunctionContext& context);
Value handleMid(std::span<const Value> args, FunctionContext& context);
Value handleLen(std::span<const Value> args, FunctionContext& context);
Value handleFind(std::span<const Value> args, FunctionContext& context);
Value handleSearch(std::span<const Value> args, FunctionContext& context);
Value handleSubstitute(std::span<const Value> args, FunctionContext& context);
Value handleReplace(std::span<const Value> args, FunctionContext& context);
Value handleExact(std::span<const Value> args, FunctionContext& context);
Value handleT(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
