// The strict JSON reader. It stops at the first error and reports it by line and byte column. Nesting
// is bounded (512 levels below the top), so hostile input cannot exhaust the stack; every read is
// checked against the end of the input.
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "core/decimal_text.h"
#include "core/json.h"
#include "core/json_reader.h"
#include "core/utf.h"

namespace brivane::core {
namespace {

// Objects look their keys up linearly until they hold this many; then a hash index takes over.
constexpr std::size_t kIndexedObjectSize = 16;

// Bytes that end the fast scan of a string: the quote, the backslash, control bytes and, to know
// whether the text needs a UTF-8 check, every byte from 0x80 up.
constexpr std::array<bool, 256> kStringStops = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  for (int c = 0x80; c < 0x100; ++c) table[c] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}();

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint64_t hashKey(std::string_view key) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
  std::size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, key.data() + i, 8);
    h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  std::uint64_t tail = 0;
  for (std::size_t j = key.size(); j > i; --j) tail = (tail << 8) | static_cast<unsigned char>(key[j - 1]);
  h = (h ^ tail) * 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

}  // namespace

void JsonKeyIndex::build(const Json::Member* members, std::size_t count) {
  std::size_t size = 64;
  while (size < (count + 1) * 2) size *= 2;
  slots_.assign(size, 0);
  for (std::size_t i = 0; i < count; ++i) place(hashKey(members[i].first), i);
}

long long JsonKeyIndex::findOrAdd(std::string_view key, const Json::Member* members, std::size_t count) {
  if ((count + 1) * 2 > slots_.size()) build(members, count);
  const std::uint64_t hash = hashKey(key);
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t tag = hash >> 32;
  std::size_t slot = hash & mask;
  for (;; slot = (slot + 1) & mask) {
    const std::uint64_t entry = slots_[slot];
    if (entry == 0) break;
    if ((entry >> 32) == tag) {
      const std::size_t position = (entry & 0xFFFFFFFFu) - 1;
      if (members[position].first == key) return static_cast<long long>(position);
    }
  }
  slots_[slot] = (tag << 32) | static_cast<std::uint64_t>(count + 1);
  return -1;
}

void JsonKeyIndex::place(std::uint64_t hash, std::size_t position) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  slots_[slot] = (hash >> 32 << 32) | static_cast<std::uint64_t>(position + 1);
}

bool JsonObjectBuilder::add(std::string key, Json value) {
  const std::size_t count = members_.size();
  long long existing = -1;
  if (count >= kIndexedObjectSize) {
    existing = index_.findOrAdd(key, members_.data(), count);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      if (members_[i].first == key) {
        existing = static_cast<long long>(i);
        break;
      }
    }
  }
  if (existing >= 0) {
    members_[static_cast<std::size_t>(existing)].second = std::move(value);
    return true;
  }
  members_.emplace_back(std::move(key), std::move(value));
  return false;
}

Json JsonObjectBuilder::finish() {
  Json out = Json::object();
  out.objectMembers() = std::move(members_);
  members_.clear();
  index_.clear();
  return out;
}

JsonReader::JsonReader(std::string_view text)
    : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {
  if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
  skipSpace();
}

Result<Json> JsonReader::parseDocument() {
  Json result;
  if (!value(result, 0) || !finish()) return Result<Json>::failure(message());
  return Result<Json>::success(std::move(result));
}

std::string JsonReader::message() const {
  std::size_t line = 1;
  const char* lineStart = begin_;
  for (const char* p = begin_; p < errorAt_;) {
    const void* found = std::memchr(p, '\n', static_cast<std::size_t>(errorAt_ - p));
    if (!found) break;
    ++line;
    p = static_cast<const char*>(found) + 1;
    lineStart = p;
  }
  const std::size_t column = static_cast<std::size_t>(errorAt_ - lineStart) + 1;
  return "Invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason_;
}

bool JsonReader::value(Json& out, int depth) {
  char first;
  if (!valueStart(depth, first)) return false;
  switch (first) {
    case '"': {
      std::string_view text;
      if (!string(text)) return false;
      out = Json(text);
      return true;
    }
    case '[':
      return array(out, depth);
    case '{':
      return object(out, depth);
    case 't':
      return literal("true", 4, Json(true), out);
    case 'f':
      return literal("false", 5, Json(false), out);
    case 'n':
      return literal("null", 4, Json(), out);
    default:
      return number(out);
  }
}

bool JsonReader::literal(const char* word, std::size_t length, Json value, Json& out) {
  if (static_cast<std::size_t>(end_ - p_) < length || std::memcmp(p_, word, length) != 0) {
    return fail(p_, "invalid literal");
  }
  p_ += length;
  out = std::move(value);
  return true;
}

bool JsonReader::number(Json& out) {
  double value;
  if (!number(value)) return false;
  out = Json(value);
  return true;
}

bool JsonReader::number(double& out) {
  bool negative = false;
  if (*p_ == '-') {
    negative = true;
    ++p_;
  }
  if (p_ == end_ || !isDigit(*p_)) return fail(p_, "invalid value");
  const char* digits = p_;
  std::uint64_t mantissa = 0;
  if (*p_ == '0') {
    ++p_;
  } else {
    while (p_ != end_ && isDigit(*p_)) mantissa = mantissa * 10 + static_cast<unsigned>(*p_++ - '0');
  }
  std::size_t integerDigits = static_cast<std::size_t>(p_ - digits);
  std::size_t fractionDigits = 0;
  if (p_ != end_ && *p_ == '.') {
    ++p_;
    if (p_ == end_ || !isDigit(*p_)) return fail(p_, "invalid number");
    const char* fraction = p_;
    while (p_ != end_ && isDigit(*p_)) mantissa = mantissa * 10 + static_cast<unsigned>(*p_++ - '0');
    fractionDigits = static_cast<std::size_t>(p_ - fraction);
  }
  bool exponent = false;
  if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
    exponent = true;
    ++p_;
    if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_ || !isDigit(*p_)) return fail(p_, "invalid number");
    while (p_ != end_ && isDigit(*p_)) ++p_;
  }
  double value;
  // Up to 15 digits the mantissa is exact and 10^k (k <= 22) is exact, so one division is
  // correctly rounded; everything else goes through the general conversion.
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (!exponent && integerDigits + fractionDigits <= 15) {
    value = static_cast<double>(mantissa);
    if (fractionDigits > 0) value /= kPowers[fractionDigits];
  } else {
    value = decimalTextToDouble(std::string_view(digits, static_cast<std::size_t>(p_ - digits)));
  }
  out = negative ? -value : value;
  return true;
}

// The text is a view of the input when it holds no escape, otherwise of scratch_.
bool JsonReader::string(std::string_view& text) {
  const char* const opening = ++p_;
  const char* run = p_;
  bool highBytes = false;
  bool escaped = false;
  for (;;) {
    while (p_ != end_ && !kStringStops[static_cast<unsigned char>(*p_)]) ++p_;
    if (p_ == end_) return fail(opening, "unterminated string");
    const unsigned char c = static_cast<unsigned char>(*p_);
    if (c == '"') break;
    if (c >= 0x80) {
      highBytes = true;
      ++p_;
      continue;
    }
    if (c < 0x20) return fail(p_, "control character in string");
    // A backslash: from here on the text is collected in scratch_.
    if (!escaped) {
      scratch_.clear();
      escaped = true;
    }
    scratch_.append(run, static_cast<std::size_t>(p_ - run));
    ++p_;
    if (p_ == end_) return fail(opening, "unterminated string");
    const char letter = *p_++;
    switch (letter) {
      case '"':
        scratch_.push_back('"');
        break;
      case '\\':
        scratch_.push_back('\\');
        break;
      case '/':
        scratch_.push_back('/');
        break;
      case 'b':
        scratch_.push_back('\b');
        break;
      case 'f':
        scratch_.push_back('\f');
        break;
      case 'n':
        scratch_.push_back('\n');
        break;
      case 'r':
        scratch_.push_back('\r');
        break;
      case 't':
        scratch_.push_back('\t');
        break;
      case 'u':
        if (!unicodeEscape()) return false;
        break;
      default:
        return fail(p_, "invalid escape");
    }
    run = p_;
  }
  const char* const closing = p_++;
  if (escaped) {
    scratch_.append(run, static_cast<std::size_t>(closing - run));
    text = scratch_;
  } else {
    text = std::string_view(opening, static_cast<std::size_t>(closing - opening));
  }
  // Escapes always add well-formed UTF-8, so only texts with raw high bytes need the check.
  if (highBytes && !isValidUtf8(text)) return fail(p_, "string is not valid UTF-8");
  return true;
}

// Four hexadecimal digits at p_; false (with the error set) when they are not there.
bool JsonReader::hexUnit(std::uint32_t& unit) {
  if (end_ - p_ < 4) return fail(p_, "truncated \\u escape");
  unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hexValue(p_[i]);
    if (digit < 0) return fail(p_ + i + 1, "invalid \\u escape");
    unit = unit * 16 + static_cast<std::uint32_t>(digit);
  }
  p_ += 4;
  return true;
}

// After "\u": one unit, or a surrogate pair written as two escapes. Lone surrogates become U+FFFD.
bool JsonReader::unicodeEscape() {
  std::uint32_t unit;
  if (!hexUnit(unit)) return false;
  if (unit >= 0xD800 && unit <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
    const char* const second = p_;
    p_ += 2;
    std::uint32_t low;
    if (!hexUnit(low)) return false;
    if (low >= 0xDC00 && low <= 0xDFFF) {
      appendUtf8(scratch_, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      return true;
    }
    p_ = second;  // not a low surrogate: it is read again as an escape of its own
  }
  if (unit >= 0xD800 && unit <= 0xDFFF) ++loneSurrogates_;
  appendUtf8(scratch_, unit);  // lone surrogates are written as U+FFFD
  return true;
}

bool JsonReader::array(Json& out, int depth) {
  bool empty;
  arrayBegin(empty);
  if (empty) {
    out = Json::array();
    return true;
  }
  const std::size_t start = elements_.size();
  for (bool more = true; more;) {
    Json element;
    if (!value(element, depth + 1)) return false;
    elements_.push_back(std::move(element));
    if (!elementEnd(more)) return false;
  }
  std::vector<Json> list;
  list.reserve(elements_.size() - start);
  list.insert(list.end(), std::make_move_iterator(elements_.begin() + static_cast<std::ptrdiff_t>(start)),
              std::make_move_iterator(elements_.end()));
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(start), elements_.end());
  out = Json(std::move(list));
  return true;
}

bool JsonReader::object(Json& out, int depth) {
  bool empty;
  objectBegin(empty);
  if (empty) {
    out = Json::object();
    return true;
  }
  const std::size_t start = members_.size();
  const auto level = static_cast<std::size_t>(depth);
  if (indexes_.size() <= level) indexes_.resize(level + 1);
  indexes_[level].clear();
  for (bool more = true; more;) {
    std::string_view keyText;
    if (!memberKey(keyText)) return false;
    std::string key(keyText);
    // The key is looked up before its value is read: nested objects use the deeper indexes and
    // the stack above ours, so our members and our index stay as they are.
    const std::size_t count = members_.size() - start;
    long long existing = -1;
    if (count >= kIndexedObjectSize) {
      existing = indexes_[level].findOrAdd(key, members_.data() + start, count);
    } else {
      const Json::Member* ours = members_.data() + start;
      for (std::size_t i = 0; i < count; ++i) {
        if (ours[i].first == key) {
          existing = static_cast<long long>(i);
          break;
        }
      }
    }
    Json member;
    if (!value(member, depth + 1)) return false;
    if (existing >= 0) {
      members_[start + static_cast<std::size_t>(existing)].second = std::move(member);
    } else {
      members_.emplace_back(std::move(key), std::move(member));
    }
    if (!memberEnd(more)) return false;
  }
  out = Json::object();
  auto& list = out.objectMembers();
  list.reserve(members_.size() - start);
  list.insert(list.end(), std::make_move_iterator(members_.begin() + static_cast<std::ptrdiff_t>(start)),
              std::make_move_iterator(members_.end()));
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(start), members_.end());
  indexes_[level].clear();
  return true;
}

Result<Json> Json::parse(std::string_view text) { return JsonReader(text).parseDocument(); }

}  // namespace brivane::core
