// The days the date-following templates are built for in tests: a Monday, a Saturday, a Sunday, a leap
// day, months starting on a Monday (28 days) and on a Sunday (31 days), and the two sides of a new year.
// Every figure comes from python3's datetime: serials are days since 1899-12-30, the week start is
// date - timedelta(date.weekday()), and the calendar boxes place day n of the month at grid index
// date(y, m, 1).weekday() + n - 1, seven boxes a row from A3.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "templates/template_book.h"

namespace brivane::templates::testing {

struct BuildDay {
  TemplateDate date;
  double serial;
  double weekStart;           // the Monday on or before the day
  const char* weekStartText;  // dd/mm/yyyy
  const char* longLabel;
  const char* monthLabel;  // "<month> de <year>"
  std::int32_t daysInMonth;
  std::int32_t weekRows;  // rows the month needs in a Monday-first grid
  const char* firstDayBox;
  const char* todayBox;
  const char* lastDayBox;
};

inline std::ostream& operator<<(std::ostream& out, const BuildDay& day) {
  return out << day.date.year << '-' << day.date.month << '-' << day.date.day;
}

inline constexpr BuildDay kBuildDays[] = {
    {{2025, 3, 10}, 45726, 45726, "10/03/2025", "10 de marzo de 2025", "marzo de 2025", 31, 6, "F3", "A5", "A8"},
    {{2025, 3, 15}, 45731, 45726, "10/03/2025", "15 de marzo de 2025", "marzo de 2025", 31, 6, "F3", "F5", "A8"},
    {{2025, 3, 16}, 45732, 45726, "10/03/2025", "16 de marzo de 2025", "marzo de 2025", 31, 6, "F3", "G5", "A8"},
    {{2024, 2, 29}, 45351, 45348, "26/02/2024", "29 de febrero de 2024", "febrero de 2024", 29, 5, "D3", "D7", "D7"},
    {{2021, 2, 10}, 44237, 44235, "08/02/2021", "10 de febrero de 2021", "febrero de 2021", 28, 4, "A3", "C4", "G6"},
    {{2026, 3, 1}, 46082, 46076, "23/02/2026", "1 de marzo de 2026", "marzo de 2026", 31, 6, "G3", "G3", "B8"},
    {{2025, 12, 31},
     46022,
     46020,
     "29/12/2025",
     "31 de diciembre de 2025",
     "diciembre de 2025",
     31,
     5,
     "A3",
     "C7",
     "C7"},
    {{2026, 1, 1}, 46023, 46020, "29/12/2025", "1 de enero de 2026", "enero de 2026", 31, 5, "D3", "D3", "F7"},
};

// The sheet object without the given cells, to show that nothing but them follows the build day.
inline std::string dumpWithout(const TemplateSheet& sheet, const std::vector<std::string>& addresses) {
  core::Json json = sheet.toJson();
  std::erase_if(json.find("cells")->objectMembers(), [&addresses](const core::Json::Member& cell) {
    return std::find(addresses.begin(), addresses.end(), cell.first) != addresses.end();
  });
  return json.dump(-1);
}

}  // namespace brivane::templates::testing
