// The argument toolkit: argument access, the function coercions, number display text, number lists,
// lookup ordering and sheet positions.
#include "formula/functions/args.h"

#include <cmath>

#include "core/number_text.h"
#include "core/unicode.h"
#include "core/utf.h"
#include "formula/context.h"
#include "formula/evaluator.h"
#include "formula/number_scan.h"
#include "model/a1.h"

namespace brivane::formula {

namespace {

// Blanks, missing arguments, errors and ranges share the last rank.
int rankForLookup(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Number: return 0;
    case ValueKind::Text: return 1;
    case ValueKind::Boolean: return 2;
    default: return 3;
  }
}

// Returns by value: the result passed in is often a temporary, and a reference into it would
// dangle once the caller's expression ends.
template <class R>
typename std::remove_cvref_t<decltype(std::declval<R>().value())> valueOrThrow(R&& result) {
  if (result.isError()) throw ErrorSignal{result.error()};
  return std::forward<R>(result).value();
}

}  // namespace

// ---- argument access ----

const Value& missingArgument() {
  // Static, so that argAt can hand out a reference that outlives the call.
  static const Value missing = Value::missing();
  return missing;
}

const Value& argAt(std::span<const Value> args, std::size_t i) {
  return i < args.size() ? args[i] : missingArgument();
}

// Only an absent or missing argument takes the fallback; a blank or an error that was passed in is
// returned as it is.
Value argOr(std::span<const Value> args, std::size_t i, Value fallback) {
  if (i < args.size() && !args[i].isMissing()) return args[i];
  return fallback;
}

// ---- coercions ----

ScalarResult toScalar(const Value& value) {
  if (!value.isRange()) return value;
  const Range& range = value.range();
  // The shape is tested before cells() is called, so a range too large to lay out gives #VALUE!
  // here instead of throwing.
  if (range.rows() == 1 && range.cols() == 1) return range.cells()[0];
  return ErrorCode::Value;
}

BoolResult toBoolResult(const Value& value) {
  ScalarResult scalar = toScalar(value);
  if (scalar.isError()) return scalar.error();
  const Value& v = scalar.value();
  switch (v.kind()) {
    case ValueKind::Number: return v.number() != 0;
    case ValueKind::Boolean: return v.boolean();
    case ValueKind::Error: return v.errorCode();
    case ValueKind::Text: {
      const std::u16string word = keywordUtf16(v.text());
      // Only these four words are accepted, in any case and with spaces around them; a text such
      // as "1" gives #VALUE!.
      if (word == u"TRUE" || word == u"VERDADERO") return true;
      if (word == u"FALSE" || word == u"FALSO") return false;
      return ErrorCode::Value;
    }
    default: return false;  // blank, missing
  }
}

NumberResult toNumberResult(const Value& value) {
  ScalarResult scalar = toScalar(value);
  if (scalar.isError()) return scalar.error();
  const Value& v = scalar.value();
  switch (v.kind()) {
    case ValueKind::Number:
      // Infinities and NaN stop here as #NUM!, so a successful result is always finite.
      if (!std::isfinite(v.number())) return ErrorCode::Num;
      return v.number();
    case ValueKind::Boolean: return v.boolean() ? 1.0 : 0.0;
    case ValueKind::Error: return v.errorCode();
    case ValueKind::Text: {
      if (const auto number = parseNumberText(v.text())) return *number;
      return ErrorCode::Value;
    }
    default: return 0.0;  // blank, missing
  }
}

TextResult toTextResult(const Value& value) {
  ScalarResult scalar = toScalar(value);
  if (scalar.isError()) return scalar.error();
  const Value& v = scalar.value();
  switch (v.kind()) {
    case ValueKind::Number: return numberToDisplayText(v.number());
    case ValueKind::Text: return std::string(v.text());
    case ValueKind::Boolean: return std::string(v.boolean() ? "VERDADERO" : "FALSO");
    case ValueKind::Error: return v.errorCode();
    default: return std::string();  // blank, missing
  }
}

bool toBool(const Value& value) { return valueOrThrow(toBoolResult(value)); }
double toNumber(const Value& value) { return valueOrThrow(toNumberResult(value)); }
std::string toText(const Value& value) { return valueOrThrow(toTextResult(value)); }
// Toward zero, so -2.7 gives -2, not -3.
double truncatedNumber(const Value& value) { return std::trunc(toNumber(value)); }
Value unwrapScalar(ScalarResult result) { return valueOrThrow(std::move(result)); }

// ---- numbers and text ----

std::string numberToDisplayText(double x) {
  // The text of "&", with exponents of at least two digits.
  std::string text = operandNumberText(x);
  const auto e = text.find('E');
  if (e == std::string::npos) return text;
  // For "1,5E-7" the E is at 3 and the size is 6, which leaves one digit; a zero inserted at 5
  // gives "1,5E-07". "1E+21" already has two digits and is unchanged.
  const std::size_t digits = text.size() - (e + 2);  // after the sign "&" always writes
  if (digits < 2) text.insert(e + 2, 2 - digits, '0');
  return text;
}

double roundTo15Digits(double x) {
  // Returning x itself also keeps the sign of a negative zero.
  if (!std::isfinite(x) || x == 0) return x;
  // A whole number of at most 15 digits is its own 15-digit text: the common totals skip the text.
  if (std::fabs(x) < 1e15 && std::trunc(x) == x) return x;
  // 0.1 + 0.2, stored as 0.30000000000000004, becomes 0.3.
  return core::roundToFifteenDigits(x);
}

std::u16string upperUtf16(std::string_view text) { return core::toUpperWide(core::utf8ToUtf16(text)); }

// Trimming happens before the conversion, so callers can compare the result directly with an
// upper-case literal.
std::u16string keywordUtf16(std::string_view text) {
  return core::utf32ToUtf16(core::toUpperU32(core::utf8ToUtf32(core::trimSpaces(text))));
}

// ---- lists ----

NumberList collectNumbers(std::span<const Value> args) {
  std::vector<double> numbers;
  // An error discards the numbers gathered before it: callers get the whole list or the error,
  // never a part.
  if (const auto error = forEachCollectedNumber(args, [&](double x) { numbers.push_back(x); })) return *error;
  return numbers;
}

// Looks for error values only: a text that is no number passes here, though collectNumbers answers
// #VALUE! for it.
std::optional<ErrorCode> firstError(std::span<const Value> args) {
  for (const Value& arg : args) {
    if (arg.isError()) return arg.errorCode();
    if (arg.isRange()) {
      // held() leaves out only blanks, so no error is missed and a large range need not be laid
      // out.
      for (const Value& cell : arg.range().held()) {
        if (cell.isError()) return cell.errorCode();
      }
    }
  }
  return std::nullopt;
}

std::vector<Value> cellsOf(const Value& value) {
  if (value.isRange()) return value.range().cells();
  return {value};
}

// ---- comparison and sheets ----

double compareForLookup(const Value& a, const Value& b) {
  const int ra = rankForLookup(a);
  const int rb = rankForLookup(b);
  // Different kinds are settled by rank alone: a number against a text gives 0 - 1 = -1, whatever
  // their contents.
  if (ra != rb) return ra - rb;
  switch (ra) {
    // Compared at fifteen digits, so that 0.1 + 0.2 matches 0.3 in a lookup.
    case 0: return core::compareAtFifteenDigits(a.number(), b.number());
    case 1: {
      // Both texts are converted on every call, a cost to remember when comparing inside a long
      // loop. The order is that of UTF-16 units, not of a dictionary.
      const int c = upperUtf16(a.text()).compare(upperUtf16(b.text()));
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case 2: return (a.boolean() ? 1 : 0) - (b.boolean() ? 1 : 0);
    // Values of the last rank all tie, even two errors with different codes.
    default: return 0;
  }
}

// The wanted name is upper-cased once, before the loop. If two sheets matched, the earlier one
// would be answered.
std::optional<std::uint64_t> sheetNumberByName(const FunctionContext& context, std::string_view name) {
  const std::u32string wanted = core::toUpperU32(core::utf8ToUtf32(name));
  std::uint64_t position = 0;
  for (const std::string& sheet : context.sheetNames()) {
    // Counted before the comparison, which makes the first sheet 1.
    ++position;
    if (core::toUpperU32(core::utf8ToUtf32(sheet)) == wanted) return position;
  }
  return std::nullopt;
}

}  // namespace brivane::formula
