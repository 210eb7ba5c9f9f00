// The calendar arithmetic functions: WEEKDAY, WEEKNUM, ISOWEEKNUM, NETWORKDAYS, NETWORKDAYS.INTL, DATEDIF
// and YEARFRAC. Weekdays come from the serial itself: serial 1 counts as a Sunday.
#include "formula/functions/workday.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/ascii.h"
#include "formula/context.h"
#include "formula/functions/args.h"
#include "formula/functions/date_text.h"
#include "formula/functions/date_time.h"
#include "formula/registry.h"
#include "model/date_serial.h"

namespace brivane::formula {

namespace {

// Monday first; true marks a weekend day.
using WeekendMask = std::array<bool, 7>;

constexpr WeekendMask kSaturdaySunday = {false, false, false, false, false, true, true};

// Type, basis and weekend numbers beyond this are never valid.
constexpr double kNumberCodeLimit = 1'000'000'000;

// Into 0..6 also for negative numbers.
double mod7(double x) {
  // fmod keeps the sign of x, so -1 gives -1 and is lifted to 6. Adding 0.0 turns the negative
  // zero that -7 yields into a plain 0.
  const double r = std::fmod(x, 7);
  return (r < 0 ? r + 7 : r) + 0.0;
}

// The weekday index of a serial, Monday 0 to Sunday 6.
std::size_t weekdayIndex(double serial) { return static_cast<std::size_t>(mod7(serial - 2)); }

// A blank or missing date is 0; numbers are taken as they are, not tested for finiteness.
double calendarSerialArgument(const Value& value, FunctionContext& context) {
  return serialArgumentWith(value, context, parseCalendarDateText);
}

// Like serialFromYearMonthDay, but (1900, 2, 29) is the serial 60.
double calendarSerialOf(std::int64_t year, std::int64_t month, std::int64_t day) {
  if (year == 1900 && month == 2 && day == 29) return 60;
  return serialFromYearMonthDay(year, month, day);
}

// Types 1 and 2 count from 1 with Sunday or Monday first, type 3 counts Monday as 0, and 11 to 17
// start the week on Monday through Sunday. Serial 7, a Saturday, gives 7 for type 1, 6 for type 2,
// 5 for type 3 and 5 for type 12. WEEKNUM also calls this for January 1.
double weekdayNumber(double serial, double type) {
  const double x = std::floor(serial);
  if (type == 1) return mod7(x - 1) + 1;
  if (type == 2) return mod7(x - 2) + 1;
  if (type == 3) return mod7(x - 2);
  if (type >= 11 && type <= 17) return mod7(x - 1 - (type - 10)) + 1;
  fail(ErrorCode::Num);
}

// The optional type or basis argument: the fallback when absent, else its truncated number.
double codeArgument(std::span<const Value> args, std::size_t i, double fallback) {
  const Value& arg = argAt(args, i);
  return arg.isMissing() ? fallback : truncatedNumber(arg);
}

WeekendMask parseWeekendMask(const Value& value) {
  if (value.isBlank() || value.isMissing()) return kSaturdaySunday;
  if (value.isText()) {
    const std::string_view text = value.text();
    // The text has one character per day, Monday first, so "0000011" equals the default. Seven
    // ones are refused because no working day would be left.
    if (text.size() != 7 || text.find_first_not_of("01") != std::string_view::npos || text == "1111111") {
      fail(ErrorCode::Value);
    }
    WeekendMask mask{};
    for (std::size_t i = 0; i < 7; ++i) mask[i] = text[i] == '1';
    return mask;
  }
  const double n = truncatedNumber(value);
  WeekendMask mask{};
  // Each branch turns the code into a Monday-based index. Code 2 gives (2 + 4) % 7 = 6, Sunday,
  // and its second day wraps to 0, Monday. For the single days, code 11 gives (11 - 12 + 7) % 7 =
  // 6; the 7 is added before the cast so that the value is not negative.
  if (n >= 1 && n <= 7) {
    // 1 is Saturday-Sunday, 2 Sunday-Monday, ... 7 Friday-Saturday.
    const auto first = static_cast<std::size_t>(n + 4) % 7;
    mask[first] = true;
    mask[(first + 1) % 7] = true;
  } else if (n >= 11 && n <= 17) {
    // 11 is Sunday alone, 12 Monday, ... 17 Saturday.
    mask[static_cast<std::size_t>(n - 12 + 7) % 7] = true;
  } else {
    // This takes 0, 8 to 10 and everything outside the two ranges, negative numbers included.
    fail(ErrorCode::Num);
  }
  return mask;
}

// Floored serials, sorted, each once.
std::vector<double> collectHolidays(const Value& value, FunctionContext& context) {
  std::vector<double> holidays;
  if (value.isBlank() || value.isMissing()) return holidays;
  // Unreadable text, non-finite numbers and other kinds such as booleans are passed over, but an
  // error value ends the whole function with that error.
  const auto take = [&](const Value& cell) {
    if (cell.isNumber()) {
      if (std::isfinite(cell.number())) holidays.push_back(std::floor(cell.number()));
    } else if (cell.isText()) {
      if (const auto serial = parseCalendarDateText(cell.text(), context)) holidays.push_back(std::floor(*serial));
    } else if (cell.isError()) {
      fail(cell.errorCode());
    }
  };
  if (value.isRange()) {
    for (const Value& cell : value.range().held()) take(cell);
  } else {
    take(value);
  }
  std::sort(holidays.begin(), holidays.end());
  // countWorkingDays needs the order for its binary search and the uniqueness for its deductions:
  // 45000.25 and 45000.75 both floor to 45000 and must take away one day, not two.
  holidays.erase(std::unique(holidays.begin(), holidays.end()), holidays.end());
  return holidays;
}

// Both ends count. Whole weeks are multiplied out, and only the rest is walked day by day. From
// serial 2, a Monday, to 13 with the Saturday-Sunday mask there is one whole week, giving 5, and
// the walk over 9 to 13 adds 5 more, so the result is 10. A holiday on serial 3 lowers it to 9,
// while one on Saturday 7 changes nothing.
double countWorkingDays(double start, double end, const WeekendMask& mask, const std::vector<double>& holidays) {
  // The comparisons are negated so that NaN fails too. Below 1e15 a double holds each whole number
  // exactly, which the ++x of the day loop relies on.
  if (!(std::fabs(start) < 1e15) || !(std::fabs(end) < 1e15)) fail(ErrorCode::Num);
  double c = std::floor(start);
  double d = std::floor(end);
  double sign = 1;
  // With the end before the start, the same days are counted and the result is negative.
  if (d < c) {
    std::swap(c, d);
    sign = -1;
  }
  const double workdaysPerWeek = static_cast<double>(std::count(mask.begin(), mask.end(), false));
  const double weeks = std::floor((d - c + 1) / 7);
  double n = weeks * workdaysPerWeek;
  // At most six days are left after the whole weeks, so the cost does not grow with the distance
  // between the dates.
  for (double x = c + 7 * weeks; x <= d; ++x) {
    if (!mask[weekdayIndex(x)]) ++n;
  }
  for (auto h = std::lower_bound(holidays.begin(), holidays.end(), c); h != holidays.end() && *h <= d; ++h) {
    // A holiday on a weekend day was not counted above and must not be deducted.
    if (!mask[weekdayIndex(*h)]) --n;
  }
  // Adding 0.0 keeps a reversed span without working days from returning negative zero.
  return n * sign + 0.0;
}

// ISOWEEKNUM's reading of texts that are no number: the registry's DATEVALUE.
std::optional<double> dateValueThroughRegistry(std::string_view text, FunctionContext& context) {
  const Value argument(text);
  const Value result = context.functionRegistry().call("DATEVALUE", std::span<const Value>(&argument, 1), context);
  // Any result other than a number, an error included, means that the text has no date reading.
  if (!result.isNumber()) return std::nullopt;
  return result.number();
}

// The ISO week of a serial from its Thursday t: weeks counted from January 1 of t's year.
double isoWeekOfThursday(double t) {
  // A Thursday before serial 1 belongs to 1899, whose January 1 would be serial -364. For serial
  // 1, a Sunday, t is -2, and floor(362 / 7) + 1 gives week 52.
  const double january1 = t < 1 ? -364 : calendarSerialOf(core::dateTimeFromSerial(t).year, 1, 1);
  return std::floor((t - january1) / 7) + 1;
}

std::int32_t lastDayOfFebruary(std::int64_t year) { return core::isLeapYear(year) ? 29 : 28; }

// DATEDIF's "yd": days since the start's month and day in the end's year, or the year before.
double daysSinceAnniversary(const core::DateTimeParts& start, const core::DateTimeParts& end, double b) {
  const auto anniversary = [&](std::int64_t year) {
    // The day is cut to the length of the month, so a start on 29 February has its anniversary on
    // 28 February in a common year.
    return calendarSerialOf(year, start.month, std::min(start.day, core::daysInMonth(year, start.month)));
  };
  double s = anniversary(end.year);
  // From 15 November 2023 to 10 January 2024, the anniversary in 2024 is still ahead, so the count
  // starts at 15 November 2023 and gives 56.
  if (s > b) s = anniversary(std::int64_t{end.year} - 1);
  return b - s;
}

double actualActualFraction(double f, double g, const core::DateTimeParts& p1, const core::DateTimeParts& p2) {
  const double days = g - f;
  // True when the end is no later than the start's month and day in the following year; such spans
  // are divided by 365 or 366 rather than by an average.
  const bool withinAYear = p1.year == p2.year || (p2.year == p1.year + 1 && (p2.month < p1.month ||
                                                                             (p2.month == p1.month && p2.day <= p1.day)));
  if (withinAYear) {
    // The divisor is 366 when both dates share a leap year, or when the span crosses into another
    // year and contains a 29 February. From 1 March 2023 to 1 March 2024 that is 366 / 366 = 1.
    const bool leap366 = (p1.year == p2.year && core::isLeapYear(p1.year)) ||
                         (p1.year != p2.year && core::isLeapYear(p1.year) && f <= calendarSerialOf(p1.year, 2, 29)) ||
                         (core::isLeapYear(p2.year) && calendarSerialOf(p2.year, 2, 29) <= g);
    return days / (leap366 ? 366 : 365);
  }
  // Longer spans use the mean length of all calendar years touched, both end years in full. From 1
  // January 2021 to 1 January 2024 the four years hold 1461 days, so 1095 is divided by 365.25.
  const double spanned = calendarSerialOf(std::int64_t{p2.year} + 1, 1, 1) - calendarSerialOf(p1.year, 1, 1);
  return days / (spanned / (p2.year - p1.year + 1));
}

// The base holds the years and months as 360 and 30 days; only the day numbers are adjusted here.
// A start on the last day of February counts as day 30, and then so does an end on the last day of
// February.
double thirty360UsFraction(const core::DateTimeParts& p1, const core::DateTimeParts& p2, double base) {
  std::int32_t d1 = p1.day;
  std::int32_t d2 = p2.day;
  if (p1.month == 2 && d1 == lastDayOfFebruary(p1.year)) {
    d1 = 30;
    if (p2.month == 2 && d2 == lastDayOfFebruary(p2.year)) d2 = 30;
  }
  // A 31st at the end becomes 30 only after a start on day 30 or 31, with the February change
  // already made. From 15 January to 31 March it stays 31: (60 + 31 - 15) / 360.
  const std::int32_t d2Adjusted = d2 == 31 && d1 > 29 ? 30 : d2;
  const std::int32_t d1Adjusted = d1 == 31 ? 30 : d1;
  return (base + d2Adjusted - d1Adjusted) / 360;
}

}  // namespace

Value handleWeekday(std::span<const Value> args, FunctionContext& context) {
  const double x = calendarSerialArgument(argAt(args, 0), context);
  // Written as a negation so that NaN is refused as well; the date argument may deliver non-finite
  // numbers.
  if (!(x >= 0) || !std::isfinite(x)) return ErrorCode::Num;
  return weekdayNumber(x, codeArgument(args, 1, 1));
}

Value handleWeeknum(std::span<const Value> args, FunctionContext& context) {
  const double d = std::floor(calendarSerialArgument(argAt(args, 0), context));
  const double type = codeArgument(args, 1, 1);
  // Type 3 is not accepted here although weekdayNumber knows it. With 21 handled separately, what
  // remains are types that weekdayNumber accepts.
  const bool known = type == 1 || type == 2 || (type >= 11 && type <= 17) || type == 21;
  if (std::fabs(type) > kNumberCodeLimit || !known) return ErrorCode::Num;
  if (!isDateSerial(d)) return ErrorCode::Num;
  if (type == 21) {
    // The Thursday of the Monday-based week decides the year. Monday 2 gives 2 - 1 + 4 = 5. It can
    // lie three days to either side of d, hence the second range test.
    const double t = d - (mod7(d - 2) + 1) + 4;
    if (!isDateSerial(t)) return ErrorCode::Num;
    return std::floor((t - calendarSerialOf(std::max(core::dateTimeFromSerial(t).year, 1900), 1, 1)) / 7) + 1;
  }
  const double january1 = calendarSerialOf(std::max(core::dateTimeFromSerial(d).year, 1900), 1, 1);
  // Week 1 is the one holding January 1, and adding that day's weekday less one aligns the sevens
  // with the start of the week. For type 2, serial 1 is weekday 7, so Monday 2 gives floor((1 + 7
  // - 1) / 7) + 1 = 2.
  return std::floor((d - january1 + weekdayNumber(january1, type) - 1) / 7) + 1;
}

Value handleIsoWeeknum(std::span<const Value> args, FunctionContext& context) {
  const double x = serialArgumentWith(argAt(args, 0), context, dateValueThroughRegistry);
  if (!isDateSerial(x)) return ErrorCode::Num;
  const double c = std::floor(x);
  return isoWeekOfThursday(c - (mod7(c - 2) + 1) + 4);
}

Value handleNetworkdays(std::span<const Value> args, FunctionContext& context) {
  const double start = calendarSerialArgument(argAt(args, 0), context);
  const double end = calendarSerialArgument(argAt(args, 1), context);
  const std::vector<double> holidays = collectHolidays(argAt(args, 2), context);
  return countWorkingDays(start, end, kSaturdaySunday, holidays);
}

Value handleNetworkdaysIntl(std::span<const Value> args, FunctionContext& context) {
  const double start = calendarSerialArgument(argAt(args, 0), context);
  const double end = calendarSerialArgument(argAt(args, 1), context);
  Value weekend = argOr(args, 2, Value(1.0));
  if (weekend.isRange()) weekend = unwrapScalar(toScalar(weekend));
  if (weekend.isError()) fail(weekend.errorCode());
  if (weekend.isBlank() || weekend.isMissing()) {
    weekend = Value(1.0);
  } else if (!weekend.isText()) {
    const double n = truncatedNumber(weekend);
    // A number beyond the limit becomes a negative code, which parseWeekendMask refuses with #NUM!
    // like other unknown codes.
    weekend = Value(std::fabs(n) > kNumberCodeLimit ? -kNumberCodeLimit : n);
  }
  const std::vector<double> holidays = collectHolidays(argAt(args, 3), context);
  // The weekend is parsed only after the holidays are read, so an error among the holidays wins
  // over an invalid mask or code.
  return countWorkingDays(start, end, parseWeekendMask(weekend), holidays);
}

Value handleDatedif(std::span<const Value> args, FunctionContext& context) {
  const double a = std::floor(calendarSerialArgument(argAt(args, 0), context));
  const double b = std::floor(calendarSerialArgument(argAt(args, 1), context));
  if (a > b) return ErrorCode::Num;
  std::string unit = toText(argAt(args, 2));
  for (char& c : unit) c = core::asciiLower(c);
  if (!isDateSerial(a) || !isDateSerial(b)) return ErrorCode::Num;
  const core::DateTimeParts p1 = calendarPartsOf(a);
  const core::DateTimeParts p2 = calendarPartsOf(b);
  // A month counts only once the start's day is reached: 31 January to 28 February gives 1 - 1 =
  // 0. As a is not after b, the count is not negative.
  const double months =
      (p2.year - p1.year) * 12.0 + p2.month - p1.month - (p2.day < p1.day ? 1 : 0);
  if (unit == "y") return std::floor(months / 12);
  if (unit == "m") return months;
  if (unit == "d") return b - a;
  if (unit == "ym") return std::fmod(months, 12);
  if (unit == "md") {
    const std::int32_t difference = p2.day - p1.day;
    if (difference >= 0) return difference;
    // The missing days are borrowed from the month before the end's: 20 January to 5 March 2023
    // gives -15 + 28 = 13. For January that is December, which has 31 days in any year, so the
    // year need not change.
    return difference + core::daysInMonth(p2.year, p2.month == 1 ? 12 : p2.month - 1);
  }
  if (unit == "yd") return daysSinceAnniversary(p1, p2, b);
  return ErrorCode::Num;
}

Value handleYearfrac(std::span<const Value> args, FunctionContext& context) {
  const double a = calendarSerialArgument(argAt(args, 0), context);
  const double b = calendarSerialArgument(argAt(args, 1), context);
  const double basis = codeArgument(args, 2, 0);
  // Ordering the dates first makes the result the same whichever way round they are given.
  const double f = std::floor(std::min(a, b));
  const double g = std::floor(std::max(a, b));
  if (!isDateSerial(f) || !isDateSerial(g)) return ErrorCode::Num;
  const core::DateTimeParts p1 = calendarPartsOf(f);
  const core::DateTimeParts p2 = calendarPartsOf(g);
  const double days = g - f;
  const double base = (p2.year - p1.year) * 360.0 + (p2.month - p1.month) * 30.0;
  double fraction = 0;
  if (basis == 0) {
    fraction = thirty360UsFraction(p1, p2, base);
  } else if (basis == 1) {
    fraction = actualActualFraction(f, g, p1, p2);
  } else if (basis == 2) {
    fraction = days / 360;
  } else if (basis == 3) {
    fraction = days / 365;
  } else if (basis == 4) {
    // Here each day is capped at 30 on its own, whatever the other is: 15 January to 31 March
    // gives 75 / 360, where basis 0 gives 76 / 360.
    fraction = (base + std::min(p2.day, 30) - std::min(p1.day, 30)) / 360;
  } else {
    return ErrorCode::Num;
  }
  return roundTo15Digits(fraction);
}

}  // namespace brivane::formula
