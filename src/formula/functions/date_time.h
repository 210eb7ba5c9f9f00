// Handlers of the date and time functions that build, take apart and shift date serials, and the
// reading of their date arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "formula/value.h"
#include "model/date_serial.h"

namespace brivane::formula {

class FunctionContext;

// Serials the date functions accept lie in [0, kSerialLimit): 2,958,465 is 9999-12-31.
inline constexpr double kLastSerial = 2958465;
inline constexpr double kSerialLimit = 2958466;

// False for NaN as well.
inline bool isDateSerial(double x) { return x >= 0 && x < kSerialLimit; }

// A reader of date texts: a serial or nothing.
using DateTextReader = std::optional<double> (*)(std::string_view text, FunctionContext& context);

// A date argument: blank or missing 0, a number as it is, a text read as a number or else by readDate
// (#VALUE! when that gives nothing), an error thrown; booleans and larger ranges #VALUE!.
double serialArgumentWith(const Value& value, FunctionContext& context, DateTextReader readDate);

// A date argument: blank 0, a finite number as it is, a text read as a number or a date; throws
// ErrorSignal (#NUM! for a number that is not finite, #VALUE! for booleans and unreadable texts).
double dateSerialArgument(const Value& value, FunctionContext& context);

// The calendar parts of a serial, with 1899-12-31 (serial 0 and its fractions) read as day 0 of
// January 1900.
core::DateTimeParts calendarPartsOf(double serial);

// The calendar parts of the first argument, a serial from 0 to kLastSerial; throws ErrorSignal.
core::DateTimeParts partsOfDateArgument(std::span<const Value> args, FunctionContext& context);

// Any month and day numbers: months beyond 12 or below 1 move into other years, days beyond the
// month's end or below 1 into other months. Whole years up to a few million are exact.
double serialFromYearMonthDay(std::int64_t year, std::int64_t month, std::int64_t day);

Value handleNow(std::span<const Value> args, FunctionContext& context);
Value handleToday(std::span<const Value> args, FunctionContext& context);
Value handleDate(std::span<const Value> args, FunctionContext& context);
// YEAR, MONTH, DAY, HOUR, MINUTE and SECOND: one field of the parts of a serial.
template <std::int32_t core::DateTimeParts::*Field>
Value handleDatePart(std::span<const Value> args, FunctionContext& context) {
  return partsOfDateArgument(args, context).*Field;
}
Value handleTime(std::span<const Value> args, FunctionContext& context);
Value handleDateValue(std::span<const Value> args, FunctionContext& context);
Value handleTimeValue(std::span<const Value> args, FunctionContext& context);
Value handleEdate(std::span<const Value> args, FunctionContext& context);
Value handleEomonth(std::span<const Value> args, FunctionContext& context);
Value handleDays(std::span<const Value> args, FunctionContext& context);

}  // namespace brivane::formula
