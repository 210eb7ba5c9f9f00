// The formula tokenizer: formula text (without its "=") to a flat list of tokens, or one Spanish error
// message with the code-point position of the offending character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formula/value.h"

namespace brivane::formula {

// 0: decimal ",", arguments ";", array rows "\"; 1: decimal ".", arguments ",", array rows ";".
enum class FormulaLocale : std::uint8_t { Spanish = 0, English = 1 };

enum class TokenKind : std::int32_t {
  Number = 0,
  Text = 1,
  Boolean = 2,
  Error = 3,
  CellReference = 4,
  RangeReference = 5,
  Name = 6,
  FunctionName = 7,
  Operator = 8,
  Percent = 9,
  OpenParen = 10,
  CloseParen = 11,
  OpenBrace = 12,
  CloseBrace = 13,
  Separator = 14,
  Exclamation = 15,
};

struct Token {
  TokenKind kind = TokenKind::Name;
  std::string text;  // source bytes; for a text literal its content
  double number = 0;
  bool boolean = false;
  ErrorCode error = ErrorCode::Value;
  std::uint64_t position = 0;  // 0-based, in code points
  std::uint64_t byteStart = 0;
  std::uint64_t byteEnd = 0;
};

using TokenizeResult = std::variant<std::vector<Token>, std::string>;

// One scan over a text. Given a vector, it appends every token to it (the vector is cleared first);
// without one it streams: each token in turn is held in one place, so a text of a million tokens takes
// no more memory than a text of one.
class Tokenizer {
 public:
  Tokenizer(std::string_view text, FormulaLocale locale, std::vector<Token>& tokens);
  Tokenizer(std::string_view text, FormulaLocale locale);

  // One step: skips one white-space character or appends one token; false once an error is recorded.
  bool next();
  // Steps to the end of the text; false when an error was recorded.
  bool run();
  // Streaming: steps to the next token, which token() then holds; false at the end of the text or on
  // an error (failed() tells which).
  bool advance();
  const Token& token() const noexcept { return held_; }
  // How many tokens the scan has made so far.
  std::size_t count() const noexcept { return count_; }
  bool atEnd() const noexcept { return pos_ >= text_.size(); }
  // Where the scan stands, in bytes; after an error, where what could not be read begins.
  std::size_t byteOffset() const noexcept { return pos_; }
  bool failed() const noexcept { return !error_.empty(); }
  const std::string& error() const noexcept { return error_; }

 private:
  std::size_t cellPart(std::size_t i) const;
  std::size_t columnPart(std::size_t i) const;
  std::size_t rowPart(std::size_t i) const;
  std::size_t cellReference(std::size_t i) const;
  std::size_t columnRange(std::size_t i) const;
  std::size_t rowRange(std::size_t i) const;
  std::size_t referenceBody(std::size_t i) const;
  std::size_t identifier(std::size_t i) const;
  bool identifierEnd(std::size_t i) const;
  bool validReference(std::size_t begin, std::size_t end) const;
  bool openParenFollows(std::size_t i) const;
  bool hasDigitAt(std::size_t i) const;

  bool referenceAfterPrefix(std::size_t afterBang);
  bool qualifiedRefError(std::size_t afterBang);
  bool quotedSheet();
  bool dollar();
  bool word();
  void emitReference(std::size_t end, std::size_t bodyStart);
  void emitNumber(std::size_t end);
  Token& emit(TokenKind kind, std::size_t end);
  bool fail(std::string_view message);

  std::string_view text_;
  char separator_;
  std::vector<Token>* tokens_;   // null when streaming
  Token held_;                   // the token last made, when streaming
  std::size_t count_ = 0;
  std::size_t pos_ = 0;          // bytes
  std::uint64_t position_ = 0;   // code points
  std::string error_;
};

TokenizeResult tokenize(std::string_view text, FormulaLocale locale);

}  // namespace brivane::formula
