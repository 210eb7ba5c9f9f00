// The strict JSON reader behind Json::parse, also usable step by step: a caller that knows the shape of a
// large document walks its outer objects and arrays itself and takes the values it does not handle as
// Json. Either way the same rules hold: the same checks in the same order, the same numbers, the same
// nesting limit and the same first error with its line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace brivane::core {

// Open-addressing index from key to member position, for one object being read. A slot holds the
// upper half of the key's hash and the position plus one (zero is empty), so probing for a new key
// rarely touches the members themselves.
class JsonKeyIndex {
 public:
  void clear() { slots_.clear(); }
  // Position of the key among the first `count` members; when absent, the key is entered as the member
  // at position `count` (which the caller then appends) and the result is -1.
  long long findOrAdd(std::string_view key, const Json::Member* members, std::size_t count);

 private:
  void build(const Json::Member* members, std::size_t count);
  void place(std::uint64_t hash, std::size_t position);

  std::vector<std::uint64_t> slots_;
};

// The members of one object collected as the parser collects them: a repeated key replaces the earlier
// value and keeps the earlier position; lookups stay linear in time for objects of any size.
class JsonObjectBuilder {
 public:
  // Whether the key was already there (its value is then replaced).
  bool add(std::string key, Json value);
  Json finish();

 private:
  std::vector<Json::Member> members_;
  JsonKeyIndex index_;
};

class JsonReader {
 public:
  // A leading byte-order sequence and white space are skipped.
  explicit JsonReader(std::string_view text);
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  // The whole text as one value, as Json::parse.
  Result<Json> parseDocument();

  // Stepwise reading. Each call returns false once an error is found; message() then describes it, and
  // no further call may be made. A value at `depth` is checked against the nesting limit and the end of
  // the input before anything else, as Json::parse does.

  // The first byte of the value that starts here (the position is at its first byte).
  bool valueStart(int depth, char& first) {
    if (depth > kMaxDepth) return fail(p_, "nesting too deep");
    if (p_ == end_) return fail(p_, "unexpected end of input");
    first = *p_;
    return true;
  }
  // The whole value here.
  bool value(Json& out, int depth);
  // A number value here (at its "-" or first digit).
  bool number(double& out);
  // A string value here (at its quote). The view lasts until the next string is read.
  bool string(std::string_view& text);
  // At "{": true in `empty` when the object has no members (its "}" is then consumed too).
  bool objectBegin(bool& empty) { return open('}', empty); }
  // Before a member: its key, the colon and the white space up to the value.
  bool memberKey(std::string_view& key) {
    skipSpace();
    if (p_ == end_ || *p_ != '"') return fail(p_, "expected a string key");
    if (!string(key)) return false;
    skipSpace();
    if (p_ == end_ || *p_ != ':') return fail(p_, "expected ':'");
    ++p_;
    skipSpace();
    return true;
  }
  // memberKey for members whose keys are mostly one plain character (as in a cell object): `name` is
  // that character, or 0 for any other key (whose text is then in `key`).
  bool shortMemberKey(char& name, std::string_view& key) {
    skipSpace();
    if (end_ - p_ >= 4 && p_[0] == '"' && p_[2] == '"' && p_[1] >= 0x20 && p_[1] != '"' && p_[1] != '\\') {
      name = p_[1];
      key = std::string_view(p_ + 1, 1);
      p_ += 3;
      skipSpace();
      if (p_ == end_ || *p_ != ':') return fail(p_, "expected ':'");
      ++p_;
      skipSpace();
      return true;
    }
    if (!memberKey(key)) return false;
    name = key.size() == 1 ? key[0] : '\0';
    return true;
  }
  // After a member's value: `more` when a "," follows, false at the closing "}".
  bool memberEnd(bool& more) {
    skipSpace();
    if (p_ == end_) return fail(p_, "unterminated object");
    if (*p_ == ',') {
      ++p_;
      more = true;
      return true;
    }
    if (*p_ == '}') {
      ++p_;
      more = false;
      return true;
    }
    return fail(p_, "expected ',' or '}'");
  }
  // At "[": true in `empty` when the array has no elements (its "]" is then consumed too).
  bool arrayBegin(bool& empty) { return open(']', empty); }
  // After an element: `more` when a "," follows (white space after it is skipped too), false at "]".
  bool elementEnd(bool& more) {
    skipSpace();
    if (p_ == end_) return fail(p_, "unterminated array");
    if (*p_ == ',') {
      ++p_;
      skipSpace();
      more = true;
      return true;
    }
    if (*p_ == ']') {
      ++p_;
      more = false;
      return true;
    }
    return fail(p_, "expected ',' or ']'");
  }
  // After the top value: only white space may follow.
  bool finish() {
    skipSpace();
    if (p_ != end_) return fail(p_, "unexpected characters after the JSON value");
    return true;
  }

  // "Invalid JSON at line L, column C: reason" for the error found.
  std::string message() const;

  // \u escapes of a lone surrogate read so far; each became U+FFFD.
  std::uint64_t loneSurrogates() const { return loneSurrogates_; }

 private:
  static constexpr int kMaxDepth = 512;

  bool fail(const char* at, const char* reason) {
    errorAt_ = at;
    reason_ = reason;
    return false;
  }
  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  // After an opening bracket: white space, then whether the closing one follows at once.
  bool open(char closing, bool& empty) {
    ++p_;
    skipSpace();
    empty = p_ != end_ && *p_ == closing;
    if (empty) ++p_;
    return true;
  }
  bool literal(const char* word, std::size_t length, Json value, Json& out);
  bool number(Json& out);
  bool hexUnit(std::uint32_t& unit);
  bool unicodeEscape();
  bool array(Json& out, int depth);
  bool object(Json& out, int depth);

  const char* const begin_;
  const char* p_;
  const char* const end_;
  const char* errorAt_ = nullptr;
  const char* reason_ = "";
  std::string scratch_;
  std::uint64_t loneSurrogates_ = 0;
  std::vector<Json> elements_;         // elements of the arrays being read, innermost last
  std::vector<Json::Member> members_;  // members of the objects being read, innermost last
  std::vector<JsonKeyIndex> indexes_;  // per depth, for large objects
};

}  // namespace brivane::core
