// The argument toolkit every built-in handler shares: reading an argument that may be absent, coercing
// it to a boolean, number or text (the short forms throw ErrorSignal, the result forms report it),
// Spanish-style number text in both directions, number lists, the first error, the ordering of the
// lookup functions and the position of a sheet by name.
//
// These coercions differ from the operators' (evaluator.h): the empty text and the boolean words are
// not numbers here, the plain form "1.5" is, and exponents are written with at least two digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formula/number_parse.h"
#include "formula/or_error.h"
#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

// Reports a spreadsheet error from anywhere inside a handler.
[[noreturn]] inline void fail(ErrorCode code) { throw ErrorSignal{code}; }

// ---- argument access ----

// The shared missing-argument Value (kind 1).
const Value& missingArgument();
// The argument at i, or the missing-argument Value past the end.
const Value& argAt(std::span<const Value> args, std::size_t i);
// A copy of the argument at i unless it is absent or missing; else the fallback.
Value argOr(std::span<const Value> args, std::size_t i, Value fallback);

// ---- coercions ----

// A 1x1 Range gives its cell; any other Range #VALUE!; everything else unchanged.
ScalarResult toScalar(const Value& value);
BoolResult toBoolResult(const Value& value);
NumberResult toNumberResult(const Value& value);
TextResult toTextResult(const Value& value);
// The same, throwing ErrorSignal with the code instead.
bool toBool(const Value& value);
double toNumber(const Value& value);
std::string toText(const Value& value);
// toNumber truncated toward zero: how positions, counts and type codes are read.
double truncatedNumber(const Value& value);
// The value of a toScalar result, or ErrorSignal with its code.
Value unwrapScalar(ScalarResult result);

// ---- numbers and text ----

// "1234,5", "1,5E-07", "1E+21": a whole number up to 2^53 with every digit, any other rounded to 15
// significant digits; decimal comma, two-digit exponents.
std::string numberToDisplayText(double x);
// 15 significant digits; zero, infinities and NaN unchanged.
double roundTo15Digits(double x);

// UTF-16, upper-cased unit by unit, no trimming.
std::u16string upperUtf16(std::string_view text);
// Trimmed of Unicode spaces, upper-cased by code point, as UTF-16: how boolean words are recognised.
std::u16string keywordUtf16(std::string_view text);

// ---- lists ----

// Numbers of the arguments in order: direct texts and booleans count, those inside ranges are skipped.
NumberList collectNumbers(std::span<const Value> args);
// The same walk without building the list: take(x) for each number in order; the first error (an
// error value or cell, or #VALUE! for a direct text that is no number) stops it and is answered.
template <class Take>
std::optional<ErrorCode> forEachCollectedNumber(std::span<const Value> args, Take&& take);
// The first error of the arguments, ranges walked row by row.
std::optional<ErrorCode> firstError(std::span<const Value> args);
// Copies of a range's cells in row-major order, or the one value. A range too large to lay out throws
// ErrorSignal #VALUE! (Range::cells).
std::vector<Value> cellsOf(const Value& value);
// The cells of cellsOf without copying them: a range's own cells, or the one value itself (valid while
// the value lives).
inline std::span<const Value> cellsView(const Value& value) {
  if (value.isRange()) return value.range().cells();
  return {&value, 1};
}
// The same cells without the blanks a large range does not hold (Range::held), in row-major order: for
// walks that pass blanks over and need no positions.
inline std::span<const Value> heldView(const Value& value) {
  if (value.isRange()) return value.range().held();
  return {&value, 1};
}

// ---- comparison and sheets ----

// Negative, zero or positive: numbers < texts < booleans < everything else; texts upper-cased.
double compareForLookup(const Value& a, const Value& b);
// The 1-based position of the sheet whose upper-cased name equals the upper-cased name; not trimmed.
std::optional<std::uint64_t> sheetNumberByName(const FunctionContext& context, std::string_view name);

// ---- templates ----

template <class Take>
std::optional<ErrorCode> forEachCollectedNumber(std::span<const Value> args, Take&& take) {
  for (const Value& arg : args) {
    switch (arg.kind()) {
      case ValueKind::Number: take(arg.number()); break;
      case ValueKind::Boolean: take(arg.boolean() ? 1.0 : 0.0); break;
      case ValueKind::Error: return arg.errorCode();
      case ValueKind::Text: {
        const std::optional<double> number = parseNumberText(arg.text());
        if (!number) return ErrorCode::Value;
        take(*number);
        break;
      }
      case ValueKind::Range:
        for (const Value& cell : arg.range().held()) {
          if (cell.isNumber()) {
            take(cell.number());
          } else if (cell.isError()) {
            return cell.errorCode();
          }
        }
        break;
      default: break;  // blank, missing
    }
  }
  return std::nullopt;
}

}  // namespace brivane::formula
