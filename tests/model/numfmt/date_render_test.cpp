/*
 * Checks how serial day numbers are turned into date and time text under the Spanish default
 * locale. The whole part of a serial selects the day and the fraction the time of day, so 45000.75
 * is 15/03/2023 at 18:00. Codes go through parseSection first, which makes these tests depend on
 * the parser as well as on the renderer.
 */
#include "model/numfmt/date_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brivane::model::numfmt {
namespace {

std::string render(double serial, const char* code) {
  return renderDateTime(serial, parseSection(code, defaultLocale()), defaultLocale());
}

TEST(DateRender, Tokens) {
  struct Case {
    double serial;
    const char* code;
    const char* expected;
  };
  // Bracketed units count total time: 1.5 days give 36 hours, 2160 minutes or 129600 seconds.
  // Fractions of a second stop at three digits, so 0.5000001 prints ,009 for three zeros and for
  // four. Serial 60 shows the 29/02/1900 that spreadsheets keep although that year had no such
  // day. Digit, text, percent and exponent tokens print nothing in a date, which leaves just the
  // four spaces before 15.
  const Case cases[] = {
      {45000.75, "dd/mm/aaaa hh:mm", "15/03/2023 18:00"},
      {45000.75, "dddd, d \"de\" mmmm \"de\" aaaa", "mi\xC3\xA9rcoles, 15 de marzo de 2023"},
      {45000.75, "ddd", "mi\xC3\xA9"},
      {45000.75, "mmm", "mar"},
      {45000.75, "mmmmm", "M"},
      {45000.75, "d/m/yy", "15/3/23"},
      {45000.75, "yyy", "2023"},
      {45000.75, "y", "23"},
      {45296, "dddddd", "viernes"},
      {45297, "ddd", "s\xC3\xA1" "b"},
      {0.5, "h AM/PM", "12 PM"},
      {0.5, "h a/p", "12 p"},
      {0, "hh:mm AM/PM", "12:00 AM"},
      {0.75, "hh:mm am/pm", "06:00 pm"},
      {0.25, "h A/P", "6 A"},
      {1.5, "[h]:mm", "36:00"},
      {1.5, "[mm]", "2160"},
      {1.5, "[ss]", "129600"},
      {0.0625, "[hhh]:mm", "001:30"},
      {0.5000001, "hh:mm:ss,000", "12:00:00,009"},
      {0.5000001, "hh:mm:ss,0000", "12:00:00,009"},
      {0.5000001, "hh:mm:ss,0", "12:00:00,0"},
      {0.5000001, "hh:mm:ss", "12:00:00"},  // 43200.0086 s rounds to whole seconds
      {0.999999999, "hh:mm:ss,00", "00:00:00,00"},
      {2958465, "dd/mm/aaaa", "31/12/9999"},
      {60, "dd/mm/aaaa", "29/02/1900"},
      {0, "dd/mm/aaaa", "31/12/1899"},
      {45000.75, "\"D\xC3\xAD" "a\" d.m", "D\xC3\xAD" "a 15.3"},
      {45000.75, "0 @ % E+ dd", "    15"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.serial, c.code), c.expected) << c.serial << " " << c.code;
}

TEST(DateRender, UnshowableSerials) {
  const double inf = std::numeric_limits<double>::infinity();
  // Even -1e-9 is refused instead of being rounded to 0, and 2958466 is the first serial after
  // 31/12/9999.
  for (double serial : {-1.0, -1e-9, std::nan(""), inf, -inf, 2958466.0, 1e300}) {
    EXPECT_EQ(render(serial, "dd/mm/aaaa"), "#####") << serial;
    EXPECT_EQ(render(serial, "[h]:mm"), "#####") << serial;
  }
  EXPECT_EQ(render(2958465.99999999, "dd/mm/aaaa hh:mm:ss"), "#####");  // rounds into the year 10000
}

TEST(DateRender, ZeroPadded) {
  EXPECT_EQ(zeroPadded(7, 2), "07");
  // The width is a minimum, so longer numbers are not cut.
  EXPECT_EQ(zeroPadded(123, 2), "123");
  EXPECT_EQ(zeroPadded(0, 0), "0");
  EXPECT_EQ(zeroPadded(0, 3), "000");
}

TEST(DateRender, IsDateTimeFormat) {
  EXPECT_FALSE(isDateTimeFormat(""));
  EXPECT_FALSE(isDateTimeFormat("  GeNeRaL "));
  EXPECT_FALSE(isDateTimeFormat("0,00%"));
  EXPECT_FALSE(isDateTimeFormat("\"dd\"0"));
  EXPECT_TRUE(isDateTimeFormat("dd/mm/aaaa"));
  EXPECT_TRUE(isDateTimeFormat("[h]"));
  // A date or time token in a later section is enough, while quoted letters, as in "dd"0, do not
  // count.
  EXPECT_TRUE(isDateTimeFormat("0;hh:mm"));
  EXPECT_TRUE(isDateTimeFormat("0 AM/PM"));
}

}  // namespace
}  // namespace brivane::model::numfmt
