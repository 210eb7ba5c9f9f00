// The date and time functions: NOW, TODAY, DATE, YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, TIME,
// DATEVALUE, TIMEVALUE, EDATE, EOMONTH and DAYS over serials of the 1900 date system.
#include "formula/functions/date_time.h"

#include <algorithm>
#include <cmath>

#include "formula/context.h"
#include "formula/functions/args.h"
#include "formula/functions/date_text.h"
#include "model/date_serial.h"

namespace brivane::formula {

namespace {

// Stricter than serialArgumentWith: numbers, blanks and booleans give #VALUE!, and a text is not
// tried as a plain number first. An error value is tested before the text check so that it reports
// its own code.
double dateTimeValueOfText(std::span<const Value> args, FunctionContext& context) {
  const Value v = unwrapScalar(toScalar(argAt(args, 0)));
  if (v.isError()) throw ErrorSignal{v.errorCode()};
  if (!v.isText()) throw ErrorSignal{ErrorCode::Value};
  const auto serial = parseDateText(v.text(), context);
  if (!serial) throw ErrorSignal{ErrorCode::Value};
  return *serial;
}

Value shiftMonths(std::span<const Value> args, FunctionContext& context, bool endOfMonth) {
  // Dropping the time first means the result is a whole day, and that a serial just below 0
  // becomes -1 and is refused.
  const double s = std::floor(dateSerialArgument(argAt(args, 0), context));
  const double n = truncatedNumber(argAt(args, 1));
  if (!isDateSerial(s)) return ErrorCode::Num;
  const core::DateTimeParts start = calendarPartsOf(s);
  // The bound is tested before the cast below, so the month count fits the integer type.
  if (std::fabs(n) > 1'000'000) return ErrorCode::Num;
  // Months are counted from year 0 with January as 0. For 2024-01-31 and a shift of 1, t is 24288
  // + 0 + 1 = 24289, which gives year 2024 and month 2; the day is then cut from 31 to 29.
  const std::int64_t t = std::int64_t{start.year} * 12 + (start.month - 1) + static_cast<std::int64_t>(n);
  // Flooring keeps the month within 1 to 12 even when a large backward shift makes t negative.
  const std::int64_t year = core::floorDiv(t, 12);
  const auto month = static_cast<std::int32_t>(t - 12 * year + 1);
  const std::int32_t length = core::daysInMonth(year, month);
  const std::int32_t day = endOfMonth ? length : std::min(length, start.day);
  const double serial = serialFromYearMonthDay(year, month, day);
  if (serial < 0 || serial > kLastSerial) return ErrorCode::Num;
  return serial;
}

}  // namespace

double serialArgumentWith(const Value& value, FunctionContext& context, DateTextReader readDate) {
  const Value v = unwrapScalar(toScalar(value));
  switch (v.kind()) {
    case ValueKind::Blank:
    case ValueKind::Missing: return 0;
    case ValueKind::Number: return v.number();
    case ValueKind::Text: {
      // The number reading comes first, so a text that both readers would accept counts as a
      // number.
      if (const auto number = parseNumberText(v.text())) return *number;
      if (const auto serial = readDate(v.text(), context)) return *serial;
      throw ErrorSignal{ErrorCode::Value};
    }
    case ValueKind::Error: throw ErrorSignal{v.errorCode()};
    default: throw ErrorSignal{ErrorCode::Value};
  }
}

double dateSerialArgument(const Value& value, FunctionContext& context) {
  const double serial = serialArgumentWith(value, context, parseDateText);
  // The reader above hands numbers on as they are, so infinities and NaN are stopped here.
  if (!std::isfinite(serial)) throw ErrorSignal{ErrorCode::Num};
  return serial;
}

core::DateTimeParts calendarPartsOf(double serial) {
  core::DateTimeParts parts = core::dateTimeFromSerial(serial);
  // Among serials from 0 up, only 0 and its fractions fall in 1899. The time fields are kept, so
  // 0.5 gives day 0 at hour 12.
  if (parts.year == 1899) {
    parts.year = 1900;
    parts.month = 1;
    parts.day = 0;
  }
  return parts;
}

core::DateTimeParts partsOfDateArgument(std::span<const Value> args, FunctionContext& context) {
  const double x = dateSerialArgument(argAt(args, 0), context);
  // Tested on the unfloored serial, so any time on the last day, such as 2958465.75, is still
  // accepted.
  if (!isDateSerial(x)) throw ErrorSignal{ErrorCode::Num};
  return calendarPartsOf(x);
}

double serialFromYearMonthDay(std::int64_t year, std::int64_t month, std::int64_t day) {
  const std::int64_t t = year * 12 + month - 1;
  // Year 2024, month 14, day 0 gives t = 24301, hence February 2025; the day offset of -1 then
  // leads to 2025-01-31.
  const std::int64_t normalYear = core::floorDiv(t, 12);
  const auto normalMonth = static_cast<std::int32_t>(t - 12 * normalYear + 1);
  const std::int64_t days = core::daysFromCivil(normalYear, normalMonth, 1) + day - 1;
  return core::serialFromDateTimeParts(core::civilFromDays(days));
}

Value handleNow(std::span<const Value>, FunctionContext& context) { return core::serialNow(context.clock()); }

Value handleToday(std::span<const Value>, FunctionContext& context) { return core::serialToday(context.clock()); }

Value handleDate(std::span<const Value> args, FunctionContext&) {
  double y = truncatedNumber(argAt(args, 0));
  const double m = truncatedNumber(argAt(args, 1));
  const double d = truncatedNumber(argAt(args, 2));
  // These limits come before the casts to integers below.
  if (y < 0 || y > 9999 || std::fabs(m) > 1'000'000 || std::fabs(d) > 100'000'000) return ErrorCode::Num;
  // Years 0 to 1899 are offsets from 1900: 24 means 1924, and 1899 means 3799.
  if (y <= 1899) y += 1900;
  // The days are added to the serial of the month's first day, not to a calendar date. February
  // 1900 with day 29 is thus 32 + 28 = 60, the serial that the 1900 system gives to its 29
  // February 1900.
  const double serial = serialFromYearMonthDay(static_cast<std::int64_t>(y), static_cast<std::int64_t>(m), 1) + (d - 1);
  if (serial < 0 || serial > kLastSerial) return ErrorCode::Num;
  return serial;
}

Value handleTime(std::span<const Value> args, FunctionContext&) {
  const double h = truncatedNumber(argAt(args, 0));
  const double m = truncatedNumber(argAt(args, 1));
  const double s = truncatedNumber(argAt(args, 2));
  // Only the upper side is limited per part; a negative part may be balanced by the others, so 1
  // hour and -30 minutes give 1800 seconds. The total is what must not be negative.
  if (h > 32767 || m > 32767 || s > 32767) return ErrorCode::Num;
  const double t = h * 3600 + m * 60 + s;
  if (t < 0) return ErrorCode::Num;
  // Whole days are dropped: 25 hours are 90000 seconds, which leaves 3600 / 86400.
  return roundTo15Digits(std::fmod(t, 86400) / 86400) + 0.0;  // + 0.0: never a negative zero
}

Value handleDateValue(std::span<const Value> args, FunctionContext& context) {
  return std::floor(dateTimeValueOfText(args, context));
}

Value handleTimeValue(std::span<const Value> args, FunctionContext& context) {
  const double serial = dateTimeValueOfText(args, context);
  // Rounds to the nearest whole second. A time within half a second of midnight rounds up to
  // 86400, which the fmod below turns into 0.
  const double seconds = std::floor((serial - std::floor(serial)) * 86400 + 0.5);
  return roundTo15Digits(std::fmod(seconds, 86400) / 86400);
}

Value handleEdate(std::span<const Value> args, FunctionContext& context) { return shiftMonths(args, context, false); }

Value handleEomonth(std::span<const Value> args, FunctionContext& context) { return shiftMonths(args, context, true); }

Value handleDays(std::span<const Value> args, FunctionContext& context) {
  // The end date is the first argument. Both times are dropped before subtracting, so 2.1 and 1.9
  // are one day apart, and no serial range is imposed.
  const double end = std::floor(dateSerialArgument(argAt(args, 0), context));
  const double start = std::floor(dateSerialArgument(argAt(args, 1), context));
  const double days = end - start + 0.0;  // + 0.0: never a negative zero
  // Two far-apart finite serials can still overflow the difference.
  if (!std::isfinite(days)) return ErrorCode::Num;
  return days;
}

}  // namespace brivane::formula
