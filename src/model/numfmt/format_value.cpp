// Section choice (by sign or by bracketed conditions), the General format, text sections and booleans.
#include "model/numfmt/format_value.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/numfmt/digit_render.h"

namespace brivane::model::numfmt {
namespace {

// NaN on either side satisfies only `notEqual`, so a "[<>5]" section still accepts it while the
// ordered comparisons and `equal` turn it down.
bool conditionHolds(const Condition& condition, double x) {
  const double v = condition.value;
  if (std::isnan(x) || std::isnan(v)) return condition.op == CompareOp::notEqual;
  switch (condition.op) {
    case CompareOp::less:
      return x < v;
    case CompareOp::greater:
      return x > v;
    case CompareOp::equal:
      return x == v;
    case CompareOp::lessEqual:
      return x <= v;
    case CompareOp::greaterEqual:
      return x >= v;
    case CompareOp::notEqual:
      return x != v;
  }
  // Reached only if `op` holds a value outside the enumerators; such a condition never matches.
  return false;
}

// The tokens that General and text sections show as written; false for the others.
bool appendPlainToken(std::string& out, const Token& token, const FormatLocale& locale) {
  switch (token.kind) {
    case TokenKind::literal:
      out += token.text;
      return true;
    case TokenKind::percent:
      out += '%';
      return true;
    case TokenKind::decimalPoint:
      out += locale.decimalSeparator;
      return true;
    case TokenKind::thousands:
      out += locale.thousandsSeparator;
      return true;
    case TokenKind::slash:
      out += '/';
      return true;
    default:
      return false;
  }
}

// The parse of the code this thread formatted with last: a column of cells shares one code, so most
// calls skip the cache's lock and hash. The entry only holds a reference to an immutable parse.
const ParsedFormat& parsedCode(std::string_view code, const FormatLocale& locale) {
  // The strings are owned copies because `code` and `locale.name` are views that may no longer be
  // valid by the next call on this thread.
  struct LastCode {
    std::string code;
    std::string localeName;
    std::shared_ptr<const ParsedFormat> parsed;
  };
  thread_local LastCode last;
  // The locale is recognised by name alone, so two records with the same name share one parse. A
  // hit returns the stored parse; a miss replaces it, and with it this thread's hold on the
  // previous one. A returned reference should therefore not be kept across a call with another
  // code or locale.
  if (!last.parsed || code != last.code || locale.name != last.localeName) {
    last.parsed = cachedFormat(code, locale);
    last.code.assign(code);
    last.localeName.assign(locale.name);
  }
  return *last.parsed;
}

// False means the section has nowhere to put digits, and formatWithSections then renders it as
// text or as literals instead of calling renderNumeric.
bool hasDigitPlaceholders(const DigitLayout& layout) {
  return !layout.integerDigits.empty() || !layout.fractionDigits.empty() || !layout.exponentDigits.empty();
}

// Integer and fraction digits of a General rendering, fraction without its trailing zeros.
void appendTrimmedDigits(std::string& out, std::string_view digits, std::size_t integerLength,
                         const FormatLocale& locale) {
  // `digits` carries no separator: the first `integerLength` characters are the integer part and
  // the rest the fraction. "12500" with length 2 gives "12,5" in a comma locale, while "1200"
  // gives "12" because an all-zero fraction drops the separator too.
  out.append(digits.substr(0, integerLength));
  const std::string_view fraction = digits.substr(integerLength);
  const std::size_t end = fraction.find_last_not_of('0');
  if (end != std::string_view::npos) {
    out += locale.decimalSeparator;
    out.append(fraction.substr(0, end + 1));
  }
}

}  // namespace

std::string_view booleanText(bool value, const FormatLocale& locale) {
  return value ? locale.trueWord : locale.falseWord;
}

// `exponentGuess` may be one off in either direction, since it comes from a floored logarithm or
// from a rounding that added a digit. The two adjustments below bring the mantissa into 1 to 10
// and move the exponent with it.
std::string generalScientific(double a, std::int32_t exponentGuess, const FormatLocale& locale,
                              std::size_t decimals) {
  const double q = dividePow10(a, exponentGuess);
  std::int32_t exponent = exponentGuess;
  double m = q;
  if (q >= 10) {
    m = q / 10;
    ++exponent;
  }
  double d = m;
  if (m < 1) {
    d = m * 10;
    --exponent;
  }
  std::string digits;
  std::size_t integerLength = roundedDigits(d, decimals, digits);
  // Rounding can carry the mantissa to 10: 9.999996 with 5 decimals becomes 10.00000, two integer
  // digits. Rounding a tenth of it instead gives 1.00000, and the raised exponent keeps the value
  // the same.
  if (integerLength > 1) {
    ++exponent;
    integerLength = roundedDigits(d / 10, decimals, digits);
  }
  std::string out;
  appendTrimmedDigits(out, digits, integerLength, locale);
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  const std::int32_t magnitude = exponent < 0 ? -exponent : exponent;
  // The exponent has at least two digits, so 0.00001 reads "1E-05"; three-digit exponents are
  // written whole.
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

std::string formatGeneral(double value, const FormatLocale& locale) {
  if (!std::isfinite(value)) return std::string(kNumberErrorText);
  // Zero has to leave before the logarithm, which would be minus infinity and could not be cast to
  // an integer. Negative zero also compares equal to 0 and so loses its sign.
  if (value == 0) return "0";
  const double a = std::fabs(value);
  const auto b = static_cast<std::int32_t>(std::floor(std::log10(a)));  // within -324..308
  std::string out;
  if (value < 0) out += '-';
  if (b < -4 || b > 10) {
    out += generalScientific(a, b, locale);
    return out;
  }
  std::string digits;  // at most 12 digits: no allocation
  // `10 - b` decimals make 11 significant digits: 1234.5 has b = 3, so it is rounded to 7 decimals
  // and trimmed to "1234,5".
  const std::size_t integerLength = roundedDigits(a, static_cast<std::size_t>(std::max(0, 10 - b)), digits);
  // Rounding can add a twelfth integer digit: 99999999999.5 has b = 10 but rounds to 100000000000.
  // The scientific form then starts from exponent 11, steps back to 10 because the mantissa is
  // below 1, and returns to 11 when that mantissa rounds up, giving "1E+11".
  if (integerLength >= 12) {
    out += generalScientific(a, 11, locale);
    return out;
  }
  appendTrimmedDigits(out, digits, integerLength, locale);
  return out;
}

std::vector<std::string> generalShortenings(double value, const FormatLocale& locale) {
  std::vector<std::string> forms;
  if (!std::isfinite(value) || value == 0) return forms;
  const std::string whole = formatGeneral(value, locale);
  const std::string sign = value < 0 ? "-" : "";
  const auto add = [&](std::string text) {
    // Comparing with the last form is enough to drop repeats, because equal texts come out next to
    // each other: 1.2003 gives "1,2" at both 3 and 2 decimals.
    if (text != whole && (forms.empty() || forms.back() != text)) forms.push_back(std::move(text));
  };
  const double a = std::fabs(value);
  const auto b = static_cast<std::int32_t>(std::floor(std::log10(a)));
  // The fixed form, as General shows it from 1E-04 up to 11 integer digits, loses decimals one by one.
  const std::size_t separator = whole.find(locale.decimalSeparator);
  if (b >= -4 && b <= 10 && separator != std::string::npos && whole.find('E') == std::string::npos) {
    std::string digits;
    // The count starts at the decimals `whole` shows and is lowered before use, so the first try
    // has one fewer and the last has none. "3,14159" yields "3,1416", "3,142", "3,14", "3,1" and
    // "3".
    for (std::size_t decimals = whole.size() - separator - 1; decimals-- > 0;) {
      const std::size_t integerLength = roundedDigits(a, decimals, digits);
      // Once every digit is 0, fewer decimals would also round to 0, so the loop can stop here.
      if (digits.find_first_not_of('0') == std::string::npos) break;
      std::string text = sign;
      appendTrimmedDigits(text, digits, integerLength, locale);
      add(std::move(text));
    }
  }
  for (std::size_t decimals = 6; decimals-- > 0;) add(sign + generalScientific(a, b, locale, decimals));
  return forms;
}

// `isSigned` tells the caller to add the minus itself. A negative value that falls to the second
// section by sign gets none, as that section spells its own. With no sections the index 0 names
// nothing, so callers must check for that before using it.
SectionChoice chooseSection(double value, const std::vector<Section>& sections) {
  if (sections.empty()) return SectionChoice{0, true};
  const bool conditional = sections[0].condition.has_value() || (sections.size() >= 2 && sections[1].condition);
  if (conditional) {
    const std::size_t considered = std::min<std::size_t>(sections.size(), 2);
    // Only the first two conditions are tested, in order. If neither holds, the first section
    // without a condition applies, and failing that the last one: under "[>100]0;0,0" the value 50
    // takes the second section.
    for (std::size_t i = 0; i < considered; ++i) {
      if (sections[i].condition && conditionHolds(*sections[i].condition, value)) return SectionChoice{i, true};
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
      if (!sections[i].condition) return SectionChoice{i, true};
    }
    return SectionChoice{sections.size() - 1, true};
  }
  if (value < 0) return sections.size() >= 2 ? SectionChoice{1, false} : SectionChoice{0, true};
  if (value == 0 && sections.size() >= 3) return SectionChoice{2, false};
  return SectionChoice{0, false};
}

// Expects a magnitude, as the caller adds the minus. `nonZero` looks only at the General text, so
// digits in literals don't count, and tokens that are neither plain nor General show nothing.
GeneralSectionText renderGeneralSection(double x, const Section& section, const FormatLocale& locale) {
  GeneralSectionText result;
  for (const Token& token : section.tokens) {
    if (appendPlainToken(result.text, token, locale) || token.kind != TokenKind::general) continue;
    const std::string general = formatGeneral(x, locale);
    result.nonZero |= std::any_of(general.begin(), general.end(), [](char c) { return c >= '1' && c <= '9'; });
    result.text += general;
  }
  return result;
}

// Unlike appendPlainToken, this drops decimal points, thousands separators and slashes, leaving
// only literals and "%".
std::string renderLiteralSection(const Section& section) {
  std::string out;
  for (const Token& token : section.tokens) {
    if (token.kind == TokenKind::literal) {
      out += token.text;
    } else if (token.kind == TokenKind::percent) {
      out += '%';
    }
  }
  return out;
}

// Each placeholder receives the whole value, and an empty input adds nothing there. Numbers go
// through formatGeneral with their own sign, so the caller adds no minus.
std::string renderTextSection(const FormatInput& value, const Section& section, const FormatLocale& locale) {
  std::string out;
  for (const Token& token : section.tokens) {
    if (appendPlainToken(out, token, locale) || token.kind != TokenKind::textPlaceholder) continue;
    if (const double* number = std::get_if<double>(&value)) {
      out += formatGeneral(*number, locale);
    } else if (const std::string_view* text = std::get_if<std::string_view>(&value)) {
      out += *text;
    } else if (const bool* flag = std::get_if<bool>(&value)) {
      out += booleanText(*flag, locale);
    }
  }
  return out;
}

FormatResult formatWithSections(double value, const ParsedFormat& parsed, const FormatLocale& locale) {
  if (!std::isfinite(value)) return FormatResult{std::string(kNumberErrorText), std::nullopt};
  if (parsed.general || parsed.sections.empty()) return FormatResult{formatGeneral(value, locale), std::nullopt};

  const SectionChoice choice = chooseSection(value, parsed.sections);
  const Section& section = parsed.sections[choice.index];
  // `layouts` runs parallel to `sections`, so one index must be valid in both.
  const DigitLayout& layout = parsed.layouts[choice.index];
  const bool negative = value < 0 && (choice.isSigned || parsed.sections.size() == 1);

  FormatResult result;
  result.color = section.color;
  // The order decides mixed sections: one holding both General and date tokens is rendered as
  // General, which leaves the date tokens out.
  if (section.hasGeneral) {
    GeneralSectionText general = renderGeneralSection(std::fabs(value), section, locale);
    if (negative && general.nonZero) result.text += '-';
    result.text += general.text;
  } else if (section.hasDateTime) {
    result.text = renderDateTime(value, section, locale);
  } else if (!hasDigitPlaceholders(layout)) {
    result.text = section.hasText ? renderTextSection(FormatInput(value), section, locale) : renderLiteralSection(section);
  } else {
    NumericText numeric = renderNumeric(std::fabs(value), section, locale, layout);
    if (numeric.text == kNumberErrorText) return FormatResult{std::move(numeric.text), std::nullopt};
    // The minus waits for the renderer's `nonZero`, so a negative value is not signed when no
    // nonzero digit is reported.
    if (negative && numeric.nonZero) numeric.text.insert(0, 1, '-');
    result.text = std::move(numeric.text);
  }
  return result;
}

FormatResult formatNumber(double value, std::string_view code, const FormatLocale& locale) {
  if (isGeneral(code)) return FormatResult{formatGeneral(value, locale), std::nullopt};
  return formatWithSections(value, parsedCode(code, locale), locale);
}

FormatResult formatText(std::string_view text, std::string_view code, const FormatLocale& locale) {
  if (isGeneral(code)) return FormatResult{std::string(text), std::nullopt};
  const auto& sections = parsedCode(code, locale).sections;
  const Section* section = nullptr;
  // Text uses the fourth section, or the only section if it has a text placeholder. Codes with two
  // or three sections return the text unchanged and without colour. A fourth section lacking a
  // placeholder replaces the text with its plain tokens.
  if (sections.size() >= 4) {
    section = &sections[3];
  } else if (sections.size() == 1 && sections[0].hasText) {
    section = &sections[0];
  }
  if (section == nullptr) return FormatResult{std::string(text), std::nullopt};
  return FormatResult{renderTextSection(FormatInput(text), *section, locale), section->color};
}

FormatResult formatValue(const FormatInput& value, std::string_view code, const FormatLocale& locale) {
  if (const double* number = std::get_if<double>(&value)) return formatNumber(*number, code, locale);
  if (const std::string_view* text = std::get_if<std::string_view>(&value)) return formatText(*text, code, locale);
  // Booleans ignore the code entirely, so no section can recolour or hide them.
  if (const bool* flag = std::get_if<bool>(&value)) return FormatResult{std::string(booleanText(*flag, locale)), std::nullopt};
  return FormatResult{};
}

}  // namespace brivane::model::numfmt
