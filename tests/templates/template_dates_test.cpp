// Date serials, month shapes and Spanish date texts of the build date. Serials and weekdays were worked
// out with python3's datetime (days since 1899-12-30, date.weekday()).
#include "templates/template_dates.h"

#include <gtest/gtest.h>

namespace brivane::templates {
namespace {

TEST(TemplateDates, SerialsAndWeekStarts) {
  EXPECT_EQ(dateSerial(TemplateDate{2025, 3, 15}), 45731);
  EXPECT_EQ(weekStartSerial(TemplateDate{2025, 3, 15}), 45726);  // a Saturday
  EXPECT_EQ(weekStartSerial(TemplateDate{2025, 3, 16}), 45726);  // a Sunday: six days earlier
  EXPECT_EQ(weekStartSerial(TemplateDate{2025, 3, 17}), 45733);  // a Monday: itself
  // 29 December 1969 is the Monday of that week. Both dates fall before 1970, so a day count taken
  // from the Unix epoch is negative here and its weekday remainder must still come out right.
  EXPECT_EQ(weekStartSerial(TemplateDate{1969, 12, 31}), dateSerial(TemplateDate{1969, 12, 29}));
}

TEST(TemplateDates, MonthInfo) {
  // The Februaries cover the century rule: 2000 divides by 400 and has 29 days, while 2100 divides
  // only by 100 and has 28.
  const struct {
    TemplateDate date;
    std::int32_t days;
    // Counted from Monday as 0, so 3 for February 2024 is a Thursday. A -1 marks an out-of-range
    // month, for which only the 0 to 6 bounds are checked.
    std::int32_t firstWeekday;
    const char* name;
  } cases[] = {
      {{2024, 2, 10}, 29, 3, "febrero"},  {{2100, 2, 1}, 28, 0, "febrero"},   {{2000, 2, 28}, 29, 1, "febrero"},
      {{2026, 12, 9}, 31, 1, "diciembre"}, {{2025, 13, 1}, 31, -1, "diciembre"}, {{2025, 0, 1}, 31, -1, "enero"},
  };
  for (const auto& c : cases) {
    const MonthInfo info = monthInfo(c.date);
    EXPECT_EQ(info.year, c.date.year);
    // The month comes back as given, so 13 stays 13 even though its name and length are
    // December's.
    EXPECT_EQ(info.month, c.date.month);
    EXPECT_EQ(info.daysInMonth, c.days) << c.date.year << "-" << c.date.month;
    if (c.firstWeekday >= 0) {
      EXPECT_EQ(info.firstWeekday, c.firstWeekday) << c.date.year << "-" << c.date.month;
    }
    EXPECT_GE(info.firstWeekday, 0);
    EXPECT_LE(info.firstWeekday, 6);
    EXPECT_EQ(info.monthName, c.name);
  }
}

TEST(TemplateDates, Texts) {
  EXPECT_EQ(longDateLabel(TemplateDate{2026, 12, 9}), "9 de diciembre de 2026");
  EXPECT_EQ(longDateLabel(TemplateDate{2025, 3, 5}), "5 de marzo de 2025");
  // An out-of-range month takes the nearest valid name and does not roll over into the next year.
  EXPECT_EQ(longDateLabel(TemplateDate{2025, 13, 5}), "5 de diciembre de 2025");
  EXPECT_EQ(longDateLabel(TemplateDate{2025, 0, 5}), "5 de enero de 2025");
  EXPECT_EQ(formatDateText(46000), "09/12/2025");
  // The fraction is the time of day, here 18:00. It must be dropped, since rounding up would give
  // the 10th.
  EXPECT_EQ(formatDateText(46000.75), "09/12/2025");
  EXPECT_EQ(formatDateText(45721), "05/03/2025");
}

}  // namespace
}  // namespace brivane::templates
