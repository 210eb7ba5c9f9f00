// Reference token text: sheet prefixes and A1 parts.
#include "formula/reference_text.h"

#include "core/ascii.h"
#include "model/a1.h"

namespace brivane::formula::detail {

namespace {

using core::isAsciiDigit;
using core::isAsciiLetter;

}  // namespace

// Scans left to right with one index and accepts only if it ends at the end of the text: "$AB$12"
// gives column 28 and row 12, both absolute.
std::optional<ReferencePart> readReferencePart(std::string_view text) {
  ReferencePart part;
  std::size_t i = 0;
  const bool leadingDollar = i < text.size() && text[i] == '$';
  if (leadingDollar) ++i;
  const std::size_t letters = i;
  while (i < text.size() && isAsciiLetter(text[i])) ++i;
  if (i > letters) {
    // At most three letters, up to XFD.
    if (i - letters > 3) return std::nullopt;
    std::int32_t col = 0;
    // Base 26 with A as 1, not 0: "AB" is 1 * 26 + 2 = 28.
    for (std::size_t k = letters; k < i; ++k) col = col * 26 + (core::asciiUpper(text[k]) - 'A' + 1);
    if (col > core::kMaxColumns) return std::nullopt;
    part.hasCol = true;
    part.col = col;
    part.colAbsolute = leadingDollar;
  } else {
    part.rowAbsolute = leadingDollar;
  }
  if (i < text.size() && text[i] == '$') {
    if (!part.hasCol || i + 1 >= text.size() || !isAsciiDigit(text[i + 1])) return std::nullopt;
    part.rowAbsolute = true;
    ++i;
  }
  const std::size_t digits = i;
  while (i < text.size() && isAsciiDigit(text[i])) {
    // Stops growing once past the last row, so a long run of digits cannot overflow and still
    // fails the limit below.
    if (part.row <= core::kMaxRows) part.row = part.row * 10 + (text[i] - '0');
    ++i;
  }
  part.hasRow = i > digits;
  if (i != text.size() || (!part.hasCol && !part.hasRow) || part.row > core::kMaxRows) return std::nullopt;
  return part;
}

// A quoted name is walked to its closing apostrophe, so a "!" inside it does not end the prefix.
// Doubled apostrophes are stepped over: "'It''s'!A1" gives 8.
std::size_t sheetPrefixLength(std::string_view reference) {
  if (!reference.empty() && reference[0] == '\'') {
    for (std::size_t i = 1; i < reference.size(); ++i) {
      if (reference[i] != '\'') continue;
      if (i + 1 < reference.size() && reference[i + 1] == '\'') {
        ++i;
        continue;
      }
      if (i + 1 < reference.size() && reference[i + 1] == '!') return i + 2;
      break;
    }
  }
  const std::size_t bang = reference.find('!');
  return bang == std::string_view::npos ? 0 : bang + 1;
}

std::optional<std::string> sheetNameOfPrefix(std::string_view prefix) {
  if (prefix.empty()) return std::nullopt;
  // Relies on a non-empty prefix ending in "!", as sheetPrefixLength measures it; the last
  // character is dropped unchecked.
  prefix.remove_suffix(1);  // the "!"
  if (prefix.size() < 2 || prefix.front() != '\'' || prefix.back() != '\'') return std::string(prefix);
  std::string name;
  // The bounds leave out the outer quotes.
  for (std::size_t i = 1; i + 1 < prefix.size(); ++i) {
    name += prefix[i];
    if (prefix[i] == '\'') ++i;  // a doubled apostrophe stands for one
  }
  return name;
}

}  // namespace brivane::formula::detail
