// Date texts of the date functions: the all-digit day-first and ISO forms, matched left to right
// without back-tracking, and the readers of DATEVALUE, the calendar functions and VALUE built on them.
#include "formula/functions/date_text.h"

#include <string>

#include "core/ascii.h"
#include "formula/context.h"
#include "model/date_serial.h"

namespace brivane::formula {

namespace {

using core::isAsciiSpace;
using core::readDigitField;

// The three characters are interchangeable and each place in a date is tested on its own, so
// "15/03-2024" matches too.
bool isDateSeparator(char c) { return c == '/' || c == '-' || c == '.'; }

// h[h]:m[m][:s[s]] reaching the end of the text.
bool readTimeToEnd(std::string_view text, std::size_t position, NumericDate& date) {
  const auto hour = readDigitField(text, position, 1, 2);
  // The length test comes before the index, so a text that ends after the hour is refused rather
  // than read past its end.
  if (!hour || position >= text.size() || text[position] != ':') return false;
  ++position;
  const auto minute = readDigitField(text, position, 1, 2);
  if (!minute) return false;
  std::int32_t second = 0;
  if (position < text.size() && text[position] == ':') {
    ++position;
    const auto s = readDigitField(text, position, 1, 2);
    if (!s) return false;
    second = *s;
  }
  if (position != text.size()) return false;
  // The time is stored only after the whole text has matched, so a refusal leaves the caller's
  // date unchanged.
  date.hour = *hour;
  date.minute = *minute;
  date.second = second;
  return true;
}

bool isTimeGap(char c, TimeGap gap) {
  return gap == TimeGap::AsciiWhiteSpace ? isAsciiSpace(c) : (c == ' ' || c == '\t');
}

std::optional<double> serialFrom1900On(const std::optional<NumericDate>& date) {
  // Only the year is judged here; month, day and time are left to the call below.
  if (!date || date->year < 1900) return std::nullopt;
  return serialFromCheckedParts(*date);
}

}  // namespace

std::optional<NumericDate> matchDayFirstDate(std::string_view text, TimeGap gap) {
  NumericDate date;
  std::size_t at = 0;
  const auto day = readDigitField(text, at, 1, 2);
  if (!day || at >= text.size() || !isDateSeparator(text[at])) return std::nullopt;
  ++at;
  const auto month = readDigitField(text, at, 1, 2);
  if (!month || at >= text.size() || !isDateSeparator(text[at])) return std::nullopt;
  ++at;
  // The start is kept because the value alone cannot tell how many digits were typed: "24" becomes
  // 2024, while "0024" stays the year 24.
  const std::size_t yearStart = at;
  const auto year = readDigitField(text, at, 2, 4);
  if (!year) return std::nullopt;
  date.day = *day;
  date.month = *month;
  // As the typed-date reader does: two digits name a year of 1930-2029, more digits the year itself.
  date.year = at - yearStart == 2 ? *year + (*year < 30 ? 2000 : 1900) : *year;
  if (at == text.size()) return date;
  const std::size_t gapStart = at;
  while (at < text.size() && isTimeGap(text[at], gap)) ++at;
  // At least one gap character is required, and a complete time after it. Trailing blanks alone
  // are refused as well, so callers trim the text first.
  if (at == gapStart || !readTimeToEnd(text, at, date)) return std::nullopt;
  return date;
}

std::optional<NumericDate> matchIsoDate(std::string_view text, bool timeAllowed) {
  NumericDate date;
  std::size_t at = 0;
  // Exactly four digits are asked for, so a day-first text such as "15-03-2024" is refused here.
  const auto year = readDigitField(text, at, 4, 4);
  if (!year || at >= text.size() || text[at] != '-') return std::nullopt;
  ++at;
  const auto month = readDigitField(text, at, 1, 2);
  if (!month || at >= text.size() || text[at] != '-') return std::nullopt;
  ++at;
  const auto day = readDigitField(text, at, 1, 2);
  if (!day) return std::nullopt;
  date.year = *year;
  date.month = *month;
  date.day = *day;
  if (at == text.size()) return date;
  // The character at this position exists, because reaching the end of the text returned above.
  // Adding 1 steps over a single "T" or space.
  if (!timeAllowed || (text[at] != 'T' && text[at] != ' ') || !readTimeToEnd(text, at + 1, date)) {
    return std::nullopt;
  }
  return date;
}

std::optional<double> serialFromCheckedParts(const NumericDate& date) {
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.hour > 23 || date.minute > 59 || date.second > 59) {
    return std::nullopt;
  }
  // The month has been tested first, so a length is asked only for months 1 to 12. A matched
  // "31.04.2024" ends here with nothing.
  if (date.day > core::monthLengthWith1900(date.year, date.month)) return std::nullopt;
  return core::serialFromDateTime(date.year, date.month, date.day, date.hour, date.minute, date.second);
}

std::optional<double> parseNumericDateText(std::string_view text) {
  text = core::trimAsciiSpace(text);
  // A text of the day-first shape is decided by it, whatever the checks say.
  if (const auto dayFirst = matchDayFirstDate(text, TimeGap::SpacesAndTabs)) return serialFrom1900On(dayFirst);
  return serialFrom1900On(matchIsoDate(text, true));
}

std::optional<double> parseDateText(std::string_view text, FunctionContext& context) {
  // The typed-date reader gets the text untrimmed and its answer wins; the digit forms are tried
  // only when it gives nothing.
  if (const auto serial = core::parseDateTimeText(text, "es-ES", context.clock())) return serial;
  return parseNumericDateText(text);
}

std::optional<double> parseCalendarDateText(std::string_view text, FunctionContext& context) {
  if (const auto serial = core::parseDateTimeText(text, "es-ES", context.clock())) return serial;
  text = core::trimAsciiSpace(text);
  // A day-first match settles the form: if its fields then fail the checks, the result is nothing
  // and the ISO form is not tried.
  auto date = matchDayFirstDate(text, TimeGap::AsciiWhiteSpace);
  if (!date) date = matchIsoDate(text, true);
  if (!date) return std::nullopt;
  return serialFromCheckedParts(*date);
}

std::optional<double> parseIsoDate(std::string_view text) { return serialFrom1900On(matchIsoDate(text, false)); }

std::optional<double> dateTextToSerial(std::string_view text, FunctionContext& context) {
  text = core::trimAsciiSpace(text);
  if (text.empty()) return std::nullopt;
  // A text of the ISO shape that fails its checks, such as "2024-02-30", or one that carries a
  // time, goes on to the typed-date reader.
  if (const auto serial = parseIsoDate(text)) return serial;
  // Dots are replaced only when there is no slash or hyphen: "15.03.2024" is read as "15/03/2024",
  // but "15-03.2024" goes on unchanged.
  if (text.find_first_of("/-") == std::string_view::npos && text.find('.') != std::string_view::npos) {
    std::string slashed(text);
    for (char& c : slashed) {
      if (c == '.') c = '/';
    }
    return core::parseDateTimeText(slashed, "es-ES", context.clock());
  }
  return core::parseDateTimeText(text, "es-ES", context.clock());
}

}  // namespace brivane::formula
