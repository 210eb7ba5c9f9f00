// Rendering of a non-negative number through "0", "#" and "?" placeholders: fixed point with grouping,
// scaling and percent, scientific, and fractions. All rounding goes through the 15-digit decimal form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/numfmt/format_code.h"

namespace brivane::model::numfmt {

struct NumericText {
  std::string text;
  bool nonZero = false;  // a digit 1-9 is shown, or the value could not be shown
};

struct DecimalParts {
  std::string integerText;   // at least "0", no leading zeros
  std::string fractionText;  // exactly the requested number of digits
};

inline constexpr std::string_view kNumberErrorText = "#\xC2\xA1NUM!";  // "#¡NUM!"

NumericText renderNumeric(double x, const Section& section, const FormatLocale& locale, const DigitLayout& layout);
NumericText renderFixed(double x, const Section& section, const FormatLocale& locale, const DigitLayout& layout);
NumericText renderScientific(double x, const Section& section, const FormatLocale& locale, const DigitLayout& layout);
NumericText renderFraction(double x, const Section& section, const DigitLayout& layout);

// |x| rounded half away from zero to max(decimals, 0) decimals of its 15-significant-digit form.
DecimalParts decimalParts(double x, std::int32_t decimals);

// The same rounding into one reused string: integer digits (no leading zeros, at least one) followed by
// exactly `decimals` fraction digits; returns the number of integer digits.
std::size_t roundedDigits(double x, std::size_t decimals, std::string& digits);

// "1.5e+3" -> "1500"; text of any other shape comes back unchanged.
std::string expandExponent(std::string_view text);

std::string renderIntegerDigits(std::string_view digits, const std::vector<char>& placeholders, bool grouping,
                                const FormatLocale& locale);
std::string groupDigits(std::string_view digits, char separator);
std::string trimFractionDigits(std::string_view digits, const std::vector<char>& placeholders);
std::vector<std::string> splitIntegerDigits(std::string_view digits, const std::vector<char>& placeholders);

// x / 10^e without overflowing 10^-e for tiny e.
double dividePow10(double x, std::int32_t e);

}  // namespace brivane::model::numfmt
