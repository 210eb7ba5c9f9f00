// Chart number texts, computed on decimal digit strings so that rounding follows the written digits,
// and label elision counted in UTF-16 units.
#include "layout/chart/chart_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/number_text.h"
#include "core/digit_strings.h"
#include "core/utf.h"

namespace brivane::layout::chart {
namespace {

// Integer digits as kept in a DigitSplit: no leading zeros, "0" for nothing.
std::string integerPart(const std::string& digits) { return digits.empty() ? "0" : stripLeadingZeros(digits); }

// 10^exponent divides x without becoming 0 or subnormal: numbers near the smallest doubles are scaled up
// first, so a mantissa is found for them too.
double mantissaOf(double x, std::int32_t exponent) {
  constexpr std::int32_t kLowest = -300;
  constexpr std::int32_t kShift = 30;
  // For an x near 5e-320 this divides about 5e-290 by 10^-290, both of them normal doubles.
  if (exponent < kLowest) return (x * 1e30) / std::pow(10.0, exponent + kShift);
  return x / std::pow(10.0, exponent);
}

std::string exponentText(std::int32_t exponent) {
  std::string out(1, exponent < 0 ? '-' : '+');
  // Widened first because the absolute value of the smallest int32 does not fit in 32 bits.
  const std::string digits = std::to_string(std::abs(static_cast<std::int64_t>(exponent)));
  if (digits.size() < 2) out += '0';
  out += digits;
  return out;
}

}  // namespace

// Works on the magnitude throughout and puts the sign in front at the end, so rounding is the same
// for x and -x.
std::string formatChartNumber(double x) {
  if (!std::isfinite(x)) return "";
  if (x == 0) return "0";
  const double magnitude = std::fabs(x);
  const auto exponent = static_cast<std::int32_t>(std::floor(std::log10(magnitude)));

  std::string body;
  if (exponent < -4 || exponent > 10) {
    body = formatScientific(magnitude, exponent);
  } else {
    // The decimals shrink as the integer part grows, which keeps 11 significant digits: 1234.5 has
    // exponent 3, gets 7 decimals, and "1234" with "5000000" is trimmed to "1234,5".
    DigitSplit split = splitFixedDigits(magnitude, std::max(0, 10 - exponent));
    if (split.integerDigits.size() >= 12) {
      // Rounding reached 10^11.
      body = formatScientific(magnitude, exponent);
    } else {
      body = std::move(split.integerDigits);
      const std::string fraction = core::trimTrailingZeros(std::move(split.fractionDigits));
      if (!fraction.empty()) body += ',' + fraction;
    }
  }
  return x < 0 ? '-' + body : body;
}

std::string formatAxisNumber(double x) {
  if (!std::isfinite(x)) return "";
  if (std::fabs(x) < 10000) return formatChartNumber(x);
  if (std::fabs(x) < 1000000) {
    // Halves round towards positive infinity, so 12250 gives "12,3k" but -12250 gives "-12,2k".
    const double thousands = std::floor(x / 1000 * 10 + 0.5) / 10;
    // Rounding can reach 1000: 999960 would read "1000k", so it falls through to the millions and
    // becomes "1M".
    if (std::fabs(thousands) < 1000) return formatChartNumber(thousands) + "k";
  }
  return formatChartNumber(std::floor(x / 1000000 * 10 + 0.5) / 10) + "M";
}

std::string formatOptionalNumber(const std::optional<double>& value) {
  return value ? formatChartNumber(*value) : std::string();
}

// Rounds on text instead of arithmetic. 1.005 is stored slightly below its written value, but its
// 15-digit text is "1.00500000000000", so two decimals give "1" and "01".
DigitSplit splitFixedDigits(double x, std::int32_t fractionDigits) {
  const std::size_t n = fractionDigits > 0 ? static_cast<std::size_t>(fractionDigits) : 0;
  const double magnitude = std::fabs(x);
  const std::string text =
      magnitude == 0 || !std::isfinite(magnitude) ? "0" : expandExponent(core::numberToPrecision(magnitude, 15));
  const std::size_t point = text.find('.');
  const std::string integer = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);

  DigitSplit split;
  if (fraction.size() > n) {
    // Integer and kept fraction digits are joined so that a carry can run across the decimal
    // point; 9.996 to two decimals becomes "999", then "1000".
    std::string digits = integer + fraction.substr(0, n);
    if (fraction[n] > '4') core::incrementDigits(digits);
    // Counted from the end, because a carry may have made the string one digit longer.
    split.integerDigits = integerPart(digits.substr(0, digits.size() - n));
    split.fractionDigits = digits.substr(digits.size() - n);
  } else {
    split.integerDigits = integerPart(integer);
    split.fractionDigits = fraction;
    // The text has fewer decimals than asked for, so zeros fill it up to exactly n.
    split.fractionDigits.resize(n, '0');
  }
  return split;
}

// Scales x to a mantissa in [1, 10), rounds it with splitFixedDigits and adjusts the exponent to
// match. The two corrections below are needed because log10 can round across a power of ten,
// leaving the given exponent one too low or too high.
std::string formatScientific(double x, std::int32_t exponent) {
  const double m = mantissaOf(x, exponent);
  const double b = m >= 10 ? m / 10 : m;
  const double c = b < 1 ? b * 10 : b;
  std::int64_t shown = m >= 10 ? std::int64_t{exponent} + 1 : exponent;

  DigitSplit split = splitFixedDigits(c, 5);
  if (split.integerDigits.size() < 2) {
    if (b < 1) --shown;
  } else {
    // Rounding reached 10.
    split = splitFixedDigits(c / 10, 5);
    // For 9.999999E+11 the mantissa rounds to 10.00000, so it is divided by 10 and the exponent
    // becomes 12. When b was below 1, this increase cancels the decrease owed for that case, and
    // the exponent stays.
    if (!(b < 1)) ++shown;
  }

  std::string out = std::move(split.integerDigits);
  const std::string fraction = core::trimTrailingZeros(std::move(split.fractionDigits));
  if (!fraction.empty()) out += ',' + fraction;
  out += 'E';
  out += exponentText(static_cast<std::int32_t>(shown));
  return out;
}

std::string expandExponent(const std::string& text) {
  const std::size_t mark = text.find_first_of("eE");
  if (mark == std::string::npos) return text;

  std::string_view power = std::string_view(text).substr(mark + 1);
  // std::from_chars accepts a minus sign but no plus sign.
  if (!power.empty() && power.front() == '+') power.remove_prefix(1);
  std::int32_t exponent = 0;
  const auto [end, error] = std::from_chars(power.data(), power.data() + power.size(), exponent);
  // Not a number text this function is meant for.
  if (error != std::errc() || end != power.data() + power.size()) return text;

  const std::string_view mantissa = std::string_view(text).substr(0, mark);
  const std::size_t point = mantissa.find('.');
  const std::string_view integer = mantissa.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  std::string digits(integer);
  digits.append(fraction);

  // p is the place of the decimal point counted from the start of the joined digits: "1.25e1" has
  // p = 2 and gives "12.5".
  const std::int64_t p = std::int64_t{exponent} + static_cast<std::int64_t>(integer.size());
  if (p > 0) {
    const auto at = static_cast<std::size_t>(p);
    if (at < digits.size()) {
      digits.insert(at, 1, '.');
    } else {
      digits.append(at - digits.size(), '0');
    }
    return digits;
  }
  // With p at 0 or below, the point lies before all digits: "1.5e-7" has p = -6, so six zeros
  // stand between "0." and "15".
  std::string out = "0.";
  out.append(static_cast<std::size_t>(-p), '0');
  out += digits;
  return out;
}

// An empty string stays empty, which is why integerPart handles that case itself.
std::string stripLeadingZeros(const std::string& digits) {
  std::size_t first = 0;
  while (first + 1 < digits.size() && digits[first] == '0') ++first;
  return digits.substr(first);
}

std::string elideLabel(std::string_view text, std::size_t maxUnits) {
  const std::u16string units = core::utf8ToUtf16(text);
  if (units.size() <= maxUnits) return std::string(text);
  // No room even for the ellipsis, and maxUnits - 1 would wrap around to a huge number.
  if (maxUnits == 0) return {};
  // The ellipsis is one UTF-16 unit, so the result stays within maxUnits: "Enero" at 4 becomes
  // "Ene…".
  std::size_t keep = maxUnits - 1;
  // Never keep half of a surrogate pair.
  if (keep > 0 && units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;
  return core::utf16ToUtf8(std::u16string_view(units).substr(0, keep)) + "\u2026";
}

}  // namespace brivane::layout::chart
