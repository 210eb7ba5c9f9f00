// The lookup functions (VLOOKUP, HLOOKUP, INDEX, MATCH, XLOOKUP, LOOKUP, CHOOSE) and the search pieces
// they share. Searches never assume sorted data: approximate ones read the whole vector and keep the
// last of the best keys, exact ones walk from the first cell; an error cell met on the way is the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

// Argument i reduced to one value; an error, or a range of more than one cell (#VALUE!), is thrown.
Value lookupValueArgument(std::span<const Value> args, std::size_t i);
// The exact-match predicate: wildcards and "~" escapes for text, blank matches blank and "".
bool lookupEquals(const Value& value, const Value& cell);
// The 0-based position of the first cell that lookupEquals matches, or -1; an earlier error cell is thrown.
std::int64_t findExact(const Value& value, std::span<const Value> cells);
// An error cell is thrown, a missing argument becomes blank, anything else is the result as it is.
Value cellResult(const Value& value);

// The rows x cols part of a Range whose top-left is (r0, c0), 0-based and inside it, on the source's
// sheet at its own position: dense when small, else holding only what the source holds there.
Value subRange(const Range& source, std::uint64_t r0, std::uint64_t c0, std::uint64_t rows, std::uint64_t cols);
// Row r (1 x cols) or column c (rows x 1) of a Range as a sub-range that still denotes its cells; 0-based.
Value rowSubRange(const Range& range, std::uint64_t r);
Value columnSubRange(const Range& range, std::uint64_t c);

// VLOOKUP (vertical) and HLOOKUP.
Value tableLookup(std::span<const Value> args, bool vertical);

Value handleVlookup(std::span<const Value> args, FunctionContext& context);
Value handleHlookup(std::span<const Value> args, FunctionContext& context);
Value handleIndex(std::span<const Value> args, FunctionContext& context);
Value handleMatch(std::span<const Value> args, FunctionContext& context);
Value handleXlookup(std::span<const Value> args, FunctionContext& context);
Value handleLookup(std::span<const Value> args, FunctionContext& context);
Value handleChoose(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
