// std::to_chars gives the shortest digits and correctly rounded expansions; it rounds exact ties to
// even, so the half-up rounding of toFixed and toPrecision is decided here on exact digits.
#include "core/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/ascii.h"
#include "core/decimal_text.h"
#include "core/digit_strings.h"
#include "core/unicode.h"
#include "core/utf.h"

namespace brivane::core {
namespace {

// Significant digits (no point, no leading zero) and the decimal exponent of the first digit.
struct Digits {
  std::string digits;
  int exponent = 0;
};

// Digits of a positive finite number in scientific form; precision < 0 asks for the shortest form.
Digits scientificDigits(double value, int precision) {
  char buffer[820];
  const auto result = precision < 0
                          ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific)
                          : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  Digits out;
  out.digits.reserve(e);
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') out.digits.push_back(text[i]);
  }
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), out.exponent);
  return out;
}

// Number of binary digits after the point in the exact value of a positive finite double.
int binaryFractionDigits(double value) {
  int exponent;
  const double fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent, 0.5 <= fraction < 1
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int lowest = exponent - 53 + std::countr_zero(significand);
  return lowest < 0 ? -lowest : 0;
}

std::string toFixedText(double value, int precision) {
  char buffer[160];  // below 1e21: at most 21 integer digits, the point and 100 decimals
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  return std::string(buffer, result.ptr);
}

bool isAsciiDigitOfBase(char c, int base) {
  if (base == 16) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return c >= '0' && c < '0' + base;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// An integer in base 2, 8 or 16, rounded to the nearest double with ties to even.
double readPowerOfTwoBase(std::string_view digits, int base) {
  const int bitsPerDigit = base == 2 ? 1 : base == 8 ? 3 : 4;
  std::uint64_t mantissa = 0;  // the first 64 significant bits at most
  int kept = 0;                // significant bits in mantissa
  long long dropped = 0;       // significant bits beyond those
  bool stickyBits = false;     // any 1 among the dropped bits after the first dropped one
  int firstDropped = -1;       // the first dropped bit, -1 while none
  for (const char c : digits) {
    const int value = digitValue(c);
    for (int bit = bitsPerDigit - 1; bit >= 0; --bit) {
      const int b = (value >> bit) & 1;
      if (kept == 0 && b == 0) continue;  // leading zeros
      if (kept < 54) {
        mantissa = (mantissa << 1) | static_cast<unsigned>(b);
        ++kept;
      } else {
        if (firstDropped < 0) {
          firstDropped = b;
        } else if (b) {
          stickyBits = true;
        }
        ++dropped;
      }
    }
  }
  if (kept == 0) return 0.0;
  // Round the kept bits to 53: with 54 kept, the 54th is the rounding bit.
  long long shift = dropped;
  if (kept == 54) {
    const bool half = mantissa & 1;
    const bool rest = firstDropped == 1 || stickyBits;
    mantissa >>= 1;
    ++shift;
    if (half && (rest || (mantissa & 1))) ++mantissa;  // 2^53 after a carry is still exact
  }
  if (shift > 2000) return std::numeric_limits<double>::infinity();
  return std::ldexp(static_cast<double>(mantissa), static_cast<int>(shift));
}

// The ECMAScript StrDecimalLiteral without sign: digits, optional "." digits, at least one digit,
// optional exponent with at least one digit.
bool isDecimalLiteral(std::string_view s) {
  std::size_t i = 0;
  std::size_t mantissaDigits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exponentStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == exponentStart) return false;
  }
  return i == s.size();
}

double readTrimmedAscii(std::string_view s) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (s.empty()) return 0.0;
  if (s.size() >= 2 && s[0] == '0') {
    const char prefix = static_cast<char>(s[1] | 0x20);
    const int base = prefix == 'b' ? 2 : prefix == 'o' ? 8 : prefix == 'x' ? 16 : 0;
    if (base != 0) {
      const std::string_view digits = s.substr(2);
      if (digits.empty()) return nan;
      for (const char c : digits) {
        if (!isAsciiDigitOfBase(c, base)) return nan;
      }
      return readPowerOfTwoBase(digits, base);
    }
  }
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return nan;
  double value;
  if (s == "Infinity") {
    value = std::numeric_limits<double>::infinity();
  } else if (isDecimalLiteral(s)) {
    value = decimalTextToDouble(s);
  } else {
    return nan;
  }
  return negative ? -value : value;
}

}  // namespace

std::string numberToString(double x) {
  if (std::isnan(x)) return "NaN";
  if (x == 0) return "0";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  std::string out = x < 0 ? "-" : "";
  const Digits d = scientificDigits(std::fabs(x), -1);
  const int k = static_cast<int>(d.digits.size());
  const int n = d.exponent + 1;
  if (k <= n && n <= 21) {
    out += d.digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(d.digits, 0, static_cast<std::size_t>(n));
    out += '.';
    out.append(d.digits, static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += d.digits;
  } else {
    out += d.digits[0];
    if (k > 1) {
      out += '.';
      out.append(d.digits, 1);
    }
    out += n - 1 >= 0 ? "e+" : "e-";
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

double stringToNumber(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const bool ascii = std::none_of(bytes, bytes + text.size(), [](unsigned char c) { return c >= 0x80; });
  if (ascii) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isAsciiSpace(text[first])) ++first;
    while (last > first && isAsciiSpace(text[last - 1])) --last;
    return readTrimmedAscii(text.substr(first, last - first));
  }
  const std::u32string codePoints = utf8ToUtf32(text);
  std::size_t first = 0;
  std::size_t last = codePoints.size();
  while (first < last && isUnicodeSpace(codePoints[first])) ++first;
  while (last > first && isUnicodeSpace(codePoints[last - 1])) --last;
  std::string trimmed;
  trimmed.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) {
    if (codePoints[i] > 0x7F) return std::numeric_limits<double>::quiet_NaN();
    trimmed.push_back(static_cast<char>(codePoints[i]));
  }
  return readTrimmedAscii(trimmed);
}

std::string numberToFixed(double x, int fractionDigits) {
  const int f = std::clamp(fractionDigits, 0, 100);
  if (std::isnan(x)) return "NaN";
  if (std::fabs(x) >= 1e21) return numberToString(x);
  const std::string sign = x < 0 ? "-" : "";
  const double a = std::fabs(x);
  // |x| * 10^f is exactly half-way between two integers only when the exact value has f + 1 decimals
  // (equivalently f + 1 binary fraction digits); then the exact expansion is rounded up by hand.
  // Otherwise to_chars's correct rounding never meets a tie and agrees with half up.
  if (a != 0 && binaryFractionDigits(a) == f + 1) {
    std::string exact = toFixedText(a, f + 1);  // ends in 5
    exact.pop_back();
    if (f == 0) exact.pop_back();  // the point
    std::string digits;
    for (const char c : exact) {
      if (c != '.') digits.push_back(c);
    }
    incrementDigits(digits);
    if (f == 0) return sign + digits;
    const std::size_t integerDigits = digits.size() - static_cast<std::size_t>(f);
    return sign + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
  }
  return sign + toFixedText(a, f);
}

std::string numberToPrecision(double x, int digits) {
  const int p = std::clamp(digits, 1, 100);
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  std::string out = x < 0 ? "-" : "";
  const double a = std::fabs(x);
  std::string m;
  int e = 0;
  if (a == 0) {
    m.assign(static_cast<std::size_t>(p), '0');
  } else {
    // p + 20 correctly rounded digits decide the rounding at p, unless what follows the p-th digit
    // reads exactly 5 or 4999...9 there; then the exact expansion (at most 767 digits) decides.
    Digits d = scientificDigits(a, p + 19);
    std::string_view tail = std::string_view(d.digits).substr(static_cast<std::size_t>(p));
    const std::size_t tailEnd = tail.find_last_not_of('0');
    const std::string_view significantTail = tailEnd == std::string_view::npos ? "" : tail.substr(0, tailEnd + 1);
    if (significantTail == "5" || significantTail == "49999999999999999999") {
      d = scientificDigits(a, 780);
      tail = std::string_view(d.digits).substr(static_cast<std::size_t>(p));
    }
    const bool roundUp = !tail.empty() && tail[0] >= '5';
    m = d.digits.substr(0, static_cast<std::size_t>(p));
    e = d.exponent;
    if (roundUp) {
      incrementDigits(m);
      if (m.size() > static_cast<std::size_t>(p)) {
        m.pop_back();
        ++e;
      }
    }
  }
  if (e < -6 || e >= p) {
    out += m[0];
    if (p > 1) {
      out += '.';
      out.append(m, 1);
    }
    out += e >= 0 ? "e+" : "e-";
    out += std::to_string(std::abs(e));
  } else if (e == p - 1) {
    out += m;
  } else if (e >= 0) {
    out.append(m, 0, static_cast<std::size_t>(e + 1));
    out += '.';
    out.append(m, static_cast<std::size_t>(e + 1));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-(e + 1)), '0');
    out += m;
  }
  return out;
}

}  // namespace brivane::core
