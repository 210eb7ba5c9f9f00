// The build date of a template as date serials, a month's shape and Spanish date texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "templates/template_book.h"

namespace brivane::templates {

struct MonthInfo {
  std::int32_t year = 0;
  std::int32_t month = 0;  // as given, not clamped
  std::int32_t daysInMonth = 0;
  std::int32_t firstWeekday = 0;  // of the 1st: 0 Monday .. 6 Sunday
  std::string_view monthName;     // lower case
};

// The serial of the day at midnight.
double dateSerial(const TemplateDate& date);
// The serial of the Monday of the date's week.
double weekStartSerial(const TemplateDate& date);
// A month outside 1..12 is clamped where it picks a name or a length; the day is not used.
MonthInfo monthInfo(const TemplateDate& date);
// "9 de diciembre de 2026".
std::string longDateLabel(const TemplateDate& date);
// "09/12/2025" for the day of the serial (its time is dropped).
std::string formatDateText(double serial);

}  // namespace brivane::templates
