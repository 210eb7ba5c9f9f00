// A double rounded to 15 significant digits as a value, without writing the digits out: the same number
// as reading back numberToPrecision(x, 15). The digits are rounded half up on the exact binary value and
// the result is the double nearest to them. Most magnitudes are handled in 128-bit integers; the rest go
// through correctly rounded digit expansions in stack buffers.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/decimal_text.h"
#include "core/number_text.h"

namespace brivane::core {
namespace {

using Wide = unsigned __int128;

constexpr int kDigits = 15;
constexpr std::uint64_t kLowest = 100'000'000'000'000;    // 10^14: the smallest 15-digit number
constexpr std::uint64_t kBeyond = 1'000'000'000'000'000;  // 10^15

constexpr std::array<Wide, 39> kPowersOfTen = [] {
  std::array<Wide, 39> table{};
  Wide p = 1;
  for (auto& entry : table) {
    entry = p;
    p *= 10;
  }
  return table;
}();

// The powers of ten that doubles hold exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// significand × 2^shift × 10^k split into its whole part and whether the rest is at least one half;
// false when a step would not fit in 128 bits.
bool scaledParts(std::uint64_t significand, int shift, int k, Wide& whole, bool& half) {
  if (k >= 0) {
    if (k > 22) return false;  // 10^22 < 2^74, so the product stays below 2^127
    const Wide product = static_cast<Wide>(significand) * kPowersOfTen[static_cast<std::size_t>(k)];
    if (shift >= 0) {
      if (shift > 0 && (shift >= 127 || (product >> (128 - shift)) != 0)) return false;
      whole = product << shift;
      half = false;
      return true;
    }
    const int s = -shift;
    if (s >= 127) return false;
    whole = product >> s;
    const Wide rest = product & ((static_cast<Wide>(1) << s) - 1);
    half = rest >= (static_cast<Wide>(1) << (s - 1));
    return true;
  }
  const std::size_t j = static_cast<std::size_t>(-k);
  if (j >= kPowersOfTen.size()) return false;
  Wide value = significand;
  Wide divisor = kPowersOfTen[j];
  if (shift >= 0) {
    if (shift > 74) return false;  // significand < 2^53
    value <<= shift;
  } else {
    const int s = -shift;
    if (s >= 127 || (divisor >> (127 - s)) != 0) return false;
    divisor <<= s;
  }
  whole = value / divisor;
  const Wide rest = value % divisor;
  half = rest >= divisor - rest;
  return true;
}

// a > 0 finite, rounded half up to 15 significant digits: digits × 10^(exponent - 14), with the digits
// between 10^14 and 10^15 - 1.
bool roundByIntegers(double a, std::uint64_t& digits, int& exponent) {
  int binaryExponent;
  const double fraction = std::frexp(a, &binaryExponent);  // a = fraction × 2^binaryExponent, 0.5 <= fraction < 1
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int shift = binaryExponent - 53;
  // floor(log10(2^(binaryExponent - 1))): the decimal exponent of a, or one less.
  int decimal = static_cast<int>(std::floor((binaryExponent - 1) * 0.30102999566398120));
  for (int attempt = 0; attempt < 3; ++attempt) {
    Wide whole;
    bool half;
    if (!scaledParts(significand, shift, kDigits - 1 - decimal, whole, half)) return false;
    if (whole >= kBeyond) {
      ++decimal;
      continue;
    }
    if (whole < kLowest) {
      --decimal;
      continue;
    }
    digits = static_cast<std::uint64_t>(whole) + (half ? 1 : 0);
    exponent = decimal;
    if (digits == kBeyond) {
      digits = kLowest;
      ++exponent;
    }
    return true;
  }
  return false;
}

// The significant digits of a positive finite number correctly rounded to precision + 1 digits; returns
// their count and sets the decimal exponent of the first.
std::size_t expansion(double a, int precision, char* digits, int& exponent) {
  char text[820];
  const auto written = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, precision);
  std::size_t count = 0;
  const char* p = text;
  for (; p < written.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  ++p;  // the 'e'
  if (p < written.ptr && *p == '+') ++p;
  std::from_chars(p, written.ptr, exponent);
  return count;
}

// The same rounding for every magnitude: 35 correctly rounded digits decide it unless the digits after
// the 15th read exactly 5 or 4999...9, where the exact expansion decides.
void roundByExpansion(double a, std::uint64_t& digits, int& exponent) {
  char buffer[800];
  std::size_t count = expansion(a, kDigits + 19, buffer, exponent);
  std::size_t end = count;
  while (end > kDigits && buffer[end - 1] == '0') --end;
  const std::string_view tail(buffer + kDigits, end - kDigits);
  if (tail == "5" || tail == "49999999999999999999") count = expansion(a, 779, buffer, exponent);
  digits = 0;
  for (std::size_t i = 0; i < kDigits; ++i) digits = digits * 10 + static_cast<std::uint64_t>(buffer[i] - '0');
  if (count > kDigits && buffer[kDigits] >= '5') {
    ++digits;
    if (digits == kBeyond) {
      digits = kLowest;
      ++exponent;
    }
  }
}

// The double nearest to digits × 10^power (digits below 2^53): one exact operation when the power of ten
// is exact, otherwise the correctly rounded reading of the decimal text.
double nearestDouble(std::uint64_t digits, int power) {
  if (power >= 0 && power <= 22) return static_cast<double>(digits) * kExactPowers[power];
  if (power < 0 && power >= -22) return static_cast<double>(digits) / kExactPowers[-power];
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(digits), power);
  return decimalTextToDouble(std::string_view(text, static_cast<std::size_t>(length)));
}

}  // namespace

double roundToFifteenDigits(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  const double a = std::fabs(x);
  std::uint64_t digits;
  int exponent;
  if (!roundByIntegers(a, digits, exponent)) roundByExpansion(a, digits, exponent);
  const double rounded = nearestDouble(digits, exponent - (kDigits - 1));
  return x < 0 ? -rounded : rounded;
}

int compareNearAtFifteenDigits(double a, double b) {
  constexpr double kExactWhole = 9007199254740992.0;  // 2^53
  const auto exactWhole = [](double x) { return std::fabs(x) <= kExactWhole && std::trunc(x) == x; };
  if (exactWhole(a) && exactWhole(b)) return a < b ? -1 : 1;
  const double x = roundToFifteenDigits(a);
  const double y = roundToFifteenDigits(b);
  return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace brivane::core
