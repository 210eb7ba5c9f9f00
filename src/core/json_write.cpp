// The JSON writer: one growing output buffer, no locale, no printf. Numbers are whole integers when
// they are exact below 2^53, otherwise the shortest text that reads back to the same double.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/json.h"

namespace brivane::core {
namespace {

// What a byte of a string becomes: 0 copied as is, 'u' the \u00XX form, else the letter after "\".
constexpr std::array<char, 256> kEscapes = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['"'] = '"';
  table['\\'] = '\\';
  table['\b'] = 'b';
  table['\f'] = 'f';
  table['\n'] = 'n';
  table['\r'] = 'r';
  table['\t'] = 't';
  return table;
}();

constexpr double kExactPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A number from 1 up to 1e15 that is the double nearest to a decimal of at most 15 significant digits:
// that decimal is the shortest text reading back to it (no other decimal of 15 digits or fewer reads
// back to the same double), and fixed notation is shorter than scientific for it. Written here in that
// form, or false for the general conversion.
bool shortDecimal(double x, char*& out) {
  const double a = std::fabs(x);
  if (!(a >= 1 && a < 1e15)) return false;
  int wholeDigits = 1;
  while (wholeDigits < 15 && a >= kExactPowers[wholeDigits]) ++wholeDigits;
  for (int decimals = 1; wholeDigits + decimals <= 15; ++decimals) {
    const double scale = kExactPowers[decimals];
    const double digits = std::nearbyint(a * scale);
    if (digits / scale != a) continue;  // one correctly rounded division: does the decimal read back as a?
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, static_cast<long long>(digits)).ptr;
    if (end - text != wholeDigits + decimals) return false;
    if (x < 0) *out++ = '-';
    std::memcpy(out, text, static_cast<std::size_t>(wholeDigits));
    out += wholeDigits;
    *out++ = '.';
    std::memcpy(out, text + wholeDigits, static_cast<std::size_t>(decimals));
    out += decimals;
    return true;
  }
  return false;
}

}  // namespace

char* writeNumberText(char* out, double x) {
  if (std::isnan(x)) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  if (std::isinf(x)) {
    // JSON has no infinity, but a number past the double range reads back as one (here, in
    // JavaScript and in Python), where null would lose it.
    const std::string_view text = x > 0 ? "1e99999" : "-1e99999";
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  if (x == std::floor(x) && std::fabs(x) < 9007199254740992.0) {
    return std::to_chars(out, out + 32, static_cast<long long>(x)).ptr;  // -0 becomes 0
  }
  if (shortDecimal(x, out)) return out;
  // Plain to_chars picks the shorter of the fixed and scientific forms of the shortest digits; large
  // whole numbers in fixed form get their exact digits.
  return std::to_chars(out, out + 32, x).ptr;
}

namespace {

// The text with the escapes of the table, handed to `raw` in runs. Each byte is escaped alone, so a
// text escaped piece by piece gives the same bytes as escaped whole.
template <class Raw>
void writeEscaped(std::string_view text, Raw&& raw) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char escape = kEscapes[bytes[i]];
    if (escape == 0) continue;
    raw(text.data() + runStart, i - runStart);
    runStart = i + 1;
    if (escape == 'u') {
      static constexpr char kHex[] = "0123456789abcdef";
      const char sequence[6] = {'\\', 'u', '0', '0', kHex[bytes[i] >> 4], kHex[bytes[i] & 0xF]};
      raw(sequence, 6);
    } else {
      const char sequence[2] = {'\\', escape};
      raw(sequence, 2);
    }
  }
  raw(text.data() + runStart, size - runStart);
}

// The same in double quotes.
template <class Raw>
void writeQuoted(std::string_view text, Raw&& raw) {
  raw("\"", 1);
  writeEscaped(text, raw);
  raw("\"", 1);
}

class Writer {
 public:
  explicit Writer(int indent) : indent_(indent) {}

  std::string finish() {
    out_.resize(length_);
    return std::move(out_);
  }

  void value(const Json& v, int level) {
    switch (v.kind()) {
      case Json::Kind::Null:
        raw("null", 4);
        break;
      case Json::Kind::Bool:
        if (v.asBool(false)) {
          raw("true", 4);
        } else {
          raw("false", 5);
        }
        break;
      case Json::Kind::Number:
        number(v.asNumber(0.0));
        break;
      case Json::Kind::String:
        string(v.stringValue());
        break;
      case Json::Kind::Array: {
        const auto& elements = v.elements();
        if (elements.empty()) {
          raw("[]", 2);
          break;
        }
        byte('[');
        bool first = true;
        for (const auto& element : elements) {
          if (!first) byte(',');
          first = false;
          lineBreak(level + 1);
          value(element, level + 1);
        }
        lineBreak(level);
        byte(']');
        break;
      }
      case Json::Kind::Object: {
        const auto& members = v.members();
        if (members.empty()) {
          raw("{}", 2);
          break;
        }
        byte('{');
        bool first = true;
        for (const auto& [key, member] : members) {
          if (!first) byte(',');
          first = false;
          lineBreak(level + 1);
          string(key);
          if (indent_ < 0) {
            byte(':');
          } else {
            raw(": ", 2);
          }
          value(member, level + 1);
        }
        lineBreak(level);
        byte('}');
        break;
      }
    }
  }

 private:
  char* reserve(std::size_t count) {
    if (out_.size() - length_ < count) out_.resize(std::max(out_.size() * 2, length_ + count + 256));
    return out_.data() + length_;
  }

  void raw(const char* bytes, std::size_t count) {
    std::memcpy(reserve(count), bytes, count);
    length_ += count;
  }

  void byte(char c) {
    *reserve(1) = c;
    ++length_;
  }

  void lineBreak(int level) {
    if (indent_ < 0) return;
    const std::size_t spaces = static_cast<std::size_t>(level) * static_cast<std::size_t>(indent_);
    char* p = reserve(spaces + 1);
    *p = '\n';
    std::memset(p + 1, ' ', spaces);
    length_ += spaces + 1;
  }

  void number(double x) {
    char* p = reserve(kNumberTextBytes);
    length_ += static_cast<std::size_t>(writeNumberText(p, x) - p);
  }

  void string(const std::string& text) {
    reserve(text.size() + 2);
    writeQuoted(text, [this](const char* bytes, std::size_t count) { raw(bytes, count); });
  }

  int indent_;
  std::string out_;
  std::size_t length_ = 0;
};

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  const std::size_t needed = out.size() + text.size() + 2;
  if (needed > out.capacity()) out.reserve(std::max(needed + text.size() / 8 + 64, out.capacity() * 2));
  writeQuoted(text, [&out](const char* bytes, std::size_t count) { out.append(bytes, count); });
}

void appendJsonStringPiece(std::string& out, std::string_view text) {
  writeEscaped(text, [&out](const char* bytes, std::size_t count) { out.append(bytes, count); });
}

std::string Json::dump(int indent) const {
  Writer writer(indent);
  writer.value(*this, 0);
  return writer.finish();
}

}  // namespace brivane::core
