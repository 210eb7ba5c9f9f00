// The text functions: CONCATENATE, CONCAT, LEFT, RIGHT, MID, LEN, FIND, SEARCH, SUBSTITUTE, REPLACE,
// EXACT and T. Cutting and searching work on UTF-16 units; SUBSTITUTE and EXACT on the UTF-8 bytes.
#include "formula/functions/text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "core/utf.h"
#include "formula/functions/args.h"
#include "formula/functions/criteria.h"

namespace brivane::formula {

namespace {

std::u16string toWideText(const Value& value) { return core::utf8ToUtf16(toText(value)); }

// x is a non-negative whole number.
std::size_t clampToLength(double x, std::size_t length) {
  return x >= static_cast<double>(length) ? length : static_cast<std::size_t>(x);
}

// The 1-based start of FIND and SEARCH; 1 when absent.
std::size_t searchStartPosition(std::span<const Value> args, std::size_t length) {
  const Value& start = argAt(args, 2);
  const double s = start.isMissing() ? 1.0 : truncatedNumber(start);
  if (s < 1 || s > static_cast<double>(length) + 1) throw ErrorSignal{ErrorCode::Value};
  return static_cast<std::size_t>(s);
}

// Whether the tokens without runs match the text at position i.
bool runFreeMatchAt(std::span<const WildcardToken> tokens, std::u16string_view text, std::size_t i) {
  if (i + tokens.size() > text.size()) return false;
  for (std::size_t j = 0; j < tokens.size(); ++j) {
    if (tokens[j].kind == 0 && tokens[j].unit != text[i + j]) return false;
  }
  return true;
}

// The first offset of the upper-cased text at which a prefix matches the pattern. The part before
// the first run must match where the prefix starts; at the first such offset the rest either matches
// or it matches at no later offset either, as a later start only leaves the rest less text.
std::optional<std::size_t> searchWildcards(std::vector<WildcardToken> tokens, std::u16string_view text) {
  const auto isRun = [](const WildcardToken& t) { return t.kind == 2; };
  const auto leadLength = static_cast<std::size_t>(std::find_if(tokens.begin(), tokens.end(), isRun) - tokens.begin());
  const bool hasRun = leadLength < tokens.size();
  // A prefix match is a whole match with a run added at the end.
  if (hasRun) tokens.push_back({2, 0});
  const std::span<const WildcardToken> lead(tokens.data(), leadLength);
  for (std::size_t i = 0; i + leadLength <= text.size(); ++i) {
    if (!runFreeMatchAt(lead, text, i)) continue;
    if (!hasRun || wildcardMatch(tokens, text.substr(i))) return i;
    return std::nullopt;
  }
  return std::nullopt;
}

// Every piece in order with the running length checked after each one; #VALUE! past the limit.
TextResult appendConcatPieces(std::span<const Value> args) {
  std::string out;
  std::size_t units = 0;
  const auto append = [&](const Value& piece) {
    const std::string text = toTextResult(piece).value();
    out += text;
    units += textLength(text);
    return units <= kMaxTextUnits;
  };
  for (const Value& arg : args) {
    if (arg.isError()) return arg.errorCode();
    if (arg.isBlank() || arg.isMissing()) continue;
    if (!arg.isRange()) {
      if (!append(arg)) return ErrorCode::Value;
      continue;
    }
    for (const Value& cell : arg.range().held()) {
      if (cell.isError()) return cell.errorCode();
      if (cell.isBlank()) continue;
      if (!append(cell)) return ErrorCode::Value;
    }
  }
  return out;
}

}  // namespace

Value textValueFromWide(std::u16string_view units) { return Value(core::utf16ToUtf8(units)); }

Value cappedTextValue(std::string_view text) {
  // UTF-16 never needs more units than UTF-8 needs bytes, so short texts need no counting.
  if (text.size() > kMaxTextUnits && textLength(text) > kMaxTextUnits) return ErrorCode::Value;
  return Value(text);
}

Value handleConcatenate(std::span<const Value> args, FunctionContext&) {
  // Every argument is converted, so a later error still wins over the length; the text stops growing
  // once it is over the limit.
  std::string out;
  bool tooLong = false;
  for (const Value& arg : args) {
    const std::string piece = toText(arg);
    if (tooLong) continue;
    out += piece;
    tooLong = out.size() > kTextBytesSurelyOverLimit;
  }
  if (tooLong) return ErrorCode::Value;
  return cappedTextValue(out);
}

Value handleConcat(std::span<const Value> args, FunctionContext&) {
  TextResult joined = appendConcatPieces(args);
  if (joined.isError()) return joined.error();
  return Value(joined.value());
}

Value handleLeft(std::span<const Value> args, FunctionContext&) {
  const std::u16string t = toWideText(argAt(args, 0));
  const Value& count = argAt(args, 1);
  const double n = count.isMissing() ? 1.0 : truncatedNumber(count);
  if (n < 0) return ErrorCode::Value;
  return textValueFromWide(std::u16string_view(t).substr(0, clampToLength(n, t.size())));
}

Value handleRight(std::span<const Value> args, FunctionContext&) {
  const std::u16string t = toWideText(argAt(args, 0));
  const Value& count = argAt(args, 1);
  const double n = count.isMissing() ? 1.0 : truncatedNumber(count);
  if (n < 0) return ErrorCode::Value;
  const std::size_t take = clampToLength(n, t.size());
  return textValueFromWide(std::u16string_view(t).substr(t.size() - take));
}

Value handleMid(std::span<const Value> args, FunctionContext&) {
  const std::u16string t = toWideText(argAt(args, 0));
  const double s = truncatedNumber(argAt(args, 1));
  const double n = truncatedNumber(argAt(args, 2));
  if (s < 1 || n < 0) return ErrorCode::Value;
  const std::size_t from = clampToLength(s - 1, t.size());
  const std::size_t count = std::min(clampToLength(n, t.size()), t.size() - from);
  return textValueFromWide(std::u16string_view(t).substr(from, count));
}

Value handleLen(std::span<const Value> args, FunctionContext&) {
  return static_cast<double>(textLength(toText(argAt(args, 0))));
}

Value handleFind(std::span<const Value> args, FunctionContext&) {
  const std::u16string needle = toWideText(argAt(args, 0));
  const std::u16string hay = toWideText(argAt(args, 1));
  const std::size_t start = searchStartPosition(args, hay.size());
  if (hay.size() < needle.size() || hay.size() - needle.size() < start - 1) return ErrorCode::Value;
  if (needle.empty()) return static_cast<double>(start);
  const std::size_t found = hay.find(needle, start - 1);
  if (found == std::u16string::npos) return ErrorCode::Value;
  return static_cast<double>(found + 1);
}

Value handleSearch(std::span<const Value> args, FunctionContext&) {
  const std::string needle = toText(argAt(args, 0));
  const std::u16string hay = toWideText(argAt(args, 1));
  const std::size_t start = searchStartPosition(args, hay.size());
  const std::u16string upperHay = core::toUpperWide(std::u16string_view(hay).substr(start - 1));
  const std::u16string_view h = upperHay;

  if (hasWildcards(needle)) {
    const auto found = searchWildcards(compileWildcardPattern(core::toUpperWide(core::utf8ToUtf16(needle))), h);
    if (!found) return ErrorCode::Value;
    return static_cast<double>(start + *found);
  }

  const std::u16string plain = core::toUpperWide(core::utf8ToUtf16(unescapeWildcards(needle)));
  if (h.size() < plain.size()) return ErrorCode::Value;
  if (plain.empty()) return static_cast<double>(start);
  const std::size_t found = h.find(plain);
  if (found == std::u16string_view::npos) return ErrorCode::Value;
  return static_cast<double>(start + found);
}

Value handleSubstitute(std::span<const Value> args, FunctionContext&) {
  const std::string t = toText(argAt(args, 0));
  const std::string old = toText(argAt(args, 1));
  const std::string replacement = toText(argAt(args, 2));
  const Value& instance = argAt(args, 3);
  const bool everyOccurrence = instance.isMissing();
  const double n = everyOccurrence ? 0.0 : truncatedNumber(instance);
  if (old.empty()) return cappedTextValue(t);
  if (!everyOccurrence && n < 1) return ErrorCode::Value;

  std::string out;
  std::size_t from = 0;
  double seen = 0;
  for (std::size_t at = t.find(old); at != std::string::npos; at = t.find(old, from)) {
    ++seen;
    if (everyOccurrence || seen == n) {
      out.append(t, from, at - from);
      out += replacement;
      if (out.size() > kTextBytesSurelyOverLimit) return ErrorCode::Value;
    } else {
      out.append(t, from, at + old.size() - from);
    }
    from = at + old.size();
    if (!everyOccurrence && seen == n) break;
  }
  out.append(t, from, std::string::npos);
  return cappedTextValue(out);
}

Value handleReplace(std::span<const Value> args, FunctionContext&) {
  const std::u16string t = toWideText(argAt(args, 0));
  const double s = truncatedNumber(argAt(args, 1));
  const double n = truncatedNumber(argAt(args, 2));
  const std::u16string r = toWideText(argAt(args, 3));
  if (s < 1 || n < 0) return ErrorCode::Value;
  const std::size_t a = clampToLength(s - 1, t.size());
  const std::size_t b = clampToLength(s - 1 + n, t.size());
  if (a + r.size() + (t.size() - b) > kMaxTextUnits) return ErrorCode::Value;
  std::u16string out;
  out.reserve(a + r.size() + (t.size() - b));
  out.append(t, 0, a);
  out += r;
  out.append(t, b, std::u16string::npos);
  return textValueFromWide(out);
}

Value handleExact(std::span<const Value> args, FunctionContext&) {
  const std::string second = toText(argAt(args, 1));
  const std::string first = toText(argAt(args, 0));
  return first == second;
}

Value handleT(std::span<const Value> args, FunctionContext&) {
  const Value v = unwrapScalar(toScalar(argAt(args, 0)));
  if (v.isText() || v.isError()) return v;
  return Value(std::string_view());
}

}  // namespace brivane::formula
