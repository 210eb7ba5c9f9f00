// Date serials of the 1900 date system (serial 1 = 1900-01-01, serial 60 = the fictitious 1900-02-29),
// their calendar parts, typed date and time texts, and the clock that "now" and "today" read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/local_time.h"

namespace brivane::core {

// Calendar parts of a serial; weekday 1 is Sunday (0 only for an unusable serial).
struct DateTimeParts {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  std::int32_t weekday = 0;

  friend bool operator==(const DateTimeParts&, const DateTimeParts&) = default;
};

// a / b rounded toward negative infinity (b not 0), as calendar arithmetic needs it.
std::int64_t floorDiv(std::int64_t a, std::int64_t b);

// Leap years of the proleptic Gregorian calendar (1900 is not one).
bool isLeapYear(std::int64_t year);
// The days of a month (1 to 12) in the proleptic Gregorian calendar: 28 to 31.
std::int32_t daysInMonth(std::int64_t year, std::int32_t month);
// The same with February 1900 given the 29th that the serial system counts (serial 60).
std::int32_t monthLengthWith1900(std::int64_t year, std::int32_t month);

// Days since 1970-01-01 in the proleptic Gregorian calendar; fields are not validated, a day past the
// month's end carries over. Years beyond +-2^40 are clamped there (no calendar can show them anyway).
std::int64_t daysFromCivil(std::int64_t year, std::int32_t month, std::int32_t day);

// The inverse: year, month and day set, the other fields 0. Day counts whose year would not fit in
// 32 bits are clamped to the nearest one that does.
DateTimeParts civilFromDays(std::int64_t days);

double serialFromDateTime(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                          std::int32_t minute, std::int32_t second);
double serialFromDateTimeParts(const DateTimeParts& parts);

// Seconds are rounded half up; NaN, infinities and |x| > 1e11 give 1900-01-01 with weekday 0.
DateTimeParts dateTimeFromSerial(double serial);

// Both call the clock; an empty clock throws std::bad_function_call.
double serialNow(const std::function<LocalTime()>& clock);
double serialToday(const std::function<LocalTime()>& clock);

// "d/m/y [h:mm[:ss]]" (month first for "en-US") or "h:mm[:ss]" to a serial; the clock gives a missing year.
std::optional<double> parseDateTimeText(std::string_view text, std::string_view locale, const std::function<LocalTime()>& clock);

// Byte length (1 to 3) of the white-space character starting at / ending just before a byte position, or 0.
std::size_t spaceLengthAt(std::string_view text, std::size_t position);
std::size_t spaceLengthBefore(std::string_view text, std::size_t end);

// "h:mm" or "h:mm:ss" at position; advances position past what it read. Fields are not range-checked.
struct ClockTime {
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
};
std::optional<ClockTime> parseClockTime(std::string_view text, std::size_t& position);

// A run of minDigits to maxDigits ASCII digits at position, which it passes; a longer run fails.
// maxDigits is at most 9, so that the value fits.
std::optional<std::int32_t> readDigitField(std::string_view text, std::size_t& position, std::size_t minDigits,
                                           std::size_t maxDigits);

}  // namespace brivane::core

namespace brivane::model {

// The machine's local time, read on every call.
std::function<core::LocalTime()> systemClock();

}  // namespace brivane::model
