// Reading dates written as text by the date functions and VALUE: the typed-date reader of the model
// first, then the all-digit forms "15.03.2024 10:30" (day first) and "2024-03-15T10:30" (ISO).
// The forms are matched by hand in one pass, so any length of text is safe to read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace brivane::formula {

class FunctionContext;

struct NumericDate {
  std::int32_t year = 0;  // a two-digit year already moved into 1930-2029
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
};

// What may stand between a day-first date and its time: spaces and tabs, or any ASCII white space.
enum class TimeGap : std::uint8_t { SpacesAndTabs, AsciiWhiteSpace };

// Day first: d[d] sep m[m] sep yy[yy] with separators out of "/-.", then optionally the gap and
// h[h]:m[m][:s[s]]. ISO: yyyy-m[m]-d[d], then optionally "T" or one space and the same time. The whole
// text must match; fields are not checked.
std::optional<NumericDate> matchDayFirstDate(std::string_view text, TimeGap gap);
std::optional<NumericDate> matchIsoDate(std::string_view text, bool timeAllowed);

// The serial of checked fields: month 1-12, day within the month, hour up to 23, minutes and seconds
// up to 59; nothing otherwise. Years before 1900 give serials before 1 (usually negative).
std::optional<double> serialFromCheckedParts(const NumericDate& date);

// The date-function reader: the typed-date reader, then the day-first or ISO form with a year of at
// least 1900.
std::optional<double> parseDateText(std::string_view text, FunctionContext& context);
std::optional<double> parseNumericDateText(std::string_view text);

// The calendar-function reader: the typed-date reader, then the same two forms without a lower bound
// on the year.
std::optional<double> parseCalendarDateText(std::string_view text, FunctionContext& context);

// VALUE's reader: an exact ISO date "yyyy-m[m]-d[d]", else the typed-date reader with "." read as "/"
// when the text holds no other separator.
std::optional<double> parseIsoDate(std::string_view text);
std::optional<double> dateTextToSerial(std::string_view text, FunctionContext& context);

}  // namespace brivane::formula
