// The text conversion functions: TEXT, VALUE, UPPER, LOWER, PROPER, TRIM, REPT, CLEAN, CHAR, CODE,
// UNICHAR and TEXTJOIN. Formatting goes through the es-ES number formats; dates are read as VALUE reads them.
#include "formula/functions/text_conversion.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/unicode.h"
#include "core/utf.h"
#include "formula/functions/args.h"
#include "formula/functions/date_text.h"
#include "formula/functions/text.h"
#include "model/numfmt/format_value.h"

namespace brivane::formula {

namespace {

// Windows-1252 code points of the bytes 0x80-0x9F; 0 where the code page assigns nothing.
constexpr std::array<char32_t, 32> kCodePage1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// CHAR and UNICHAR test their number before calling this, so a surrogate or a value past 0x10FFFF
// does not get here.
std::string utf8OfCodePoint(std::uint32_t codePoint) {
  std::string out;
  core::appendUtf8(out, codePoint);
  return out;
}

// UPPER and LOWER share this path: the first argument becomes UTF-16, the whole text goes through
// the map at once, and the result returns to UTF-8.
Value mapUnits(std::span<const Value> args, std::u16string (*map)(std::u16string_view)) {
  return textValueFromWide(map(core::utf8ToUtf16(toText(argAt(args, 0)))));
}

// TEXTJOIN's accumulator. Once the text is surely over the limit it stops growing, but the values are
// still read, as a later error is still the result.
struct TextJoinState {
  ErrorCode error = ErrorCode::Value;
  bool hasError = false;
  bool ignoreEmpty = false;
  bool first = true;
  std::string output;
  std::string delimiter;
  bool overflow = false;

  // False means an error was met, and handleTextJoin then returns that error at once. Overflow is
  // no reason to return false, so the walk goes on.
  bool append(const Value& value) {
    if (value.isError()) {
      error = value.errorCode();
      hasError = true;
      return false;
    }
    // This test must stay below the error test: a text already too long still yields to an error
    // in a later value.
    if (overflow) return true;
    const std::string piece = value.isBlank() ? std::string() : toTextResult(value).value();
    // A skipped piece leaves first untouched and adds no delimiter: "a", "", "b" joined by ","
    // give "a,b" here, but "a,,b" when empty pieces are kept.
    if (ignoreEmpty && piece.empty()) return true;
    // The flag is asked rather than output.empty(), since a kept empty first piece must still be
    // followed by a delimiter: "", "b" give ",b".
    if (!first) output += delimiter;
    output += piece;
    first = false;
    overflow = output.size() > kTextBytesSurelyOverLimit;
    return true;
  }
};

}  // namespace

Value handleText(std::span<const Value> args, FunctionContext&) {
  const Value v = unwrapScalar(toScalar(argAt(args, 0)));
  if (v.isError()) return v;
  const std::string code = toText(argAt(args, 1));
  const auto& locale = model::numfmt::defaultLocale();
  switch (v.kind()) {
    case ValueKind::Boolean: return Value(v.boolean() ? "VERDADERO" : "FALSO");
    case ValueKind::Text: {
      // Text that reads as a number is formatted as one, so "12" and 12 give the same result; only
      // other text goes through the text section of the format code.
      if (const auto number = parseNumberText(v.text())) {
        return Value(model::numfmt::formatNumber(*number, code, locale).text);
      }
      return Value(model::numfmt::formatText(v.text(), code, locale).text);
    }
    case ValueKind::Number: return Value(model::numfmt::formatNumber(v.number(), code, locale).text);
    default: return Value(model::numfmt::formatNumber(0.0, code, locale).text);  // blank, missing
  }
}

Value handleValue(std::span<const Value> args, FunctionContext& context) {
  const Value v = unwrapScalar(toScalar(argAt(args, 0)));
  if (v.isNumber() || v.isError()) return v;
  if (!v.isText()) return ErrorCode::Value;
  // The number reading comes first, so a text that both readings accept is taken as a number and
  // not as a date.
  if (const auto number = parseNumberText(v.text())) return *number;
  if (const auto serial = dateTextToSerial(v.text(), context)) return *serial;
  return ErrorCode::Value;
}

Value handleUpper(std::span<const Value> args, FunctionContext&) { return mapUnits(args, core::toUpperWide); }

Value handleLower(std::span<const Value> args, FunctionContext&) { return mapUnits(args, core::toLowerWide); }

Value handleProper(std::span<const Value> args, FunctionContext&) {
  // Lowering everything first means the loop only has to raise word starts. Any character that is
  // no letter ends a word, digits and apostrophes included: "o'NEIL 2nd" becomes "O'Neil 2Nd".
  std::u32string text = core::toLowerU32(core::utf8ToUtf32(toText(argAt(args, 0))));
  bool afterLetter = false;
  for (char32_t& c : text) {
    const bool letter = core::isLetter(c);
    if (letter && !afterLetter) c = core::toUpperCodePoint(c);
    afterLetter = letter;
  }
  return Value(core::utf32ToUtf8(text));
}

Value handleTrim(std::span<const Value> args, FunctionContext&) {
  const std::string text = toText(argAt(args, 0));
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // A space is kept only after a character other than a space, so out never holds two in a row
    // and one pop_back below is enough: "  a  b " becomes "a b". Tabs and no-break spaces stay.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return Value(out);
}

Value handleRept(std::span<const Value> args, FunctionContext&) {
  const std::string t = toText(argAt(args, 0));
  const double n = truncatedNumber(argAt(args, 1));
  if (n < 0) return ErrorCode::Value;
  // Empty text must leave here: its length 0 times any count would pass the limit test below, and
  // the loop would run that many times.
  if (n == 0 || t.empty()) return Value(std::string_view());
  // The product is tested as a double before the cast, so a huge count is refused without being
  // converted to an integer or reserved for.
  if (static_cast<double>(textLength(t)) * n > static_cast<double>(kMaxTextUnits)) return ErrorCode::Value;
  const auto times = static_cast<std::size_t>(n);
  std::string out;
  out.reserve(t.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += t;
  return Value(out);
}

Value handleClean(std::span<const Value> args, FunctionContext&) {
  const std::string text = toText(argAt(args, 0));
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // The cast matters where char is signed: the bytes of multi-byte UTF-8 characters would
    // compare as negative and be dropped.
    if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
  }
  return Value(out);
}

Value handleChar(std::span<const Value> args, FunctionContext&) {
  const double n = truncatedNumber(argAt(args, 0));
  if (n < 1 || n > 255) return ErrorCode::Value;
  auto codePoint = static_cast<std::uint32_t>(n);
  // An unassigned byte such as 0x81 falls through and gives the code point of the same number;
  // 0x80 becomes U+20AC.
  if (codePoint >= 0x80 && codePoint <= 0x9F && kCodePage1252[codePoint - 0x80] != 0) {
    codePoint = kCodePage1252[codePoint - 0x80];
  }
  return Value(utf8OfCodePoint(codePoint));
}

Value handleCode(std::span<const Value> args, FunctionContext&) {
  const std::u32string text = core::utf8ToUtf32(toText(argAt(args, 0)));
  if (text.empty()) return ErrorCode::Value;
  const char32_t c = text.front();
  for (std::size_t i = 0; i < kCodePage1252.size(); ++i) {
    // The reverse of CHAR's table: U+20AC sits at index 0 and gives 128. The test against 0 keeps
    // U+0000 from matching an unassigned entry.
    if (kCodePage1252[i] != 0 && kCodePage1252[i] == c) return static_cast<double>(0x80 + i);
  }
  return static_cast<double>(c);
}

Value handleUnichar(std::span<const Value> args, FunctionContext&) {
  const double n = truncatedNumber(argAt(args, 0));
  // Surrogates are refused because they are halves of UTF-16 pairs and no characters of their own.
  // The test runs on the double, before the cast.
  if (n < 1 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return ErrorCode::Value;
  return Value(utf8OfCodePoint(static_cast<std::uint32_t>(n)));
}

Value handleTextJoin(std::span<const Value> args, FunctionContext&) {
  TextJoinState state;
  state.delimiter = toText(argAt(args, 0));
  state.ignoreEmpty = toBool(argAt(args, 1));
  for (std::size_t i = 2; i < args.size(); ++i) {
    const Value& arg = args[i];
    // A missing argument adds neither text nor delimiter, even when empty pieces are kept; a blank
    // value goes to append and counts as an empty piece.
    if (arg.isMissing()) continue;
    if (arg.isRange()) {
      for (const Value& cell : arg.range().cells()) {
        if (!state.append(cell)) return state.error;
      }
    } else if (!state.append(arg)) {
      return state.error;
    }
  }
  // This waits until every value has been read, so an error found late wins over the length. Texts
  // below the byte bound can still be too long, which cappedTextValue decides by counting units.
  if (state.overflow) return ErrorCode::Value;
  return cappedTextValue(state.output);
}

}  // namespace brivane::formula
