// The relative form: every token as its kind and its text, except that the coordinates of reference
// tokens are read, and relative ones written as distances. Texts carry their length, so no two token
// lists share a form by running into each other.
#include "formula/relative_form.h"

#include <cstring>
#include <string_view>

#include "formula/reference_text.h"

namespace brivane::formula {

namespace {

void appendInt(std::string& key, std::int64_t value) {
  const auto v = static_cast<std::int32_t>(value);  // coordinates and their distances fit
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  key.append(bytes, sizeof v);
}

void appendText(std::string& key, std::string_view text) {
  appendInt(key, static_cast<std::int64_t>(text.size()));
  key.append(text);
}

// One part of a reference ("$B2", "C", "$7"): which coordinates it has, which are absolute, and each
// coordinate as written (absolute) or as its distance from the cell (relative).
bool appendPart(std::string& key, std::string_view text, std::int32_t row, std::int32_t col) {
  const std::optional<detail::ReferencePart> part = detail::readReferencePart(text);
  if (!part) return false;
  key.push_back(static_cast<char>((part->hasCol ? 1 : 0) | (part->hasRow ? 2 : 0) | (part->colAbsolute ? 4 : 0) |
                                  (part->rowAbsolute ? 8 : 0)));
  if (part->hasCol) appendInt(key, part->colAbsolute ? part->col : part->col - col);
  if (part->hasRow) appendInt(key, part->rowAbsolute ? part->row : part->row - row);
  return true;
}

bool appendReference(std::string& key, std::string_view text, std::int32_t row, std::int32_t col) {
  const std::size_t prefix = detail::sheetPrefixLength(text);
  appendText(key, text.substr(0, prefix));  // the sheet as written: the parse keeps it as written too
  const std::string_view body = text.substr(prefix);
  const std::size_t colon = body.find(':');
  if (colon == std::string_view::npos) return appendPart(key, body, row, col);
  return appendPart(key, body.substr(0, colon), row, col) && appendPart(key, body.substr(colon + 1), row, col);
}

}  // namespace

bool relativeForm(std::span<const Token> tokens, std::int32_t row, std::int32_t col, std::string& key) {
  key.clear();
  for (const Token& token : tokens) {
    key.push_back(static_cast<char>(token.kind));
    if (token.kind == TokenKind::CellReference || token.kind == TokenKind::RangeReference) {
      if (!appendReference(key, token.text, row, col)) return false;
    } else {
      appendText(key, token.text);
    }
  }
  return true;
}

}  // namespace brivane::formula
