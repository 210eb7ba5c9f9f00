// Placeholder rendering. Digits always come from the 15-significant-digit decimal text of the value, so
// a display never shows the noise of the double's last bits, and rounding is half away from zero on it.
#include "model/numfmt/digit_render.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/ascii.h"
#include "core/number_text.h"
#include "model/date_serial.h"
#include "model/numfmt/date_render.h"

namespace brivane::model::numfmt {
namespace {

// Bounds both the powers used for scaling and the zeros that expandExponent may write, so a huge
// exponent in a text cannot ask for an unlimited string.
constexpr std::int64_t kMaxExponentShift = 100000;
// Limits the denominator search to 99999 candidates, however many placeholders the code has.
constexpr std::int32_t kMaxFractionSearchDigits = 5;

using core::isAsciiDigit;
bool hasNonZeroDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
}
std::int32_t countOf(const std::vector<char>& placeholders, char c) {
  return static_cast<std::int32_t>(std::count(placeholders.begin(), placeholders.end(), c));
}

NumericText errorText() { return NumericText{std::string(kNumberErrorText), true}; }

double dividePow10Wide(double x, std::int64_t e) {
  // The clamp makes the narrowing to 32 bits lossless. Powers this far out already overflow, so a
  // nonzero x yields zero or infinity, which renderScientific turns into the error text.
  return dividePow10(x, static_cast<std::int32_t>(std::clamp(e, -kMaxExponentShift, kMaxExponentShift)));
}

// Adds one unit at the digit just before `end`, carrying leftwards over any "."; a carry out of the
// first digit puts "1" in front.
void incrementDecimal(std::string& text, std::size_t end) {
  for (std::size_t i = end; i > 0;) {
    --i;
    if (text[i] == '.') continue;
    if (text[i] != '9') {
      ++text[i];
      return;
    }
    text[i] = '0';
  }
  // "9.99" has become "0.00" by now and leaves as "10.00". The text is one character longer, so
  // lengths and positions must be read again after the call.
  text.insert(text.begin(), '1');
}

// Rounds the plain decimal text of a normal double's shortest round-trip form to 15 significant digits,
// half up, when that is sure to agree with rounding the double's exact value. The shortest text (at most
// 17 digits) lies within half a unit in the last place of the value, at most 2^-53 of it; with m the
// value's mantissa below 10 and d its first digit, that is under 1.12 (d + 1) hundredths of a unit of the
// 15th digit. So when the 16th and 17th digits, read as hundredths, are at least that far from 50, the
// exact value rounds the same way. Returns false, leaving text alone, for the others.
bool roundShortestToFifteen(std::string& text) {
  std::size_t fifteenth = std::string::npos;
  std::size_t significant = 0;
  int firstDigit = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Zeros in front of the first nonzero digit are not significant: in "0.00123" the count starts
    // at the 1.
    if (c == '.' || (significant == 0 && c == '0')) continue;
    if (significant == 0) firstDigit = c - '0';
    if (++significant == 15) {
      fifteenth = i;
      break;
    }
  }
  // With fewer than 15 significant digits there is nothing to round, and the text stands as it is.
  if (fifteenth == std::string::npos) return true;
  int tail = 0;
  int taken = 0;
  for (std::size_t i = fifteenth + 1; i < text.size() && taken < 2; ++i) {
    if (text[i] == '.') continue;
    tail = tail * 10 + (text[i] - '0');
    ++taken;
  }
  // A missing digit counts as zero, so a lone 16th digit 5 reads as 50 and falls in the doubtful
  // band.
  for (; taken < 2; ++taken) tail *= 10;
  // The margin is rounded up to whole hundredths. A first digit of 1 gives 3, so tails 48 to 52
  // are refused; a first digit of 9 gives 12, so 39 to 61 are.
  const int margin = (112 * (firstDigit + 1)) / 100 + 1;
  if (tail > 50 - margin && tail < 50 + margin) return false;

  const std::size_t point = text.find('.');
  // When the 15th digit lies in the integer part, the integer digits after it become zeros to keep
  // their places, and the fraction goes. "1234567890123456.5" becomes "1234567890123450" here and,
  // its tail being 65, "1234567890123460" below.
  if (point == std::string::npos || fifteenth < point) {
    const std::size_t integerEnd = point == std::string::npos ? text.size() : point;
    for (std::size_t i = fifteenth + 1; i < integerEnd; ++i) text[i] = '0';
    text.resize(integerEnd);
  } else {
    text.resize(fifteenth + 1);
  }
  // The carry starts at the 15th digit itself, not at the end of the text, where the zeros just
  // written would take it.
  if (tail >= 50) incrementDecimal(text, fifteenth + 1);
  return true;
}

bool hasExponent(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c == 'e' || c == 'E'; });
}

}  // namespace

// Integers below 10^15 are exact. A normal double whose shortest round-trip text has at most 15
// significant digits is that text's value (15-digit decimals lie over 4.5 units in the last place apart,
// so no other one is nearer); longer shortest texts are rounded when that is safe (above). Everything
// else, subnormals included, takes the correctly rounded 15-digit text.
std::size_t roundedDigits(double x, std::size_t n, std::string& digits) {
  // The sign is dropped, so a caller that shows it must keep it apart. The digits come back
  // without a point: the returned length says how many belong to the integer part, and exactly n
  // fraction digits follow.
  x = std::fabs(x);
  char integerBuffer[24];
  std::string text;
  std::string_view source = "0";
  // Infinity and NaN read as zero here, so a caller that wants an error for them must test first,
  // as renderNumeric does.
  if (x == 0 || !std::isfinite(x)) {
    source = "0";
  } else if (x < 1e15 && x == std::floor(x)) {
    const auto end = std::to_chars(integerBuffer, integerBuffer + sizeof integerBuffer,
                                   static_cast<std::uint64_t>(x)).ptr;
    // No rounding is needed for an integer: 7 with n = 2 gives "700" and the length 1.
    digits.assign(integerBuffer, end);
    const std::size_t integerLength = digits.size();
    digits.append(n, '0');
    return integerLength;
  } else {
    // The rounding argument above needs a normal double; this bound stays clear of the subnormals,
    // which leave text empty and so take the second route.
    if (x >= 1e-300) {
      text = core::numberToString(x);
      if (hasExponent(text)) text = expandExponent(text);
      // Clearing the text marks the doubtful case and sends it to the correctly rounded conversion
      // below.
      if (!roundShortestToFifteen(text)) text.clear();
    }
    if (text.empty()) {
      text = core::numberToPrecision(x, 15);
      if (hasExponent(text)) text = expandExponent(text);
    }
    source = text;
  }
  std::size_t point = 0;
  while (point < source.size() && source[point] != '.') ++point;
  const std::string_view integer = source.substr(0, point);
  const std::string_view fraction = point < source.size() ? source.substr(point + 1) : std::string_view();

  digits.assign(integer);
  if (n < fraction.size()) {
    digits.append(fraction.substr(0, n));
    // One digit decides, since half or more starts at 5. Working on the decimal text is what makes
    // 1.005 with two decimals give 1.01, although the stored double lies slightly below 1.005.
    if (fraction[n] >= '5') incrementDecimal(digits, digits.size());
  } else {
    digits.append(fraction);
    digits.append(n - fraction.size(), '0');
  }
  // Taken from the size after rounding, because a carry may have added a digit: 9.99 with n = 1
  // goes from "99" to "100", which is 10 and one decimal 0.
  std::size_t integerLength = digits.size() - n;
  std::size_t leadingZeros = 0;
  while (leadingZeros + 1 < integerLength && digits[leadingZeros] == '0') ++leadingZeros;
  // One zero is always left in an empty integer part; the placeholder code tests for exactly "0"
  // to decide whether to show it.
  digits.erase(0, leadingZeros);
  return integerLength - leadingZeros;
}

namespace {

// Per-thread scratch for digit strings, so rendering allocates only its result.
std::string& scratchDigits() {
  // Each call on a thread returns the same string, so views into it hold only until the next
  // rounding into it. Callers finish all their rounding before they take views.
  thread_local std::string digits;
  return digits;
}

// renderIntegerDigits, appended to out.
void appendIntegerDigits(std::string& out, std::string_view digits, const std::vector<char>& placeholders,
                         bool grouping, char separator) {
  const std::int32_t zeros = countOf(placeholders, '0');
  const std::int32_t questions = countOf(placeholders, '?');
  // Without a "0" placeholder a zero integer part shows no digit, so 0.5 under "#.0" gives ".5".
  if (digits == "0" && zeros == 0) digits = std::string_view();
  const std::size_t padZeros = digits.size() < static_cast<std::size_t>(zeros) ? zeros - digits.size() : 0;
  const std::size_t digitCount = digits.size() + padZeros;
  const std::size_t wanted = static_cast<std::size_t>(zeros) + static_cast<std::size_t>(questions);
  if (digitCount < wanted) out.append(wanted - digitCount, ' ');
  if (!grouping) {
    out.append(padZeros, '0');
    out.append(digits);
    return;
  }
  // Built in a local buffer when small, so the result string grows once.
  char local[96];
  // Counts the digits and one separator for each full group of three that has digits before it,
  // which is the exact length the local buffer needs.
  const std::size_t total = digitCount + (digitCount == 0 ? 0 : (digitCount - 1) / 3);
  if (total > sizeof local) {
    for (std::size_t i = 0; i < digitCount; ++i) {
      out += i < padZeros ? '0' : digits[i - padZeros];
      const std::size_t remaining = digitCount - i - 1;
      if (remaining > 0 && remaining % 3 == 0) out += separator;
    }
    return;
  }
  std::size_t at = 0;
  // The leftmost group takes what is left over from threes, so 12345 starts with two digits and
  // the separator comes before 345.
  std::size_t untilSeparator = digitCount % 3 == 0 ? 3 : digitCount % 3;
  for (std::size_t i = 0; i < digitCount; ++i) {
    if (untilSeparator == 0) {
      local[at++] = separator;
      untilSeparator = 3;
    }
    local[at++] = i < padZeros ? '0' : digits[i - padZeros];
    --untilSeparator;
  }
  out.append(local, at);
}

// trimFractionDigits, appended to out: trailing zeros under "#" vanish, under "?" become spaces.
void appendTrimmedFraction(std::string& out, std::string_view digits, const std::vector<char>& placeholders) {
  std::size_t keep = digits.size();
  while (keep > 0) {
    const std::size_t at = keep - 1;
    // Trimming stops at the first digit from the right that is not zero or that a "0" placeholder
    // holds, so inner zeros stay. The size test also keeps the placeholder look-ups in range, here
    // and in the loop below.
    if (digits[at] != '0' || at >= placeholders.size() || placeholders[at] == '0') break;
    keep = at;
  }
  out.append(digits.substr(0, keep));
  for (std::size_t at = keep; at < digits.size(); ++at) {
    if (placeholders[at] == '?') out += ' ';
  }
}

// White space that a fraction drops from the end of its whole part.
std::size_t trailingSpaceLength(std::string_view text) {
  return core::spaceLengthBefore(text, text.size());
}

}  // namespace

double dividePow10(double x, std::int32_t e) {
  // A direct power of ten this small would lose digits as a subnormal or become zero. The scaling
  // is split instead: for e = -320, x is multiplied by 1e300 and then by 1e20.
  if (e < -300) return std::pow(10.0, static_cast<double>(-e - 300)) * (x * 1e300);
  return x / std::pow(10.0, static_cast<double>(e));
}

std::string expandExponent(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && isAsciiDigit(text[at])) ++at;
  const std::size_t integerEnd = at;
  // A text that is not plain digits, an optional fraction and an exponent comes back unchanged.
  // That includes one with a leading sign.
  if (integerEnd == 0) return std::string(text);
  std::size_t fractionStart = at;
  if (at < text.size() && text[at] == '.') {
    fractionStart = ++at;
    while (at < text.size() && isAsciiDigit(text[at])) ++at;
  }
  const std::size_t fractionEnd = at;
  if (at >= text.size() || (text[at] != 'e' && text[at] != 'E')) return std::string(text);
  ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at >= text.size()) return std::string(text);
  std::int64_t exponent = 0;
  for (; at < text.size(); ++at) {
    if (!isAsciiDigit(text[at])) return std::string(text);
    // Accumulation stops once past the cap, so a long run of exponent digits cannot overflow; the
    // line after the loop then brings the value down to the cap.
    if (exponent <= kMaxExponentShift) exponent = exponent * 10 + (text[at] - '0');
  }
  exponent = std::min(exponent, kMaxExponentShift);

  std::string all(text.substr(0, integerEnd));
  all.append(text.substr(fractionStart, fractionEnd - fractionStart));
  const auto length = static_cast<std::int64_t>(all.size());
  // The point's new place, counted from the first digit. For "1.25" it starts at 1: e1 moves it to
  // 2 for "12.5", e4 to 5 for "12500", and e-3 to -2 for "0.00125".
  const std::int64_t point = static_cast<std::int64_t>(integerEnd) + (negative ? -exponent : exponent);
  if (point > 0 && point < length) {
    all.insert(static_cast<std::size_t>(point), 1, '.');
    return all;
  }
  if (point >= length) {
    all.append(static_cast<std::size_t>(point - length), '0');
    return all;
  }
  std::string result = "0.";
  // Reached when the point falls at or before the first digit; the distance is the number of zeros
  // between them.
  result.append(static_cast<std::size_t>(-point), '0');
  result += all;
  return result;
}

DecimalParts decimalParts(double x, std::int32_t decimals) {
  // A negative count of decimals is treated as none.
  const auto n = static_cast<std::size_t>(std::max(decimals, 0));
  std::string digits;
  const std::size_t integerLength = roundedDigits(x, n, digits);
  return DecimalParts{digits.substr(0, integerLength), digits.substr(integerLength)};
}

std::string groupDigits(std::string_view digits, char separator) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  std::size_t sinceSeparator = 0;
  // Groups are counted from the right, so the text is built backwards and turned round at the end:
  // 1234567 is split before 567 and before 234.
  for (std::size_t i = digits.size(); i > 0; --i) {
    out += digits[i - 1];
    if (++sinceSeparator == 3) {
      sinceSeparator = 0;
      // A separator is added only when another digit stands further left, so 123 gets none in
      // front.
      if (i >= 2 && isAsciiDigit(digits[i - 2])) out += separator;
    }
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::string renderIntegerDigits(std::string_view digits, const std::vector<char>& placeholders, bool grouping,
                                const FormatLocale& locale) {
  std::string out;
  appendIntegerDigits(out, digits, placeholders, grouping, locale.thousandsSeparator);
  return out;
}

std::string trimFractionDigits(std::string_view digits, const std::vector<char>& placeholders) {
  std::string out;
  appendTrimmedFraction(out, digits, placeholders);
  return out;
}

std::vector<std::string> splitIntegerDigits(std::string_view digits, const std::vector<char>& placeholders) {
  if (digits == "0" && countOf(placeholders, '0') == 0) digits = std::string_view();
  std::vector<std::string> pieces(placeholders.size());
  // Without placeholders there is no first piece, and the size minus one below would wrap round.
  if (pieces.empty()) return pieces;
  const auto fill = [](char placeholder) {
    return placeholder == '0' ? std::string("0") : placeholder == '?' ? std::string(" ") : std::string();
  };
  std::size_t remaining = digits.size();
  // Each placeholder but the first takes one digit from the right; those left without a digit show
  // their own filler.
  for (std::size_t k = pieces.size() - 1; k > 0; --k) {
    if (remaining > 0) {
      pieces[k] = std::string(1, digits[--remaining]);
    } else {
      pieces[k] = fill(placeholders[k]);
    }
  }
  // The first placeholder takes all digits that remain, so none are lost: 12345 over three
  // placeholders gives "123", "4" and "5".
  pieces[0] = remaining > 0 ? std::string(digits.substr(0, remaining)) : fill(placeholders[0]);
  return pieces;
}

NumericText renderFixed(double x, const Section& section, const FormatLocale& locale, const DigitLayout& layout) {
  const auto& tokens = section.tokens;
  std::string& digits = scratchDigits();
  // The value is rounded once for both parts, to as many decimals as there are fraction
  // placeholders, so a carry out of the fraction already shows in the integer text.
  const std::size_t integerLength = roundedDigits(x, layout.fractionDigits.size(), digits);
  const std::string_view integerText = std::string_view(digits).substr(0, integerLength);
  const std::string_view fractionText = std::string_view(digits).substr(integerLength);

  NumericText result;
  // Judged on the rounded digits: 0.001 under "0.00" counts as zero.
  result.nonZero = hasNonZeroDigit(digits);
  std::string& out = result.text;
  const auto decimalIndex = static_cast<std::int64_t>(layout.decimalIndex);
  // A negative decimal index means the section has no point, and then all placeholders belong to
  // the integer part.
  const auto isInteger = [&](std::size_t i) { return decimalIndex < 0 || static_cast<std::int64_t>(i) < decimalIndex; };

  if (!layout.integerInterleaved && !layout.fractionInterleaved) {
    // Each group shows whole at its first placeholder: only the tokens that show anything are visited.
    for (const std::int32_t index : layout.fixedOutput) {
      const auto i = static_cast<std::size_t>(index);
      const Token& token = tokens[i];
      if (token.kind == TokenKind::digit) {
        if (isInteger(i)) {
          appendIntegerDigits(out, integerText, layout.integerDigits, layout.grouping, locale.thousandsSeparator);
        } else {
          appendTrimmedFraction(out, fractionText, layout.fractionDigits);
        }
      } else if (token.kind == TokenKind::literal) {
        out += token.text;
      } else if (token.kind == TokenKind::decimalPoint) {
        out += locale.decimalSeparator;
      } else {
        // This relies on fixedOutput listing only tokens that show something: whatever is not
        // handled above and is not a percent sign is written as a slash.
        out += token.kind == TokenKind::percent ? '%' : '/';
      }
    }
    return result;
  }

  // Interleaved groups hand out their digits one placeholder at a time.
  std::vector<std::string> pieces;
  // There is one piece for each integer placeholder, matched by integerSeen. The pieces hold no
  // thousands separators.
  if (layout.integerInterleaved) pieces = splitIntegerDigits(integerText, layout.integerDigits);
  std::string frac;
  if (layout.fractionInterleaved) frac = trimFractionDigits(fractionText, layout.fractionDigits);
  std::size_t integerSeen = 0;
  std::size_t fractionSeen = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    switch (token.kind) {
      case TokenKind::literal:
        out += token.text;
        break;
      case TokenKind::percent:
        out += '%';
        break;
      case TokenKind::decimalPoint:
        // Only the point that the layout chose splits the number; a further one writes nothing.
        if (static_cast<std::int64_t>(i) == decimalIndex) out += locale.decimalSeparator;
        break;
      case TokenKind::slash:
        out += '/';
        break;
      case TokenKind::digit:
        if (isInteger(i)) {
          if (layout.integerInterleaved) {
            out += pieces[integerSeen];
          } else if (integerSeen == 0) {
            appendIntegerDigits(out, integerText, layout.integerDigits, layout.grouping, locale.thousandsSeparator);
          }
          ++integerSeen;
        } else {
          if (layout.fractionInterleaved) {
            // Trimming may have left fewer characters than placeholders, and those past the end
            // show nothing.
            if (fractionSeen < frac.size()) out += frac[fractionSeen];
          } else if (fractionSeen == 0) {
            appendTrimmedFraction(out, fractionText, layout.fractionDigits);
          }
          ++fractionSeen;
        }
        break;
      default:
        break;
    }
  }
  return result;
}

NumericText renderScientific(double x, const Section& section, const FormatLocale& locale,
                             const DigitLayout& layout) {
  const auto& tokens = section.tokens;
  // Two or more integer placeholders make the exponent move in steps of that many: "##0.0E+0" uses
  // multiples of three, so 12345 shows as 12.3E+3.
  const std::int64_t step = layout.integerDigits.size() >= 2 ? static_cast<std::int64_t>(layout.integerDigits.size()) : 1;
  const auto decimals = static_cast<std::int32_t>(layout.fractionDigits.size());
  std::int64_t e = 0;
  double m = 0;
  if (x != 0) {
    // The value must not be negative here, as its logarithm would be NaN.
    const auto g = static_cast<std::int64_t>(std::floor(std::log10(x)));
    // Integer division cuts towards zero, so a negative g is rounded down by hand. With step 3,
    // 0.00012 has g = -4, which gives e = -6 and a mantissa of 120, where plain division would
    // give -3 and 0.12.
    e = step * (g >= 0 ? g / step : -((-g + step - 1) / step));
    m = dividePow10Wide(x, e);
    // The logarithm may come out slightly off near a power of ten. These two corrections bring the
    // mantissa back to at least 1 and below ten to the power of the step.
    if (m >= std::pow(10.0, static_cast<double>(step))) {
      e += step;
      m = dividePow10Wide(x, e);
    }
    if (m < 1) {
      e -= step;
      m = dividePow10Wide(x, e);
    }
    // Only an absurd number of integer placeholders can push the mantissa out of range.
    if (!std::isfinite(m) || m == 0) return errorText();
  }
  std::string& digits = scratchDigits();
  std::size_t integerLength = roundedDigits(m, static_cast<std::size_t>(decimals), digits);
  // Rounding can push the mantissa up to the next power: 9.99 under "0.0E+0" rounds to 10.0, so
  // the exponent becomes 1 and 0.999 is rounded again to give 1.0E+1. The views are taken only
  // after this, because it overwrites the scratch digits.
  if (static_cast<std::int64_t>(integerLength) > step) {
    e += step;
    integerLength = roundedDigits(dividePow10Wide(x, e), static_cast<std::size_t>(decimals), digits);
  }
  const std::string_view integerText = std::string_view(digits).substr(0, integerLength);
  const std::string_view fractionText = std::string_view(digits).substr(integerLength);

  NumericText result;
  result.nonZero = hasNonZeroDigit(digits);
  std::string& out = result.text;
  const std::int64_t exponentIndex = layout.exponentIndex;
  // Without a decimal point, the integer placeholders run up to the exponent.
  const std::int64_t integerLimit = layout.decimalIndex >= 0 ? layout.decimalIndex : exponentIndex;
  bool integerDone = false;
  bool fractionDone = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    const auto index = static_cast<std::int64_t>(i);
    if (index < exponentIndex) {
      switch (token.kind) {
        case TokenKind::digit:
          if (index < integerLimit) {
            // Each group is written whole at its first placeholder, and the flag silences the
            // rest. The mantissa is not grouped, whatever the layout says.
            if (!integerDone) appendIntegerDigits(out, integerText, layout.integerDigits, false, locale.thousandsSeparator);
            integerDone = true;
          } else {
            if (!fractionDone) appendTrimmedFraction(out, fractionText, layout.fractionDigits);
            fractionDone = true;
          }
          break;
        case TokenKind::decimalPoint:
          if (index == layout.decimalIndex) out += locale.decimalSeparator;
          break;
        case TokenKind::literal:
          out += token.text;
          break;
        case TokenKind::percent:
          out += '%';
          break;
        default:
          break;
      }
    } else if (index == exponentIndex) {
      out += token.ch;
      // A minus is written whichever sign the code holds; a plus appears only when the code asks
      // for it.
      if (e < 0) {
        out += '-';
      } else if (token.sign == '+') {
        out += '+';
      }
      // The exponent is written complete here, padded to its placeholders, so the digit tokens
      // that follow fall through the branches below and write nothing.
      appendZeroPadded(out, e < 0 ? -e : e, layout.exponentDigits.size());
    } else if (token.kind == TokenKind::literal) {
      out += token.text;
    } else if (token.kind == TokenKind::percent) {
      out += '%';
    }
  }
  return result;
}

NumericText renderFraction(double x, const Section& section, const DigitLayout& layout) {
  const auto& tokens = section.tokens;
  // The layout must hold a fraction; renderNumeric tests that before calling.
  const FractionLayout& fraction = *layout.fraction;
  const auto numeratorStart = static_cast<std::size_t>(fraction.numeratorStart);

  bool hasWhole = false;
  bool zeroForced = false;
  for (std::size_t i = 0; i < numeratorStart; ++i) {
    if (tokens[i].kind != TokenKind::digit) continue;
    hasWhole = true;
    zeroForced |= tokens[i].ch == '0';
  }
  // Without whole-part placeholders the value stays in one piece and goes into the numerator: 2.5
  // under "?/?" shows 5/2, while under "# ?/?" it shows 2 1/2.
  double whole = hasWhole ? std::floor(x) : 0;
  const double rest = x - whole;
  double num = 0;
  double den = 1;
  // Comparing the remainder avoids adding 0.5 first, which would lift the largest double below 0.5
  // up to 1.
  const auto roundHalfUp = [](double v) {
    const double f = std::floor(v);
    return v - f >= 0.5 ? f + 1 : f;
  };
  if (!fraction.fixedDenominator.empty()) {
    den = core::stringToNumber(fraction.fixedDenominator);
    if (!std::isfinite(den)) return errorText();
    // A denominator given in the code is kept and the fraction is not reduced: 2.3 under "# ?/8"
    // has 8 times 0.3, about 2.4, and shows 2 2/8.
    num = roundHalfUp(den * rest);
  } else {
    const std::int32_t digits = std::min(fraction.denominatorDigits, kMaxFractionSearchDigits);
    std::int32_t limit = 1;
    for (std::int32_t i = 0; i < digits; ++i) limit *= 10;
    // Two denominator placeholders give a limit of 99.
    limit -= 1;
    double best = std::numeric_limits<double>::infinity();
    for (std::int32_t d = 1; d <= limit; ++d) {
      const double candidate = roundHalfUp(d * rest);
      const double error = std::fabs(rest - candidate / d);
      // A later denominator must be better by more than the tolerance, so ties and rounding noise
      // keep the smallest one: 0.5 stays 1/2 and does not become 2/4.
      if (best - 1e-12 > error) {
        num = candidate;
        den = d;
        best = error;
      }
    }
  }
  // A fraction that rounds to one moves into the whole part: the nearest fraction to 1.97 with
  // one-digit denominators is 1 and 1/1, which becomes 2.
  if (den > 0 && num == den) {
    num = 0;
    whole += 1;
  }
  // With no place for a whole part, the unit just carried goes back into the numerator, so 0.97
  // under "?/?" shows 1/1.
  if (!hasWhole) {
    num += den * whole;
    whole = 0;
  }
  if (!std::isfinite(num) || !std::isfinite(whole)) return errorText();

  NumericText result;
  result.nonZero = whole != 0 || num != 0;
  std::string& out = result.text;
  bool firstDigit = true;
  for (std::size_t i = 0; i < numeratorStart; ++i) {
    const Token& token = tokens[i];
    if (token.kind == TokenKind::literal) {
      out += token.text;
    } else if (token.kind == TokenKind::digit) {
      // The whole part is written complete at its first placeholder. A zero is left out only when
      // a fraction follows and no "0" asks for it, so 0.25 under "# ?/?" shows no 0 before 1/4,
      // though the space between them stays.
      if (firstDigit && (whole != 0 || zeroForced || num == 0)) out += core::numberToString(whole);
      firstDigit = false;
    }
  }
  // When the numerator is zero, the fraction and its slash are left out, together with the space
  // that set them off from the whole part.
  if (num != 0) {
    out += core::numberToString(num);
    out += '/';
    out += core::numberToString(den);
  } else {
    while (const std::size_t n = trailingSpaceLength(out)) out.resize(out.size() - n);
    // Without whole-part placeholders nothing has shown the zero yet.
    if (!hasWhole) out += '0';
  }
  // The numerator, slash and denominator tokens were rendered as one above, so output resumes
  // after the last denominator token.
  for (std::size_t i = static_cast<std::size_t>(fraction.denominatorEnd) + 1; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::literal) {
      out += tokens[i].text;
    } else if (tokens[i].kind == TokenKind::percent) {
      out += '%';
    }
  }
  return result;
}

NumericText renderNumeric(double x, const Section& section, const FormatLocale& locale, const DigitLayout& layout) {
  // Repeated steps rather than a power, so a zero stays zero however many "%" the code holds.
  double a = x;
  // Two percent signs turn 0.5 into 5000. The loop ends early once the value overflows, and the
  // check below then gives the error text.
  for (std::int32_t i = 0; i < layout.percentCount && std::isfinite(a) && a != 0; ++i) a *= 100;
  for (std::int32_t i = 0; i < layout.scaleCount && std::isfinite(a) && a != 0; ++i) a /= 1000;
  if (!std::isfinite(a)) return errorText();
  // The exponent is tested first, so a layout with both an exponent and a fraction is shown in
  // scientific form.
  if (layout.exponentIndex >= 0) return renderScientific(a, section, locale, layout);
  if (layout.fraction) return renderFraction(a, section, layout);
  return renderFixed(a, section, locale, layout);
}

}  // namespace brivane::model::numfmt
