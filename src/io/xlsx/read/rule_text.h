// Strict text parsers shared by the readers of a worksheet's conditional formats, data validations
// and autofilter. They never throw and never guess: text that is not exactly what they expect gives
// no value. Whitespace here is space, TAB, LF and CR only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace brivane::io {

// Optional "+", optional "-", digits to the end; within the signed 64-bit range.
std::optional<std::int64_t> parseInteger(std::string_view text);

// Optional "-", digits with at most one `separator` ("," or ".") and a digit on one side of it, an
// optional exponent with digits; no "+" in front, nothing after; finite and in range.
std::optional<double> parseDecimal(std::string_view text, char separator);

// parseDecimal with "," of a Json string; no value for every other kind, numbers included.
std::optional<double> numberFromJsonText(const core::Json& value);

// True only for a member that is the boolean true.
bool boolMember(const core::Json& object, std::string_view key);
// The member's text when it is a string, else the empty text.
std::string stringMember(const core::Json& object, std::string_view key);

// True when the text equals one of the names.
bool isOneOf(std::string_view text, std::initializer_list<std::string_view> names);

// The whitespace-separated tokens of an sqref list, ASCII upper-cased, not validated.
std::vector<std::string> splitSqref(std::string_view text);
// The same tokens as a Json array of strings.
core::Json rangesJson(std::string_view text);
// How many tokens splitSqref finds, without making them.
std::size_t countSqrefTokens(std::string_view text);

// The content of a formula string literal ("a""b" gives a"b), or no value when the trimmed text is
// not one literal.
std::optional<std::string> unquoteStringLiteral(std::string_view text);

// The value a rule stores for a formula already in the Spanish form: a number, a text from a string
// literal, a boolean, or else the formula itself with one leading "=".
core::Json valueFromFormulaText(std::string_view text);

}  // namespace brivane::io
