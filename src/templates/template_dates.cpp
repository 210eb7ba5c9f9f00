/*
 * Derives calendar facts from a build date: day serials, the Monday of its week, the length and
 * first weekday of its month, and Spanish date texts. Weekdays come from the count of days since
 * 1970, while the serials come from the date_serial functions.
 */
#include "templates/template_dates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "model/date_serial.h"

namespace brivane::templates {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"enero",      "febrero", "marzo",     "abril",
                                                          "mayo",       "junio",   "julio",     "agosto",
                                                          "septiembre", "octubre", "noviembre", "diciembre"};
constexpr std::array<std::int32_t, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Turns a month into a table index that is always in bounds: 0 gives index 0 and 13 gives index
// 11.
std::size_t clampedMonth(std::int32_t month) { return static_cast<std::size_t>(std::clamp(month, 1, 12) - 1); }

// 0 Monday .. 6 Sunday, never negative (1970-01-01 was a Thursday).
std::int32_t weekdayOffset(std::int64_t daysSince1970) {
  // The remainder of a negative count can be as low as -6, so 11 is added before the second
  // modulo. Day 0 gives 4, then 10 % 7 = 3, Thursday; day -1 gives 3, then 9 % 7 = 2, Wednesday.
  return static_cast<std::int32_t>(((daysSince1970 % 7 + 11) % 7 + 6) % 7);
}

}  // namespace

double dateSerial(const TemplateDate& date) { return core::serialFromDateTime(date.year, date.month, date.day, 0, 0, 0); }

double weekStartSerial(const TemplateDate& date) {
  return dateSerial(date) - weekdayOffset(core::daysFromCivil(date.year, date.month, date.day));
}

MonthInfo monthInfo(const TemplateDate& date) {
  const bool leapFebruary = date.month == 2 && core::isLeapYear(date.year);
  return MonthInfo{date.year, date.month, leapFebruary ? 29 : kMonthDays[clampedMonth(date.month)],
                   weekdayOffset(core::daysFromCivil(date.year, date.month, 1)), kMonthNames[clampedMonth(date.month)]};
}

std::string longDateLabel(const TemplateDate& date) {
  return std::to_string(date.day) + " de " + std::string(kMonthNames[clampedMonth(date.month)]) + " de " +
         std::to_string(date.year);
}

std::string formatDateText(double serial) {
  const core::DateTimeParts parts = core::dateTimeFromSerial(std::floor(serial));
  char text[48];
  std::snprintf(text, sizeof text, "%02d/%02d/%d", parts.day, parts.month, parts.year);
  return text;
}

}  // namespace brivane::templates
