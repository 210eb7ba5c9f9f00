// Conversions between date serials of the 1900 system, calendar parts and ISO 8601 text, shared by
// the importers (typing dates), the XML data export and the XLSX reader and writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/date_serial.h"

namespace brivane::io {

// The serial of calendar parts (serial 61 is 1900-03-01; the fictitious 1900-02-29 is skipped). Before
// 1899-12-31 days count from 1899-12-30 (1850-07-14 is -18066), as readers of the files count them.
double toSerialDateTime(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                        std::int32_t minute, std::int32_t second);

// The serial of the UTC instant of a local time with that offset from UTC in minutes.
double toSerialWithOffset(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                          std::int32_t minute, std::int32_t second, std::int32_t offsetMinutes);

// Seconds since 1970-01-01 00:00 to calendar parts (weekday 0).
core::DateTimeParts splitSeconds(std::int64_t seconds);

// What an ISO 8601 text held, as a serial and the parts it was written with.
struct IsoDateTime {
  double serial = 0;
  bool hasDate = false;
  bool hasTime = false;
  bool hasSeconds = false;
  std::int32_t fractionDigits = 0;  // of the seconds, as written
};

// Lenient ISO 8601 to the serial of the UTC instant: a date ("2024-01-15"), optionally a time
// ("2024-01-15t10:30:05,5z") and a zone ("2024-01-15T10:30+0100"), or a time of day alone ("10:10:10",
// "12:00:00.750"); fractions of a second are kept and surrounding spaces and tabs ignored.
std::optional<IsoDateTime> readIsoDateTime(std::string_view text);
// Its serial.
std::optional<double> parseIsoDateTime(std::string_view text);

// A date read from text: its serial, and how much of a time the text wrote, which the look the value
// gets shows again.
struct DateText {
  double serial = 0;
  bool hasTime = false;
  bool hasSeconds = false;
  std::int32_t fractionDigits = 0;  // digits of a fraction of a second
};

// The serial plus a fraction of a second written as digits ("25" for ,25): the digits beyond the ninth
// are below what a serial holds and are left out. Every reader of imported times adds it this way, so that
// one time read from two texts is one number.
double addSecondFraction(double serial, std::string_view digits);

// Strict ISO 8601 as imported values are typed: a date from 1900 on, optionally "T" or " " and a
// time, optionally "Z" or an offset. A fraction of a second is part of the value.
std::optional<DateText> parseIsoDateText(std::string_view text);

// Calendar parts of a serial (weekday 0); serials 60 and 61 both give 1900-03-01, and unusable
// serials give 1900-01-01 00:00:00.
core::DateTimeParts serialToDateTime(double serial);

// "YYYY-MM-DD", or "YYYY-MM-DDTHH:MM:SS" when the serial has a time; none outside 1 to 1e11.
std::optional<std::string> serialToIsoText(double serial);

std::string formatIsoDateTime(const core::DateTimeParts& parts, bool withTime);

}  // namespace brivane::io
