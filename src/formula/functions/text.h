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

Value concatenateFunction(std::span<const Value> args, FunctionContext& context);
Value concatFunction(std::span<const Value> args, FunctionContext& context);
Value leftFunction(std::span<const Value> args, FunctionContext& context);
Value rightFunction(std::span<const Value> args, FunctionContext& context);
Value midFunction(std::span<const Value> args, FunctionContext& context);
Value lenFunction(std::span<const Value> args, FunctionContext& context);
Value findFunction(std::span<const Value> args, FunctionContext& context);
Value searchFunction(std::span<const Value> args, FunctionContext& context);
Value substituteFunction(std::span<const Value> args, FunctionContext& context);
Value replaceFunction(std::span<const Value> args, FunctionContext& context);
Value exactFunction(std::span<const Value> args, FunctionContext& context);
Value tFunction(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
