// The relative form: every token as its kind and its text, except that the coordinates of reference
// tokens are read, and relative ones written as distances. Texts carry their length, so no two token
// lists share a form by running into each other.
#include "formula/relative_form.h"

#include <cstring>
#include <string_view>

#include "core/ascii.h"
#include "formula/reference_text.h"
#include "formula/text_scan.h"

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

bool appendToken(std::string& key, TokenKind kind, std::string_view text, std::int32_t row, std::int32_t col) {
  key.push_back(static_cast<char>(kind));
  if (kind == TokenKind::CellReference || kind == TokenKind::RangeReference) {
    return appendReference(key, text, row, col);
  }
  appendText(key, text);
  return true;
}

bool isLetter(char c) { return core::isAsciiLetter(c); }
bool isDigit(char c) { return core::isAsciiDigit(c); }

// The end of the run of ASCII letters and digits at i.
std::size_t wordEnd(std::string_view text, std::size_t i) {
  while (i < text.size() && (isLetter(text[i]) || isDigit(text[i]))) ++i;
  return i;
}

bool parenFollows(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i < text.size() && text[i] == '(';
}

// The token at i of a plain text, as the tokenizer reads it there: its kind and end. False for anything
// the plain form leaves to the tokenizer.
bool plainToken(std::string_view text, std::size_t i, TokenKind& kind, std::size_t& end) {
  const char c = text[i];
  const std::size_t size = text.size();
  if (isDigit(c)) {
    end = i;
    while (end < size && isDigit(text[end])) ++end;
    kind = TokenKind::Number;
    // Exponents, row ranges and digits run into a word are the tokenizer's.
    return end >= size || !(isLetter(text[end]) || text[end] == '$' || text[end] == ':');
  }
  if (isLetter(c) || c == '$') {
    end = detail::scanCellPart(text, i);
    if (end != std::string_view::npos && end < size && text[end] == ':') end = detail::scanCellPart(text, end + 1);
    const bool reference = end != std::string_view::npos && (end >= size || !(isLetter(text[end]) || isDigit(text[end]))) &&
                           detail::isReferenceInSheet(text, i, end);
    if (reference) {
      const std::string_view span = text.substr(i, end - i);
      if (span.find(':') != std::string_view::npos) {
        kind = TokenKind::RangeReference;
      } else if (span.find('$') != std::string_view::npos) {
        kind = TokenKind::CellReference;
      } else {
        kind = parenFollows(text, end) ? TokenKind::FunctionName : TokenKind::CellReference;
      }
      return true;
    }
    // Otherwise only a function name is plain: names, booleans and column ranges are the tokenizer's.
    if (c == '$') return false;
    end = wordEnd(text, i);
    kind = TokenKind::FunctionName;
    return (end >= size || text[end] != ':') && parenFollows(text, end);
  }
  end = i + 1;
  switch (c) {
    case '<':
      if (end < size && (text[end] == '=' || text[end] == '>')) ++end;
      kind = TokenKind::Operator;
      return true;
    case '>':
      if (end < size && text[end] == '=') ++end;
      kind = TokenKind::Operator;
      return true;
    case '+': case '-': case '*': case '/': case '^': case '&': case '=':
      kind = TokenKind::Operator;
      return true;
    case '%': kind = TokenKind::Percent; return true;
    case '(': kind = TokenKind::OpenParen; return true;
    case ')': kind = TokenKind::CloseParen; return true;
    case ';': kind = TokenKind::Separator; return true;
    default: return false;
  }
}

}  // namespace

bool relativeForm(std::span<const Token> tokens, std::int32_t row, std::int32_t col, std::string& key) {
  key.clear();
  for (const Token& token : tokens) {
    if (!appendToken(key, token.kind, token.text, row, col)) return false;
  }
  return true;
}

bool plainRelativeForm(std::string_view text, std::int32_t row, std::int32_t col, std::string& key) {
  key.clear();
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    TokenKind kind;
    std::size_t end;
    if (!plainToken(text, i, kind, end) || !appendToken(key, kind, text.substr(i, end - i), row, col)) return false;
    i = end;
  }
  return true;
}

}  // namespace brivane::formula
