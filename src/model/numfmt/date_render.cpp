// Date and time sections: calendar parts come from the serial conversions of the date system, elapsed
// tokens count whole seconds without wrapping, and up to three sub-second digits follow a decimal point.
#include "model/numfmt/date_render.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/ascii.h"
#include "model/date_serial.h"

namespace brivane::model::numfmt {
namespace {

constexpr double kFirstUnshownSerial = 2958466;  // 10000-01-01
constexpr std::string_view kOverflowText = "#####";
constexpr std::int32_t kMaxSubSecondDigits = 3;

// The first character of a name, with an ASCII lower-case letter made a capital.
void appendInitial(std::string& out, std::string_view name) {
  if (name.empty()) return;
  const auto lead = static_cast<unsigned char>(name[0]);
  // The lead byte gives the length of the UTF-8 sequence: 0xC3 starts two bytes, 0xE2 three, 0xF0
  // four. The cut to the name's size keeps the loop below inside it.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  length = std::min(length, name.size());
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(name[i]);
    // A byte that does not continue the sequence ends the character early, so no part of the next
    // one is taken.
    if (next < 0x80 || next > 0xBF) {
      length = i;
      break;
    }
  }
  if (length == 1) {
    out += core::asciiUpper(name[0]);
  } else {
    out.append(name.substr(0, length));
  }
}

// "0" placeholders directly after the token at index.
std::int32_t zerosAfter(const std::vector<Token>& tokens, std::size_t index) {
  std::int32_t zeros = 0;
  for (std::size_t i = index + 1; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::digit || tokens[i].ch != '0') break;
    ++zeros;
  }
  return zeros;
}

void appendDateTimeToken(std::string& out, const Token& token, const core::DateTimeParts& parts, bool twelveHour,
                         const FormatLocale& locale) {
  const std::int32_t count = token.count;
  // Clock fields are padded to two digits at most, so a longer run of "h" or "s" looks like a run
  // of two.
  const std::int32_t shortWidth = std::min(count, 2);
  switch (token.ch) {
    case 'y':
    case 'a':
      // One letter and two both give two digits, so 2007 shows "07"; three or more give "2007".
      if (count <= 2) {
        appendZeroPadded(out, parts.year % 100, 2);
      } else {
        appendZeroPadded(out, parts.year, 4);
      }
      break;
    case 'd':
      if (count <= 2) {
        appendZeroPadded(out, parts.day, count);
      } else if (parts.weekday >= 1 && parts.weekday <= 7) {
        const auto index = static_cast<std::size_t>(parts.weekday - 1);
        out.append(count == 3 ? locale.dayAbbreviations[index] : locale.dayNames[index]);
      }
      break;
    case 'm':
      // The same letter serves months and minutes; the flag on the token has already settled
      // which, so the run length matters only for months.
      if (token.minute) {
        appendZeroPadded(out, parts.minute, shortWidth);
      } else if (count <= 2) {
        appendZeroPadded(out, parts.month, count);
      } else if (parts.month >= 1 && parts.month <= 12) {
        const auto index = static_cast<std::size_t>(parts.month - 1);
        if (count == 3) {
          out.append(locale.monthAbbreviations[index]);
        } else if (count == 4) {
          out.append(locale.monthNames[index]);
        } else {
          appendInitial(out, locale.monthNames[index]);
        }
      }
      break;
    case 'h': {
      std::int32_t hour = parts.hour;
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      if (twelveHour) {
        hour %= 12;
        if (hour == 0) hour = 12;
      }
      appendZeroPadded(out, hour, shortWidth);
      break;
    }
    case 's':
      appendZeroPadded(out, parts.second, shortWidth);
      break;
    default:
      break;
  }
}

}  // namespace

void appendZeroPadded(std::string& out, std::int64_t n, std::size_t width) {
  char digits[24];
  // A negative number is written as 0. The buffer holds the 19 digits of the largest 64-bit value
  // with room to spare.
  const char* end = std::to_chars(digits, digits + sizeof digits, n < 0 ? 0 : n).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  if (width > length) out.append(width - length, '0');
  out.append(digits, length);
}

std::string zeroPadded(std::int64_t n, std::int32_t width) {
  std::string out;
  appendZeroPadded(out, n, width < 0 ? 0 : static_cast<std::size_t>(width));
  return out;
}

std::string renderDateTime(double serial, const Section& section, const FormatLocale& locale) {
  // This must come before the casts to 64-bit integers below, which are undefined for NaN and for
  // values out of range.
  if (!std::isfinite(serial) || serial < 0 || serial >= kFirstUnshownSerial) return std::string(kOverflowText);
  const auto& tokens = section.tokens;

  // One precision serves the whole section: the longest run of zeros after a decimal point, at
  // most three. The seconds are thus rounded once, and each point shows a cut of the same digits.
  std::int32_t precision = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::decimalPoint) precision = std::max(precision, zerosAfter(tokens, i));
  }
  precision = std::min(precision, kMaxSubSecondDigits);

  // Below the range check above, seconds stay under 2.6e11 and their thousandths under 2.6e14.
  core::DateTimeParts parts;
  std::int64_t totalSeconds = 0;
  std::int64_t subSeconds = 0;
  if (precision > 0) {
    std::int64_t unit = 1;
    for (std::int32_t i = 0; i < precision; ++i) unit *= 10;
    // Rounding in the smallest unit shown and then splitting lets a carry reach the minutes:
    // 59.9996 seconds at three digits become 60000 units, hence 60 seconds and 0 thousandths,
    // shown as 01:00.000 under mm:ss.000.
    const auto units = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(unit) * (serial * 86400.0)));
    totalSeconds = units / unit;
    subSeconds = units % unit;
    // The calendar parts come from the rounded seconds, not from the serial, so that they agree
    // with the sub-second digits split off above.
    parts = core::dateTimeFromSerial(static_cast<double>(totalSeconds) / 86400.0);
  } else {
    parts = core::dateTimeFromSerial(serial);
    totalSeconds = static_cast<std::int64_t>(std::nearbyint(serial * 86400.0));
  }
  // Rounding can carry a serial just below the upper bound into the year 10000, which the first
  // check could not see.
  if (parts.year > 9999) return std::string(kOverflowText);

  const std::string sub = precision > 0 ? zeroPadded(subSeconds, precision) : std::string();
  // A marker anywhere in the section switches its hours to twelve, also those written before it.
  const bool twelveHour = std::any_of(tokens.begin(), tokens.end(),
                                      [](const Token& token) { return token.kind == TokenKind::amPm; });

  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    switch (token.kind) {
      case TokenKind::literal:
        out += token.text;
        break;
      case TokenKind::decimalPoint: {
        out += locale.decimalSeparator;
        const std::int32_t zeros = zerosAfter(tokens, i);
        if (precision >= 1 && zeros >= 1) {
          // A shorter run takes the leading digits without rounding again: with 250 thousandths,
          // one zero shows "2". A run of four zeros shows three digits.
          out.append(sub, 0, static_cast<std::size_t>(std::min(precision, zeros)));
          // Steps over the zeros just rendered, including those beyond the precision.
          i += static_cast<std::size_t>(zeros);
        }
        break;
      }
      case TokenKind::thousands:
        out += locale.thousandsSeparator;
        break;
      case TokenKind::slash:
        out += '/';
        break;
      case TokenKind::amPm: {
        const bool morning = parts.hour < 12;
        if (token.shortForm) {
          out += token.upper ? (morning ? "A" : "P") : (morning ? "a" : "p");
        } else {
          out += token.upper ? (morning ? "AM" : "PM") : (morning ? "am" : "pm");
        }
        break;
      }
      case TokenKind::dateTime:
        appendDateTimeToken(out, token, parts, twelveHour, locale);
        break;
      case TokenKind::elapsed: {
        // Each unit is the whole total divided down, with the remainder dropped: a serial of 1.5
        // gives 36 hours, 2160 minutes or 129600 seconds, and 90 minutes give 1 hour.
        const std::int64_t amount =
            token.ch == 'h' ? totalSeconds / 3600 : token.ch == 'm' ? totalSeconds / 60 : totalSeconds;
        appendZeroPadded(out, amount, token.count);
        break;
      }
      default:
        break;
    }
  }
  return out;
}

bool isDateTimeFormat(std::string_view code) {
  if (code.empty() || isGeneral(code)) return false;
  for (const auto& text : splitSections(code)) {
    // One section with a date or time is enough, even when the others show plain numbers.
    if (parseSection(text, defaultLocale()).hasDateTime) return true;
  }
  return false;
}

}  // namespace brivane::model::numfmt
