// The relative form: every token as its kind and its text, except that the coordinates of reference
// tokens are read, and relative ones written as distances, and that the kinds whose text is always the
// same character are their kind alone. Texts carry their length, so no two token lists share a form by
// running into each other. A form takes a few bytes a token: a formula of a million parentheses is a
// form of a million bytes.
#include "formula/relative_form.h"

#include <cstring>
#include <string_view>

#include "core/ascii.h"
#include "formula/reference_text.h"
#include "formula/text_scan.h"

namespace brivane::formula {

namespace {

// Writes a form into a small buffer and hands it to the key in one piece: a form is mostly a few
// dozen bytes, written a byte or a few at a time.
class KeyWriter {
 public:
  explicit KeyWriter(std::string& key) : key_(key) { key_.clear(); }
  KeyWriter(const KeyWriter&) = delete;
  KeyWriter& operator=(const KeyWriter&) = delete;
  ~KeyWriter() { key_.append(buffer_, used_); }

  void put(const char* bytes, std::size_t count) {
    if (count > sizeof buffer_ - used_) {
      key_.append(buffer_, used_);
      used_ = 0;
      if (count > sizeof buffer_) {
        key_.append(bytes, count);
        return;
      }
    }
    std::memcpy(buffer_ + used_, bytes, count);
    used_ += count;
  }
  void putByte(char byte) { put(&byte, 1); }
  // Coordinates and their distances, zigzagged (0, -1, 1, -2, ...) so that small ones of either sign
  // take one byte.
  void putInt(std::int64_t value) {
    putNumber(value < 0 ? (static_cast<std::uint64_t>(-(value + 1)) << 1) | 1 : static_cast<std::uint64_t>(value) << 1);
  }
  void putText(std::string_view text) {
    putNumber(text.size());
    put(text.data(), text.size());
  }

 private:
  // In seven-bit groups, low first, each but the last with its high bit set.
  void putNumber(std::uint64_t n) {
    for (; n >= 0x80; n >>= 7) putByte(static_cast<char>(0x80 | (n & 0x7F)));
    putByte(static_cast<char>(n));
  }

  std::string& key_;
  char buffer_[256];
  std::size_t used_ = 0;
};

// One part of a reference ("$B2", "C", "$7"): which coordinates it has, which are absolute, and each
// coordinate as written (absolute) or as its distance from the cell (relative).
bool appendPart(KeyWriter& key, std::string_view text, std::int32_t row, std::int32_t col) {
  const std::optional<detail::ReferencePart> part = detail::readReferencePart(text);
  if (!part) return false;
  key.putByte(static_cast<char>((part->hasCol ? 1 : 0) | (part->hasRow ? 2 : 0) | (part->colAbsolute ? 4 : 0) |
                                (part->rowAbsolute ? 8 : 0)));
  if (part->hasCol) key.putInt(part->colAbsolute ? part->col : part->col - col);
  if (part->hasRow) key.putInt(part->rowAbsolute ? part->row : part->row - row);
  return true;
}

bool appendReference(KeyWriter& key, std::string_view text, std::int32_t row, std::int32_t col) {
  const std::size_t prefix = detail::sheetPrefixLength(text);
  key.putText(text.substr(0, prefix));  // the sheet as written: the parse keeps it as written too
  const std::string_view body = text.substr(prefix);
  const std::size_t colon = body.find(':');
  if (colon == std::string_view::npos) return appendPart(key, body, row, col);
  return appendPart(key, body.substr(0, colon), row, col) && appendPart(key, body.substr(colon + 1), row, col);
}

bool appendToken(KeyWriter& key, TokenKind kind, std::string_view text, std::int32_t row, std::int32_t col) {
  key.putByte(static_cast<char>(kind));
  switch (kind) {
    case TokenKind::CellReference:
    case TokenKind::RangeReference:
      return appendReference(key, text, row, col);
    case TokenKind::OpenParen:
    case TokenKind::CloseParen:
    case TokenKind::OpenBrace:
    case TokenKind::CloseBrace:
    case TokenKind::Percent:
    case TokenKind::Exclamation:
      return true;  // one character, always the same
    default:
      key.putText(text);
      return true;
  }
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
      bool colon = false;
      bool dollar = false;
      for (std::size_t k = i; k < end; ++k) {
        colon = colon || text[k] == ':';
        dollar = dollar || text[k] == '$';
      }
      if (colon) {
        kind = TokenKind::RangeReference;
      } else if (dollar) {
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

bool relativeForm(std::string_view text, std::int32_t row, std::int32_t col, std::string& key) {
  KeyWriter writer(key);
  Tokenizer tokens(text, FormulaLocale::Spanish);
  while (tokens.advance()) {
    if (!appendToken(writer, tokens.token().kind, tokens.token().text, row, col)) return false;
  }
  return !tokens.failed();
}

bool plainRelativeForm(std::string_view text, std::int32_t row, std::int32_t col, std::string& key) {
  KeyWriter writer(key);
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    TokenKind kind;
    std::size_t end;
    if (!plainToken(text, i, kind, end) || !appendToken(writer, kind, text.substr(i, end - i), row, col)) return false;
    i = end;
  }
  return true;
}

}  // namespace brivane::formula
