// Typing of delimited-text fields. This runs on every imported field, so each grammar is a single scan
// that rejects early, and the only text built is a short normalised number (which fits in place).
#include "io/csv/csv_values.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "core/ascii.h"
#include "io/common/import_helpers.h"
#include "io/common/iso_datetime.h"
#include "model/date_serial.h"

namespace brivane::io {
namespace {

using core::isAsciiDigit;

bool isDayMonth(std::int32_t day, std::int32_t month, std::int32_t year) {
  return year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= core::daysInMonth(year, month);
}

// Reads between `least` and `most` digits at `at`.
bool readDigits(std::string_view t, std::size_t& at, std::size_t least, std::size_t most, std::int32_t& value) {
  std::size_t count = 0;
  std::int32_t v = 0;
  while (count < most && at + count < t.size() && isAsciiDigit(t[at + count])) {
    v = v * 10 + (t[at + count] - '0');
    ++count;
  }
  if (count < least) return false;
  at += count;
  value = v;
  return true;
}

bool isDateSeparator(char c) { return c == '/' || c == '-' || c == '.'; }

std::size_t countDigits(std::string_view t, std::size_t at) {
  std::size_t n = 0;
  while (at + n < t.size() && isAsciiDigit(t[at + n])) ++n;
  return n;
}

// After the seconds: the end, or a decimal comma or point and the digits of a fraction up to the end.
bool readSecondFraction(std::string_view t, std::size_t& at, std::string_view& fraction) {
  if (at == t.size()) return true;
  if (t[at] != ',' && t[at] != '.') return false;
  const std::size_t digits = countDigits(t, at + 1);
  if (digits == 0 || at + 1 + digits != t.size()) return false;
  fraction = t.substr(at + 1, digits);
  at = t.size();
  return true;
}

// A number as the field typing reads it (the decimal comma and "." between thousands unless the delimiter
// is the comma; else the plain form), without an exponent, with the decimals and grouping it was written
// with.
struct WrittenNumber {
  double value = 0;
  std::uint8_t decimals = 0;
  bool grouped = false;
};

std::optional<WrittenNumber> readWrittenNumber(std::string_view t, char delimiter) {
  if (t.find_first_of("eE") != std::string_view::npos) return std::nullopt;
  WrittenNumber out;
  std::optional<double> value;
  char decimalMark = '.';
  if (delimiter != ',') {
    if (const auto normalized = normalizeEuropeanNumber(t)) {
      value = parsePlainNumber(*normalized, LongNumbers::StayText);
      decimalMark = ',';
      out.grouped = t.find('.') != std::string_view::npos;
    }
  }
  if (!value) value = parsePlainNumber(t, LongNumbers::StayText);
  if (!value) return std::nullopt;
  out.value = *value;
  if (const std::size_t mark = t.find(decimalMark); mark != std::string_view::npos) {
    out.decimals = static_cast<std::uint8_t>(t.size() - mark - 1);
  }
  return out;
}

// "25%", "-12,5%": the number over 100. "(3)", "(1.234,50)": the number made negative. As this program's
// CSV writer writes the formats "0%" and "0;(0)" and their like; any other text in brackets stays text.
std::optional<ImportedValue> readPercentOrBracketed(std::string_view t, char delimiter) {
  ImportLook look;
  std::optional<WrittenNumber> number;
  if (t.size() >= 2 && t.back() == '%') {
    number = readWrittenNumber(t.substr(0, t.size() - 1), delimiter);
    if (!number) return std::nullopt;
    number->value /= 100;
    look.kind = ImportLook::Kind::Percent;
  } else if (t.size() >= 3 && t.front() == '(' && t.back() == ')' && isAsciiDigit(t[1])) {
    number = readWrittenNumber(t.substr(1, t.size() - 2), delimiter);
    if (!number) return std::nullopt;
    if (number->value != 0) number->value = -number->value;
    look.kind = ImportLook::Kind::Bracketed;
  } else {
    return std::nullopt;
  }
  look.decimals = number->decimals;
  look.grouped = number->grouped;
  return ImportedValue{model::Cell::number(number->value), look};
}

// "$ 45,00", "-$ 1.234,50", "1.234,50 €", "45€": an amount as this program's CSV writer writes a currency
// format, the symbol before or after the number, spaced from it or not, and a minus before it all.
std::optional<ImportedValue> readMoney(std::string_view t, char delimiter) {
  const bool negative = t.front() == '-';
  if (negative) t.remove_prefix(1);
  ImportLook look;
  look.kind = ImportLook::Kind::Currency;
  look.grouped = true;  // amounts show their thousands, whether or not this one had any
  bool found = false;
  for (std::uint8_t i = 0; i < std::size(kImportCurrencySymbols) && !found; ++i) {
    const std::string_view symbol = kImportCurrencySymbols[i];
    look.currency = i;
    if (t.starts_with(symbol)) {
      t.remove_prefix(symbol.size());
      look.symbolSpaced = t.starts_with(' ');
      if (look.symbolSpaced) t.remove_prefix(1);
      found = true;
    } else if (t.ends_with(symbol)) {
      t.remove_suffix(symbol.size());
      look.symbolAfter = true;
      look.symbolSpaced = t.ends_with(' ');
      if (look.symbolSpaced) t.remove_suffix(1);
      found = true;
    }
  }
  if (!found || t.empty() || !isAsciiDigit(t.front()) || !isAsciiDigit(t.back())) return std::nullopt;
  const std::optional<WrittenNumber> number = readWrittenNumber(t, delimiter);
  if (!number) return std::nullopt;
  look.decimals = number->decimals;
  const double value = negative && number->value != 0 ? -number->value : number->value;
  return ImportedValue{model::Cell::number(value), look};
}

// Up to `most` digits at `at`, the first of them not 0, as a whole number: how a format writes a number.
std::optional<std::int64_t> readWrittenWhole(std::string_view t, std::size_t& at, std::size_t most) {
  const std::size_t count = countDigits(t, at);
  if (count == 0 || count > most || t[at] == '0') return std::nullopt;
  std::int64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = value * 10 + (t[at + i] - '0');
  at += count;
  return value;
}

// "3/4", "1 5/16", "-1 1/2", "- 3/4", "-3/4": a fraction exactly as a "# ?/?" or "# ??/??" format writes
// it (the writer leaves out the blanks around the number), so that the look it gets writes it back as it
// came: a whole part if any and one blank, a numerator below a denominator of one or two digits, in
// lowest terms, no leading zeros; the sign before it all, spaced from the fraction when there is no
// whole part ("- 3/4"), else unspaced ("-3/4" takes the look "?/?", which writes it so). Any other slash
// form stays the text it was: a day and month ("10/12", "06/26"), a month and year ("3/2025"), a score
// ("6/8"), a span ("24/7"), a fraction a fixed denominator wrote ("2 2/4" of "# ?/4").
// Whole parts have at most 9 digits: up to there the value is exact to far less than the distance
// between two fractions of denominators below 100, so the format finds the same fraction again.
std::optional<ImportedValue> readFraction(std::string_view t) {
  constexpr std::size_t kMaxWholeDigits = 9;
  constexpr std::size_t kMaxDenominatorDigits = 2;
  std::size_t at = 0;
  const bool negative = t[at] == '-';
  bool spacedSign = false;
  if (negative) {
    ++at;
    spacedSign = at < t.size() && t[at] == ' ';
    if (spacedSign) ++at;
  }
  const auto first = readWrittenWhole(t, at, kMaxWholeDigits);
  if (!first) return std::nullopt;
  std::int64_t whole = 0;
  std::int64_t numerator = *first;
  if (at < t.size() && t[at] == ' ') {
    if (spacedSign) return std::nullopt;  // a format writes "-1 1/2", never "- 1 1/2"
    ++at;
    const auto next = readWrittenWhole(t, at, kMaxDenominatorDigits);
    if (!next) return std::nullopt;
    whole = *first;
    numerator = *next;
  }
  if (at >= t.size() || t[at] != '/') return std::nullopt;
  const std::size_t denominatorStart = ++at;
  const auto denominator = readWrittenWhole(t, at, kMaxDenominatorDigits);
  if (!denominator || at != t.size() || numerator >= *denominator || std::gcd(numerator, *denominator) != 1) {
    return std::nullopt;
  }
  ImportLook look;
  look.kind = ImportLook::Kind::Fraction;
  look.decimals = static_cast<std::uint8_t>(at - denominatorStart);
  look.noWhole = negative && !spacedSign && whole == 0;
  const double value = static_cast<double>(whole) + static_cast<double>(numerator) / static_cast<double>(*denominator);
  return ImportedValue{model::Cell::number(negative ? -value : value), look};
}

}  // namespace

std::optional<DateText> parseCsvDate(std::string_view t) {
  // Shortest "1/1/1900", longest "31/12/2024 23:59:59" with a fraction of nine digits.
  if (t.size() < 8 || t.size() > 29 || !isAsciiDigit(t[0])) return std::nullopt;
  std::size_t at = 0;
  std::int32_t a = 0, b = 0, y = 0, h = 0, mi = 0, s = 0;
  if (!readDigits(t, at, 1, 2, a) || at >= t.size() || !isDateSeparator(t[at++])) return std::nullopt;
  if (!readDigits(t, at, 1, 2, b) || at >= t.size() || !isDateSeparator(t[at++])) return std::nullopt;
  if (!readDigits(t, at, 4, 4, y)) return std::nullopt;
  DateText date;
  std::string_view fraction;
  if (at < t.size()) {
    if (t[at] != ' ' && t[at] != 'T') return std::nullopt;
    ++at;
    if (!readDigits(t, at, 1, 2, h) || at >= t.size() || t[at++] != ':') return std::nullopt;
    if (!readDigits(t, at, 2, 2, mi)) return std::nullopt;
    if (at < t.size()) {
      if (t[at++] != ':' || !readDigits(t, at, 2, 2, s)) return std::nullopt;
      date.hasSeconds = true;
      if (!readSecondFraction(t, at, fraction)) return std::nullopt;
    }
    date.hasTime = true;
  }
  std::int32_t day = 0, month = 0;
  if (isDayMonth(a, b, y)) {
    day = a;
    month = b;
  } else if (isDayMonth(b, a, y)) {
    day = b;
    month = a;
  } else {
    return std::nullopt;
  }
  if (y < 1900 || h > 23 || mi > 59 || s > 59) return std::nullopt;
  date.serial = addSecondFraction(toSerialDateTime(y, month, day, h, mi, s), fraction);
  date.fractionDigits = static_cast<std::int32_t>(fraction.size());
  return date;
}

std::optional<ImportedValue> parseCsvTime(std::string_view t) {
  // Hours of up to six digits: a duration of a hundred years still reads.
  constexpr std::size_t kMaxHourDigits = 6;
  std::size_t at = 0;
  std::int32_t h = 0, mi = 0, s = 0;
  if (!readDigits(t, at, 1, kMaxHourDigits, h) || at >= t.size() || t[at++] != ':') return std::nullopt;
  const std::size_t hourDigits = at - 1;
  if (!readDigits(t, at, 2, 2, mi) || mi > 59) return std::nullopt;
  ImportLook look;
  std::string_view fraction;
  if (at < t.size()) {
    if (t[at++] != ':' || !readDigits(t, at, 2, 2, s) || s > 59) return std::nullopt;
    look.seconds = true;
    if (!readSecondFraction(t, at, fraction)) return std::nullopt;
  }
  look.kind = hourDigits <= 2 && h <= 23 ? ImportLook::Kind::Time : ImportLook::Kind::Elapsed;
  look.decimals = static_cast<std::uint8_t>(std::min<std::size_t>(fraction.size(), 3));
  const auto seconds = static_cast<std::int64_t>(h) * 3600 + mi * 60 + s;
  const double serial = addSecondFraction(static_cast<double>(seconds) / 86'400.0, fraction);
  return ImportedValue{model::Cell::date(serial), look};
}

std::optional<std::string> normalizeEuropeanNumber(std::string_view t) {
  std::size_t at = 0;
  if (at < t.size() && (t[at] == '+' || t[at] == '-')) ++at;
  const std::size_t lead = countDigits(t, at);
  if (lead == 0) return std::nullopt;

  // Grouped thousands: 1 to 3 digits, then ".ddd" groups, then optionally a decimal comma.
  if (lead <= 3 && at + lead < t.size() && t[at + lead] == '.') {
    std::size_t i = at + lead;
    bool grouped = true;
    std::size_t groups = 0;
    while (i < t.size() && t[i] == '.') {
      if (countDigits(t, i + 1) != 3) {
        grouped = false;
        break;
      }
      i += 4;
      ++groups;
    }
    if (grouped && groups > 0 && (i == t.size() || (t[i] == ',' && countDigits(t, i + 1) > 0 &&
                                                    i + 1 + countDigits(t, i + 1) == t.size()))) {
      std::string out;
      out.reserve(t.size());
      for (char c : t) {
        if (c == ',') {
          out.push_back('.');
        } else if (c != '.') {
          out.push_back(c);
        }
      }
      return out;
    }
  }

  // A plain decimal comma, and the exponent with which the exporter writes very large and very small
  // numbers ("1,5E-07").
  const std::size_t comma = at + lead;
  if (comma < t.size() && t[comma] == ',') {
    const std::size_t fraction = countDigits(t, comma + 1);
    std::size_t end = comma + 1 + fraction;
    if (fraction > 0 && end < t.size() && (t[end] == 'e' || t[end] == 'E')) {
      std::size_t digits = end + 1;
      if (digits < t.size() && (t[digits] == '+' || t[digits] == '-')) ++digits;
      const std::size_t exponent = countDigits(t, digits);
      if (exponent > 0) end = digits + exponent;
    }
    if (fraction > 0 && end == t.size()) {
      std::string out(t);
      out[comma] = '.';
      return out;
    }
  }
  return std::nullopt;
}

std::optional<ImportedValue> typedCsvValue(std::string_view t, char delimiter) {
  if (isAsciiDigit(t[0])) {
    if (const auto date = parseCsvDate(t)) return ImportedValue{model::Cell::date(date->serial), dateLook(*date)};
    if (t.find(':') != std::string_view::npos) {
      if (auto time = parseCsvTime(t)) return time;
    }
  }
  // The words the exporter writes for booleans.
  if (core::equalsIgnoringAsciiCase(t, "verdadero")) return ImportedValue{model::Cell::boolean(true), {}};
  if (core::equalsIgnoringAsciiCase(t, "falso")) return ImportedValue{model::Cell::boolean(false), {}};
  if (delimiter != ',') {
    if (const auto normalized = normalizeEuropeanNumber(t)) {
      if (const auto number = parsePlainNumber(*normalized, LongNumbers::Unroundable)) {
        return ImportedValue{model::Cell::number(*number), {}};
      }
    }
  }
  if (auto typed = typedCellValue(t, LongNumbers::Unroundable)) return typed;
  if (auto typed = readPercentOrBracketed(t, delimiter)) return typed;
  if (auto money = readMoney(t, delimiter)) return money;
  if (isAsciiDigit(t.front()) || t.front() == '-') return readFraction(t);
  return std::nullopt;
}

std::optional<ImportedValue> inferCsvValue(std::string_view field, char delimiter) {
  const std::string_view t = trimWhitespace(field);
  if (t.empty()) return std::nullopt;
  if (auto typed = typedCsvValue(t, delimiter)) return typed;
  return ImportedValue{model::Cell::text(std::string(t)), {}};
}

}  // namespace brivane::io
