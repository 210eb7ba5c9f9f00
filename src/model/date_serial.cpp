// Serial arithmetic of the 1900 date system and the reader of typed dates ("31/12/2024 10:30").
// Day counts use the era arithmetic of the proleptic Gregorian calendar, exact for any representable year.
#include "model/date_serial.h"

#include <algorithm>
#include <cmath>

#include "core/ascii.h"

namespace brivane::core {
namespace {

// Bounds the year so that the 64-bit products in daysFromCivil cannot overflow, whatever year a
// caller passes.
constexpr std::int64_t kMaxCivilYear = std::int64_t{1} << 40;
// Day counts beyond this would give years outside 32 bits.
constexpr std::int64_t kMaxCivilDays = 780'000'000'000;

// Day number of 1899-12-31, serial 0.
std::int64_t serialEpoch() {
  // Computed once, on first use: -25568, as 1970-01-01 lies 25568 days after 1899-12-31.
  static const std::int64_t epoch = daysFromCivil(1899, 12, 31);
  return epoch;
}

// Days before 1899-12-31 count from 1899-12-30, as from 1900-03-01 on: readers of the files take a
// negative serial that way, and so does the weekday a serial names (serial -1 is Friday 1899-12-29).
// 1899-12-30 and 1899-12-31 share serial 0.
std::int64_t daySerial(std::int32_t year, std::int32_t month, std::int32_t day) {
  // Tested first because daysFromCivil would carry this day over to 1 March, which is serial 61.
  if (year == 1900 && month == 2 && day == 29) return 60;
  const std::int64_t n = daysFromCivil(year, month, day) - serialEpoch();
  // Serials 1 to 59 equal the day count; from 1900-03-01 (n = 60) one is added for the fictitious
  // 29 February, giving 61. A negative n gains one too, so 1899-12-29 (n = -2) becomes -1.
  return n < 0 ? n + 1 : n < 60 ? n : n + 1;
}

bool isSeparator(char c) { return c == '/' || c == '-'; }

// Upper limits are enough because readDigitField yields no negative number; 24:00 is refused.
bool validClock(const ClockTime& t) { return t.hour <= 23 && t.minute <= 59 && t.second <= 59; }

}  // namespace

std::optional<std::int32_t> readDigitField(std::string_view text, std::size_t& position, std::size_t minDigits,
                                           std::size_t maxDigits) {
  // The scan may take one digit more than maxDigits, which is how a longer run is noticed: with a
  // limit of 2, "123" counts 3 and fails instead of being read as 12. On failure position stays
  // where it was.
  std::size_t end = position;
  while (end < text.size() && isAsciiDigit(text[end]) && end - position <= maxDigits) ++end;
  const std::size_t count = end - position;
  if (count < minDigits || count > maxDigits) return std::nullopt;
  std::int32_t value = 0;
  for (std::size_t i = position; i < end; ++i) value = value * 10 + (text[i] - '0');
  position = end;
  return value;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  // C++ division truncates toward zero, so a remainder with operands of opposite sign needs one
  // less: for -1 and 400, q is 0 and the result -1.
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int32_t daysInMonth(std::int64_t year, std::int32_t month) {
  static constexpr std::int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table unchecked, so callers must make sure of 1 to 12 first.
  return month == 2 && isLeapYear(year) ? 29 : kLengths[month - 1];
}

std::int32_t monthLengthWith1900(std::int64_t year, std::int32_t month) {
  return month == 2 && year == 1900 ? 29 : daysInMonth(year, month);
}

std::int64_t daysFromCivil(std::int64_t year, std::int32_t month, std::int32_t day) {
  year = std::clamp(year, -kMaxCivilYear, kMaxCivilYear);
  const std::int64_t m = month;
  // Years are counted from March, so that the leap day comes last and cannot shift the other
  // months. For 1970-01-01, y is 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080; 4
  // * 146097 + 135080 - 719468 is 0.
  const std::int64_t y = m <= 2 ? year - 1 : year;
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yearOfEra = y - 400 * era;
  const std::int64_t shiftedMonth = m > 2 ? m - 3 : m + 9;
  // The fraction reproduces the uneven month lengths from March on: 0, 31, 61, 92 days before
  // March, April, May, June.
  const std::int64_t dayOfYear = floorDiv(153 * shiftedMonth + 2, 5) + day - 1;
  const std::int64_t dayOfEra = 365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return 146097 * era + dayOfEra - 719468;
}

DateTimeParts civilFromDays(std::int64_t days) {
  const std::int64_t z = std::clamp(days, -kMaxCivilDays, kMaxCivilDays) + 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t dayOfEra = z - era * 146097;
  // Takes out the leap days passed so far before dividing, so that the last day of a leap year is
  // not counted into the next year. Day 135080 of an era gives (135080 - 92 + 3 - 0) / 365 = 369.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Inverts the month offsets of daysFromCivil: day 306 gives 1532 / 153 = 10, which is January.
  // January and February belong to the next civil year, hence the 1 added to the year below.
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  DateTimeParts parts;
  parts.year = static_cast<std::int32_t>(year);
  parts.month = static_cast<std::int32_t>(month);
  parts.day = static_cast<std::int32_t>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  return parts;
}

double serialFromDateTime(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                          std::int32_t minute, std::int32_t second) {
  // The clock fields are not limited here: 24 hours add a whole day to the serial.
  const std::int64_t seconds = std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
  return static_cast<double>(daySerial(year, month, day)) + static_cast<double>(seconds) / 86400.0;
}

double serialFromDateTimeParts(const DateTimeParts& parts) {
  return serialFromDateTime(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
}

DateTimeParts dateTimeFromSerial(double serial) {
  if (std::isnan(serial) || std::isinf(serial) || std::fabs(serial) > 1e11) {
    DateTimeParts unusable;
    unusable.year = 1900;
    unusable.month = 1;
    unusable.day = 1;
    return unusable;
  }
  const double whole = std::floor(serial);
  std::int64_t day = static_cast<std::int64_t>(whole);
  std::int64_t secs = static_cast<std::int64_t>(std::floor((serial - whole) * 86400.0 + 0.5));
  // Rounding can fill the day: serial 1.999999 has 86399.9136 seconds, which round to 86400, so it
  // reads as day 2 at 00:00:00.
  if (secs >= 86400) {
    ++day;
    secs = 0;
  }
  DateTimeParts parts;
  // civilFromDays knows no 29 February 1900, so serial 60 is written out by hand.
  if (day == 60) {
    parts.year = 1900;
    parts.month = 2;
    parts.day = 29;
  } else {
    // Undoes the shift of daySerial: 61 becomes epoch + 60, 1900-03-01, and -1 becomes epoch - 2,
    // 1899-12-29. Serial 0 comes back as 1899-12-31.
    parts = civilFromDays(serialEpoch() + (day < 0 || day > 60 ? day - 1 : day));
  }
  parts.hour = static_cast<std::int32_t>(secs / 3600);
  parts.minute = static_cast<std::int32_t>(secs % 3600 / 60);
  parts.second = static_cast<std::int32_t>(secs % 60);
  // Adding 7 keeps the remainder from going negative before serial 0. Serial 45657 (2024-12-31)
  // leaves 3, Tuesday; a remainder of 0 is Saturday, stored as 7.
  const std::int64_t weekday = ((day % 7) + 7) % 7;
  parts.weekday = weekday == 0 ? 7 : static_cast<std::int32_t>(weekday);
  return parts;
}

double serialNow(const std::function<LocalTime()>& clock) {
  // One reading supplies both date and time, so the two cannot straddle midnight.
  const LocalTime t = clock();
  return serialFromDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

double serialToday(const std::function<LocalTime()>& clock) {
  const LocalTime t = clock();
  return static_cast<double>(daySerial(t.year, t.month, t.day));
}

std::size_t spaceLengthAt(std::string_view text, std::size_t position) {
  if (position >= text.size()) return 0;
  // Bytes past the end read as 0, so a UTF-8 sequence cut short matches nothing.
  const auto byte = [&](std::size_t offset) -> unsigned {
    return position + offset < text.size() ? static_cast<unsigned char>(text[position + offset]) : 0u;
  };
  const unsigned b0 = byte(0);
  if (b0 == 0x20 || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
  if (b0 == 0xC2) return byte(1) == 0xA0 ? 2 : 0;
  const unsigned b1 = byte(1);
  const unsigned b2 = byte(2);
  const bool space = (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) ||                        // U+1680
                     (b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) ||        // U+2000-200A
                                                   b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) ||
                     (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) ||                        // U+205F
                     (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) ||                        // U+3000
                     (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF);                          // U+FEFF
  return space ? 3 : 0;
}

std::size_t spaceLengthBefore(std::string_view text, std::size_t end) {
  end = std::min(end, text.size());
  for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
    // The lengths must agree: if end falls inside a two-byte space, the lead byte alone reports 2,
    // not 1, and is refused.
    if (spaceLengthAt(text, end - length) == length) return length;
  }
  return 0;
}

std::optional<ClockTime> parseClockTime(std::string_view text, std::size_t& position) {
  // Works on a copy, so a failed parse leaves the caller's position untouched.
  std::size_t at = position;
  ClockTime time;
  const auto hour = readDigitField(text, at, 1, 2);
  if (!hour || at >= text.size() || text[at] != ':') return std::nullopt;
  ++at;
  const auto minute = readDigitField(text, at, 1, 2);
  if (!minute) return std::nullopt;
  time.hour = *hour;
  time.minute = *minute;
  if (at < text.size() && text[at] == ':') {
    ++at;
    const auto second = readDigitField(text, at, 1, 2);
    if (!second) return std::nullopt;
    time.second = *second;
  }
  position = at;
  return time;
}

std::optional<double> parseDateTimeText(std::string_view text, std::string_view locale,
                                        const std::function<LocalTime()>& clock) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end) {
    const std::size_t n = spaceLengthAt(text, begin);
    if (n == 0) break;
    begin += n;
  }
  while (end > begin) {
    const std::size_t n = spaceLengthBefore(text, end);
    if (n == 0) break;
    end -= n;
  }
  text = text.substr(begin, end - begin);
  if (text.empty()) return std::nullopt;

  std::size_t at = 0;
  // A lone time gives a fraction of a day: "10:30" is 37800 / 86400 = 0.4375. Text left after the
  // time sends the input on to the date reader.
  if (const auto time = parseClockTime(text, at); time && at == text.size()) {
    if (!validClock(*time)) return std::nullopt;
    return static_cast<double>(time->hour * 3600 + time->minute * 60 + time->second) / 86400.0;
  }

  // The attempt above may have moved the position, so the date starts over.
  at = 0;
  const auto first = readDigitField(text, at, 1, 2);
  if (!first || at >= text.size() || !isSeparator(text[at])) return std::nullopt;
  ++at;
  const auto second = readDigitField(text, at, 1, 2);
  if (!second) return std::nullopt;
  std::optional<std::int32_t> yearDigits;
  std::size_t yearLength = 0;
  if (at < text.size() && isSeparator(text[at])) {
    ++at;
    const std::size_t yearStart = at;
    yearDigits = readDigitField(text, at, 1, 4);
    if (!yearDigits) return std::nullopt;
    yearLength = at - yearStart;
  }

  ClockTime time;
  if (at < text.size()) {
    const std::size_t gap = spaceLengthAt(text, at);
    // A time must be set off from the date by white space; other trailing text makes the whole
    // input fail.
    if (gap == 0) return std::nullopt;
    while (std::size_t n = spaceLengthAt(text, at)) at += n;
    const auto parsed = parseClockTime(text, at);
    if (!parsed || at != text.size() || !validClock(*parsed)) return std::nullopt;
    time = *parsed;
  }

  const bool monthFirst = locale == "en-US";
  const std::int32_t month = monthFirst ? *first : *second;
  const std::int32_t day = monthFirst ? *second : *first;
  std::int32_t year = 0;
  if (!yearDigits) {
    // The clock is called only here, so texts with a year or a lone time never need it.
    year = clock().year;
  } else if (yearLength <= 2) {
    // The number of digits decides, not the value: "29" is 2029 and "30" is 1930, but "0029" stays
    // year 29 and fails the 1900 limit below.
    year = *yearDigits <= 29 ? *yearDigits + 2000 : *yearDigits + 1900;
  } else {
    year = *yearDigits;
  }
  // The month is tested before monthLengthWith1900 uses it as an index. 29/2/1900 passes and
  // becomes serial 60.
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > monthLengthWith1900(year, month)) return std::nullopt;
  return serialFromDateTime(year, month, day, time.hour, time.minute, time.second);
}

}  // namespace brivane::core

namespace brivane::model {

std::function<core::LocalTime()> systemClock() {
  return [] { return core::localNow(); };
}

}  // namespace brivane::model
