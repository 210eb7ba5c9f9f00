// INDIRECT: reference text read in A1 style (an optional sheet, quoted or plain, then a cell, a cell pair,
// whole columns or whole rows), a defined name as fallback, or the absolute single-cell R1C1 form.
#include <cmath>
#include <string>

#include "formula/context.h"
#include "formula/functions/args.h"
#include "formula/functions/reference.h"

namespace brivane::formula {

namespace {

// Tries each byte offset, even those inside a multi-byte character. In valid UTF-8 that cannot
// match by mistake, because unicodeSpaceLength accepts no continuation byte (0x80 to 0xBF) as a
// first byte.
bool holdsUnicodeSpace(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (unicodeSpaceLength(text.substr(i)) != 0) return true;
  }
  return false;
}

// The value of a run of ASCII digits, saturated far above any row or column; nothing for no digits.
std::optional<double> digitsValue(std::string_view text) {
  // No digits must differ from 0 here: "R1C" leaves an empty column part, which indirectR1C1 turns
  // into #REF!.
  if (text.empty()) return std::nullopt;
  double value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // The cap keeps a very long digit run finite. It is still far beyond the sheet limits, so the
    // range check in indirectR1C1 refuses it.
    value = std::min(value * 10 + (c - '0'), 1e12);
  }
  return value;
}

}  // namespace

// Returns the byte length of the space character that text starts with, or 0 when it starts with
// something else. Only the front is examined, and a sequence cut short by the end of text counts
// as no space.
std::size_t unicodeSpaceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  if ((b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20) return 1;
  if (text.size() >= 2 && b0 == 0xC2 && static_cast<unsigned char>(text[1]) == 0xA0) return 2;
  if (text.size() < 3) return 0;
  const auto b1 = static_cast<unsigned char>(text[1]);
  const auto b2 = static_cast<unsigned char>(text[2]);
  bool space = false;
  if (b0 == 0xE2 && b1 == 0x80) {
    // These are the three-byte forms of U+2000 to U+200A, U+2028, U+2029 and U+202F. For example,
    // E2 80 83 is U+2003 and gives 3.
    space = (b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF;
  } else {
    // The remaining three-byte cases are U+1680, U+205F, U+3000 and the byte order mark U+FEFF.
    space = (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) || (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) ||
            (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) || (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF);
  }
  return space ? 3 : 0;
}

// The same set as the model's trimming of user text.
std::string_view trimUnicodeSpaces(std::string_view text) { return core::trimSpaces(text); }

// Returns nothing for text that does not read as a reference instead of failing, so that
// handleIndirect can still try it as a defined name. The sheet stays empty when the text names
// none.
std::optional<IndirectReference> parseIndirectReference(std::string_view text) {
  text = trimUnicodeSpaces(text);
  if (text.empty()) return std::nullopt;

  IndirectReference result;
  std::string_view reference = text;
  if (text.front() == '\'') {
    // Quoted sheet name: '' stands for one apostrophe, a single one closes the name.
    std::size_t i = 1;
    bool closed = false;
    while (i < text.size()) {
      if (text[i] == '\'') {
        // The doubled apostrophe has to be tested before the closing one. 'It''s'!B2 gives the
        // sheet It's and leaves B2 as the reference.
        if (i + 1 < text.size() && text[i + 1] == '\'') {
          result.sheet += '\'';
          i += 2;
          continue;
        }
        closed = true;
        ++i;
        break;
      }
      result.sheet += text[i++];
    }
    if (!closed || result.sheet.empty() || i >= text.size() || text[i] != '!') return std::nullopt;
    reference = text.substr(i + 1);
  } else if (const std::size_t bang = text.find('!'); bang != std::string_view::npos) {
    const std::string_view sheet = text.substr(0, bang);
    // A plain name may hold neither spaces nor quotes: My Sheet!A1 is refused here, while 'My
    // Sheet'!A1 goes through the quoted branch.
    if (sheet.empty() || holdsUnicodeSpace(sheet) || sheet.find_first_of("'\"") != std::string_view::npos) {
      return std::nullopt;
    }
    result.sheet = std::string(sheet);
    reference = text.substr(bang + 1);
  }

  // The trimming above reached only the ends of the whole text, so a space right after the sheet's
  // exclamation mark, as in Data! A1, is caught here.
  if (reference.empty() || unicodeSpaceLength(reference) != 0) return std::nullopt;
  const std::optional<core::Range> range = core::tryParseRange(reference);
  if (!range) return std::nullopt;
  result.range = *range;
  return result;
}

// Splits the text at the first C after the leading R. In R12C3 the C is at index 3, so the row is
// "12" and the column "3". Relative forms such as R[1]C[1] fail because digitsValue refuses the
// brackets.
Value indirectR1C1(std::string_view text, FunctionContext& context) {
  text = trimUnicodeSpaces(text);
  if (text.size() < 4 || (text[0] != 'R' && text[0] != 'r')) fail(ErrorCode::Ref);
  const std::size_t c = text.find_first_of("Cc", 1);
  if (c == std::string_view::npos) fail(ErrorCode::Ref);
  const std::optional<double> row = digitsValue(text.substr(1, c - 1));
  const std::optional<double> col = digitsValue(text.substr(c + 1));
  if (!row || !col) fail(ErrorCode::Ref);
  // The limits are checked while the numbers are still doubles, since a saturated 1e12 would not
  // fit the int32 casts below.
  if (*row < 1 || *row > core::kMaxRows || *col < 1 || *col > core::kMaxColumns) fail(ErrorCode::Ref);
  return context.cellValue(std::string_view(), static_cast<std::int32_t>(*row), static_cast<std::int32_t>(*col));
}

Value handleIndirect(std::span<const Value> args, FunctionContext& context) {
  ScalarResult scalar = toScalar(argAt(args, 0));
  if (scalar.isError()) fail(scalar.error());
  const Value& refText = scalar.value();
  if (refText.isError()) fail(refText.errorCode());
  if (!refText.isText()) fail(ErrorCode::Ref);
  const bool a1 = toBool(argOr(args, 1, true));
  const std::string_view text = refText.text();
  // The R1C1 form ends here: it has no sheet part and never falls back to a defined name.
  if (!a1) return indirectR1C1(text, context);

  if (const std::optional<IndirectReference> reference = parseIndirectReference(text)) {
    const core::Range& r = reference->range;
    if (r.r1 == r.r2 && r.c1 == r.c2) return context.cellValue(reference->sheet, r.r1, r.c1);
    // The two flags come from the bounds alone, so a range written out from row 1 to the last row
    // is treated like whole columns.
    const bool wholeColumns = r.r1 == 1 && r.r2 == core::kMaxRows;
    const bool wholeRows = r.c1 == 1 && r.c2 == core::kMaxColumns;
    return context.rangeValues(reference->sheet, RangeRequest{r.r1, r.c1, r.r2, r.c2, wholeColumns, wholeRows});
  }
  const std::string_view name = trimUnicodeSpaces(text);
  if (!name.empty()) {
    // Names come last, so a name that also reads as a cell reference is never looked up.
    if (std::optional<Value> value = context.resolveName(name)) return std::move(*value);
  }
  fail(ErrorCode::Ref);
}

}  // namespace brivane::formula
