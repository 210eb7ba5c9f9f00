// Formula translation: the text is tokenized as it is copied byte for byte, with each cell or range
// reference rewritten when moving it changes it.
#include "formula/translate.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/ascii.h"
#include "core/utf.h"
#include "formula/reference_text.h"
#include "model/a1.h"

namespace brivane::formula {

namespace {

// The token moved, or nothing when it cannot be read (it then stays as written).
std::optional<std::string> shiftReference(std::string_view token, std::int64_t dRow, std::int64_t dCol) {
  // The prefix is set aside before the split at colons, so that a colon inside a quoted sheet name
  // is not taken for the one of a range.
  const std::size_t prefixLength = detail::sheetPrefixLength(token);
  const std::string_view prefix = token.substr(0, prefixLength);
  std::string_view rest = token.substr(prefixLength);
  std::vector<detail::ReferencePart> parts;
  while (true) {
    const std::size_t colon = rest.find(':');
    const auto part = detail::readReferencePart(rest.substr(0, colon));
    if (!part) return std::nullopt;
    parts.push_back(*part);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  std::string moved(prefix);
  bool offSheet = false;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    detail::ReferencePart& p = parts[k];
    // Parts marked with "$" stay put: "$A1" moved by one row and one column becomes "$A2". Whole
    // columns have no row to move, nor whole rows a column.
    if (p.hasCol && !p.colAbsolute) p.col += dCol;
    if (p.hasRow && !p.rowAbsolute) p.row += dRow;
    if ((p.hasCol && (p.col < 1 || p.col > core::kMaxColumns)) || (p.hasRow && (p.row < 1 || p.row > core::kMaxRows))) {
      offSheet = true;
      break;
    }
    if (k > 0) moved += ':';
    if (p.colAbsolute) moved += '$';
    if (p.hasCol) moved += core::columnLetters(static_cast<int>(p.col));
    if (p.rowAbsolute) moved += '$';
    if (p.hasRow) moved += std::to_string(p.row);
  }
  // One end off the sheet spoils the whole range, and the prefix is kept: "Hoja1!A1:B2" moved up
  // one row gives "Hoja1!#REF!", a form the tokenizer reads back as one error token.
  if (offSheet) return std::string(prefix) + "#REF!";
  return moved;
}

bool unquotedSheetCharacter(char32_t c, bool first) {
  if (core::isAsciiLetter(c) || c == '_') return true;
  if (!first && (core::isAsciiDigit(c) || c == '.')) return true;
  switch (c) {
    case U'Á': case U'É': case U'Í': case U'Ó': case U'Ú': case U'Ü': case U'Ñ':
    case U'á': case U'é': case U'í': case U'ó': case U'ú': case U'ü': case U'ñ':
      return true;
    default:
      return false;
  }
}

}  // namespace

// Text without a leading "=" is returned unchanged. Token offsets count from the body, after the
// "=".
std::string translateFormula(std::string_view text, std::int64_t dRow, std::int64_t dCol, FormulaLocale locale) {
  if (text.empty() || text[0] != '=') return std::string(text);
  // Any larger move leaves the sheet anyway; bounding it keeps the sums below from overflowing.
  constexpr std::int64_t kFarOff = std::int64_t{1} << 40;
  dRow = std::clamp(dRow, -kFarOff, kFarOff);
  dCol = std::clamp(dCol, -kFarOff, kFarOff);
  const std::string_view body = text.substr(1);
  std::string result = "=";
  result.reserve(text.size() + 8);
  // End, in the body, of the source already dealt with. Text between rewritten references is
  // copied when the next one is found, or after the loop. For "=A1+$B$1" moved down one row, "A2"
  // is appended, copied becomes 2, and the tail "+$B$1" follows as written.
  std::size_t copied = 0;
  Tokenizer tokens(body, locale);
  while (tokens.advance()) {
    const Token& token = tokens.token();
    if (token.kind != TokenKind::CellReference && token.kind != TokenKind::RangeReference) continue;
    const std::string_view source = body.substr(token.byteStart, token.byteEnd - token.byteStart);
    const auto moved = shiftReference(source, dRow, dCol);
    if (!moved || *moved == source) continue;
    result.append(body.substr(copied, token.byteStart - copied));
    result.append(*moved);
    copied = token.byteEnd;
  }
  // Streaming may meet an error after some references have been rewritten; the partial result is
  // then discarded, so a formula is translated whole or left alone.
  if (tokens.failed()) return std::string(text);
  result.append(body.substr(copied));
  return result;
}

// An empty name is quoted too. Each apostrophe is doubled, which quotedSheet reads back as part of
// the name: D'1 becomes 'D''1'. Going byte by byte is enough, as no multi-byte UTF-8 character
// contains that byte.
std::string quoteSheetName(std::string_view name, bool always) {
  const std::u32string decoded = core::utf8ToUtf32(name);
  bool plain = !always && !decoded.empty();
  for (std::size_t i = 0; plain && i < decoded.size(); ++i) plain = unquotedSheetCharacter(decoded[i], i == 0);
  if (plain) return std::string(name);
  std::string quoted = "'";
  for (const char c : name) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += '\'';
  return quoted;
}

}  // namespace brivane::formula
