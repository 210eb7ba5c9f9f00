// Typing of delimited-text fields. This runs on every imported field, so each grammar is a single scan
// that rejects early, and the only text built is a short normalised number (which fits in place).
#include "io/csv/csv_values.h"

#include <cstdint>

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

}  // namespace

std::optional<std::pair<double, bool>> parseCsvDate(std::string_view t) {
  // Shortest "1/1/1900", longest "31/12/2024 23:59:59".
  if (t.size() < 8 || t.size() > 19 || !isAsciiDigit(t[0])) return std::nullopt;
  std::size_t at = 0;
  std::int32_t a = 0, b = 0, y = 0, h = 0, mi = 0, s = 0;
  if (!readDigits(t, at, 1, 2, a) || at >= t.size() || !isDateSeparator(t[at++])) return std::nullopt;
  if (!readDigits(t, at, 1, 2, b) || at >= t.size() || !isDateSeparator(t[at++])) return std::nullopt;
  if (!readDigits(t, at, 4, 4, y)) return std::nullopt;
  bool hasTime = false;
  if (at < t.size()) {
    if (t[at] != ' ' && t[at] != 'T') return std::nullopt;
    ++at;
    if (!readDigits(t, at, 1, 2, h) || at >= t.size() || t[at++] != ':') return std::nullopt;
    if (!readDigits(t, at, 2, 2, mi)) return std::nullopt;
    if (at < t.size()) {
      if (t[at++] != ':' || !readDigits(t, at, 2, 2, s) || at != t.size()) return std::nullopt;
    }
    hasTime = true;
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
  return std::pair{toSerialDateTime(y, month, day, h, mi, s), hasTime};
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

std::optional<model::Cell> inferCsvValue(std::string_view field, char delimiter) {
  const std::string_view t = trimWhitespace(field);
  if (t.empty()) return std::nullopt;
  if (const auto date = parseCsvDate(t)) {
    return model::Cell::date(date->first, date->second ? kImportDateTimeStyle : kImportDateStyle);
  }
  // The words the exporter writes for booleans.
  if (core::equalsIgnoringAsciiCase(t, "verdadero")) return model::Cell::boolean(true);
  if (core::equalsIgnoringAsciiCase(t, "falso")) return model::Cell::boolean(false);
  if (delimiter != ',') {
    if (const auto normalized = normalizeEuropeanNumber(t)) {
      auto cell = inferCellValue(*normalized);
      if (cell && cell->type == model::CellType::Number) return cell;
    }
  }
  return inferCellValue(t);
}

}  // namespace brivane::io
