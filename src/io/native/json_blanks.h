// Runs of JSON white space outside strings shrunk to one character as the text arrives piece by piece,
// so that a document padded with blanks (a few kilobytes of gzip can inflate to a gibibyte of them)
// takes the memory of its content. The text means the same: one blank still separates what it
// separated, and strings are untouched. Only the positions that error messages give move; they are
// found again in the original text by replaying it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brivane::io {

class JsonBlankShrinker {
 public:
  // Shrinks the next piece, which the caller appended to `text` at `from`, where it lies. The shrinker
  // keeps its place in the text: every call is on the same string, holding what earlier calls left.
  void shrinkTail(std::string& text, std::size_t from);
  // Appends what is kept of the next piece to `out` (shrinkTail's rules hold for `out`).
  void feed(std::string_view piece, std::string& out);
  // Whether any blank was left out so far.
  bool shrunk() const { return shrunk_; }

  // Whether the next character is kept (the same decision feed makes, one character at a time).
  bool keep(char c);

 private:
  bool inString_ = false;
  bool escaped_ = false;  // the previous character inside a string was a backslash
  bool blankRun_ = false;  // the previous character outside strings was a kept or dropped blank
  bool shrunk_ = false;
  // The text before this offset has been through the state above. Pieces with nothing to drop are
  // passed over without following their strings; the state catches up once a later piece needs it.
  std::size_t followed_ = 0;

  // Shrinks [begin, end) in place from the current state; returns the new end.
  char* shrinkInPlace(char* begin, char* end);
};

// Finds where a line and column of the shrunk text (1-based, columns in bytes, lines ended by LF, as
// the JSON reader counts them) lie in the original text, given piece by piece.
class JsonPositionFinder {
 public:
  JsonPositionFinder(std::uint64_t line, std::uint64_t column) : wantedLine_(line), wantedColumn_(column) {}

  void feed(std::string_view piece);
  // The original line and column: of the character found, or of the end of the text when the
  // position lies at the end of the shrunk text.
  std::uint64_t line() const { return found_ ? foundLine_ : line_; }
  std::uint64_t column() const { return found_ ? foundColumn_ : column_; }

 private:
  JsonBlankShrinker shrinker_;
  std::uint64_t wantedLine_;
  std::uint64_t wantedColumn_;
  std::uint64_t line_ = 1;  // of the next original character
  std::uint64_t column_ = 1;
  std::uint64_t shrunkLine_ = 1;  // of the next kept character
  std::uint64_t shrunkColumn_ = 1;
  bool found_ = false;
  std::uint64_t foundLine_ = 0;
  std::uint64_t foundColumn_ = 0;
};

// The JSON reader's "Invalid JSON at line L, column C: reason" inside a message, with L and C moved from
// the shrunk text to the original one by `locate` (which feeds the original text to the finder); any
// other message comes back unchanged.
std::string relocateJsonError(std::string message, const std::function<void(JsonPositionFinder&)>& locate);

}  // namespace brivane::io
