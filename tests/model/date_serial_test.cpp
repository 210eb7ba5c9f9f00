/*
 * Checks the conversion between date serials and calendar parts, the day arithmetic beneath it,
 * the parsing of typed dates and times, and the measuring of Unicode spaces. Serials count
 * 1900-01-01 as 1 and give 60 to a 29 February 1900 that the Gregorian calendar lacks, so many
 * cases sit around that day. Functions that need the current time take a clock as an argument; the
 * tests pass fixed ones, so results don't depend on when they run, and a single test reads the
 * machine's clock.
 */
#include "model/date_serial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

namespace brivane::core {
namespace {

LocalTime fixedTime(std::int32_t year, std::int32_t month, std::int32_t day) {
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  // A time well past midnight shows whether serialToday drops the fraction that serialNow keeps.
  t.hour = 15;
  t.minute = 45;
  t.second = 30;
  return t;
}

std::function<LocalTime()> clockAt(std::int32_t year, std::int32_t month, std::int32_t day) {
  // Captured by value, because the returned clock outlives these parameters.
  return [=] { return fixedTime(year, month, day); };
}

DateTimeParts parts(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                    std::int32_t s, std::int32_t weekday) {
  return DateTimeParts{y, mo, d, h, mi, s, weekday};
}

TEST(DateSerial, MonthLengths) {
  struct Case {
    std::int64_t year;
    std::int32_t month;
    std::int32_t gregorian;
    std::int32_t serialSystem;
  };
  // The two length functions differ for February 1900 alone: 28 days by the Gregorian rule, 29 in
  // the serial system. 2100 is a common year in both, and year -4 shows the leap rule holding
  // below zero.
  const Case cases[] = {
      {2024, 2, 29, 29}, {2023, 2, 28, 28}, {1900, 2, 28, 29}, {2000, 2, 29, 29}, {2100, 2, 28, 28},
      {2024, 4, 30, 30}, {2024, 12, 31, 31}, {1900, 1, 31, 31}, {1900, 3, 31, 31}, {-4, 2, 29, 29},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(daysInMonth(c.year, c.month), c.gregorian) << c.year << "-" << c.month;
    EXPECT_EQ(monthLengthWith1900(c.year, c.month), c.serialSystem) << c.year << "-" << c.month;
    // isLeapYear follows the Gregorian column, so 1900 is not a leap year for it.
    if (c.month == 2) {
      EXPECT_EQ(isLeapYear(c.year), c.gregorian == 29) << c.year;
    }
  }
}

// Built-in division truncates towards zero, giving -3 for -7 / 2; these cases need -4. Exact
// quotients such as -6 / 3 must not be lowered further.
TEST(DateSerial, FloorDivRoundsDown) {
  EXPECT_EQ(floorDiv(-7, 2), -4);
  EXPECT_EQ(floorDiv(7, -2), -4);
  EXPECT_EQ(floorDiv(-6, 3), -2);
  EXPECT_EQ(floorDiv(7, 2), 3);
}

TEST(DateSerial, SerialFromDateTime) {
  struct Case {
    std::int32_t y, m, d, h, mi, s;
    double serial;
  };
  const Case cases[] = {
      {1900, 1, 1, 0, 0, 0, 1},       {1900, 2, 28, 0, 0, 0, 59},   {1900, 2, 29, 0, 0, 0, 60},
      {1900, 3, 1, 0, 0, 0, 61},      {2025, 1, 1, 0, 0, 0, 45658}, {2024, 2, 29, 12, 0, 0, 45351.5},
      // Before 1899-12-31 days count from 1899-12-30, which so shares serial 0 with 1899-12-31.
      {1899, 12, 31, 0, 0, 0, 0},     {1899, 12, 30, 0, 0, 0, 0},   {1899, 12, 29, 0, 0, 0, -1},
      {2024, 1, 32, 0, 0, 0, 45323},  // day past the month's end carries into February
  };
  // Exact comparison works because the only fractions used, 0.5 for noon and 0.25 for six o'clock,
  // are exact in binary.
  for (const auto& c : cases) {
    EXPECT_EQ(serialFromDateTime(c.y, c.m, c.d, c.h, c.mi, c.s), c.serial) << c.y << "-" << c.m << "-" << c.d;
  }
  EXPECT_EQ(serialFromDateTimeParts(parts(2025, 1, 1, 6, 0, 0, 3)), 45658.25);  // weekday ignored
}

TEST(DateSerial, DateTimeFromSerial) {
  struct Case {
    double serial;
    DateTimeParts expected;
  };
  // Weekdays run from 1 for Sunday to 7 for Saturday and continue unbroken through serial 60: 60
  // gives 4 and 61 gives 5. The time rounds to whole seconds, so 45658.99999999, less than a
  // millisecond short of midnight, carries into the next day and weekday. Unusable serials give
  // 1900-01-01 with weekday 0, a value no real date has.
  const Case cases[] = {
      {60, parts(1900, 2, 29, 0, 0, 0, 4)},
      {61, parts(1900, 3, 1, 0, 0, 0, 5)},
      {1, parts(1900, 1, 1, 0, 0, 0, 1)},
      {7, parts(1900, 1, 7, 0, 0, 0, 7)},
      {45658, parts(2025, 1, 1, 0, 0, 0, 4)},
      {45658.99999999, parts(2025, 1, 2, 0, 0, 0, 5)},
      {0.5, parts(1899, 12, 31, 12, 0, 0, 7)},
      {-1, parts(1899, 12, 29, 0, 0, 0, 6)},  // a Friday, as its weekday says
      {std::numeric_limits<double>::quiet_NaN(), parts(1900, 1, 1, 0, 0, 0, 0)},
      {std::numeric_limits<double>::infinity(), parts(1900, 1, 1, 0, 0, 0, 0)},
      {1e12, parts(1900, 1, 1, 0, 0, 0, 0)},
      {-1e12, parts(1900, 1, 1, 0, 0, 0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(dateTimeFromSerial(c.serial), c.expected) << c.serial;
}

TEST(DateSerial, ExtremeSerialsStayInRange) {
  // The largest usable serials still give a calendar date without overflow.
  const DateTimeParts high = dateTimeFromSerial(1e11);
  // 1e11 days is about 274 million years, which fits a 32-bit year, whereas 1e12 already falls
  // back to the default date.
  EXPECT_GT(high.year, 9999);
  EXPECT_GE(high.month, 1);
  const DateTimeParts low = dateTimeFromSerial(-1e11);
  EXPECT_LT(low.year, 0);
  EXPECT_GE(low.weekday, 1);
}

TEST(DateSerial, CivilDaysRoundTrip) {
  EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(daysFromCivil(1899, 12, 31), -25568);
  EXPECT_EQ(daysFromCivil(2000, 3, 1), 11017);
  // Years are numbered with a year 0, so -4713 is 4714 BC.
  EXPECT_EQ(daysFromCivil(-4713, 11, 24), -2440588);  // Julian day 0 in the proleptic Gregorian calendar
  // The samples sit on edges: -1 is the day before the epoch, 59 is 1 March 1970, 11016 is the
  // leap day of 2000 and 2932896 is the last day of 9999.
  for (std::int64_t days : {std::int64_t{-800000}, std::int64_t{-1}, std::int64_t{0}, std::int64_t{59},
                            std::int64_t{11016}, std::int64_t{2932896}}) {
    const DateTimeParts p = civilFromDays(days);
    EXPECT_EQ(daysFromCivil(p.year, p.month, p.day), days);
    // civilFromDays fills in the date alone; time and weekday stay 0.
    EXPECT_EQ(p.hour + p.minute + p.second + p.weekday, 0);
  }
  // Absurd inputs are clamped instead of overflowing.
  EXPECT_GT(daysFromCivil(std::numeric_limits<std::int64_t>::max(), 1, 1), 0);
  EXPECT_GT(civilFromDays(std::numeric_limits<std::int64_t>::max()).year, 2'000'000'000);
  EXPECT_LT(civilFromDays(std::numeric_limits<std::int64_t>::min()).year, -2'000'000'000);
}

// Serials from 61 on and below 0 against Python's datetime (tools/date_serial_oracle.py).
TEST(DateSerial, AgreesWithPythonDatetime) {
  std::ifstream in(std::string(BRIVANE_TEST_DATA_DIR) + "/numfmt/date_serials.tsv");
  ASSERT_TRUE(in) << "missing oracle table";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    double serial = 0;
    DateTimeParts expected;
    fields >> serial >> expected.year >> expected.month >> expected.day >> expected.hour >> expected.minute >>
        expected.second >> expected.weekday;
    // A short or malformed line stops the test here, before half-read fields are compared.
    ASSERT_TRUE(fields) << line;
    EXPECT_EQ(dateTimeFromSerial(serial), expected) << line;
    // Hours, minutes and seconds become a fraction of a day that is often inexact in binary, so a
    // few units of rounding are allowed.
    EXPECT_DOUBLE_EQ(serialFromDateTimeParts(expected), serial) << line;
    ++rows;
  }
  // Without this, a table emptied or cut short would pass with little or nothing compared.
  EXPECT_GT(rows, 100);
}

TEST(DateSerial, NowAndToday) {
  const auto clock = clockAt(2025, 1, 1);
  // 15:45:30 is 56730 seconds, so the serial is 45658 plus 56730 / 86400, about 0.6566.
  EXPECT_DOUBLE_EQ(serialNow(clock), 45658 + (15 * 3600 + 45 * 60 + 30) / 86400.0);
  EXPECT_EQ(serialToday(clock), 45658);
  EXPECT_EQ(serialToday(clockAt(1900, 2, 29)), 60);
  // An empty clock is not replaced by a default; the exception from calling it reaches the caller.
  EXPECT_THROW(serialToday(std::function<LocalTime()>{}), std::bad_function_call);
  EXPECT_THROW(serialNow(std::function<LocalTime()>{}), std::bad_function_call);
}

TEST(DateSerial, SystemClockReadsTheMachine) {
  const LocalTime t = model::systemClock()();
  // Only loose bounds can be checked, as the real date changes from run to run.
  EXPECT_GE(t.year, 2024);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
}

TEST(DateSerial, ParseDateTimeText) {
  const auto clock = clockAt(2025, 6, 15);
  struct Case {
    const char* text;
    const char* locale;
    std::optional<double> serial;
  };
  // Two-digit years split at 30: 29 means 2029 and 30 means 1930. Years before 1900 are refused,
  // and so is a day the month lacks, though 29/02/1900 is accepted as 60. A time alone gives just
  // the fraction, 10:30 being 10.5 / 24 = 0.4375, and a date may be followed by spaces and a time
  // with at least hours and minutes.
  const Case cases[] = {
      {"31/12/2024", "es-ES", 45657},
      {"1-2-24", "es-ES", 45323},
      {"5/1/30", "es-ES", 10963},
      {"5/1/29", "es-ES", 47123},
      {"5/1", "es-ES", 45662},  // 5 January of the clock's year
      {"31/02/2024", "es-ES", std::nullopt},
      {"29/02/1900", "es-ES", 60},
      {"29/02/2023", "es-ES", std::nullopt},
      {"29/02/2000", "es-ES", 36585},
      {"29/02/2100", "es-ES", std::nullopt},
      {"01/01/1899", "es-ES", std::nullopt},
      {"1/1/2024 10:30", "es-ES", 45292 + 10.5 / 24},
      {"1/1/2024   10:30:15", "es-ES", 45292 + (10 * 3600 + 30 * 60 + 15) / 86400.0},
      {"10:30", "es-ES", 0.4375},
      {"7:05:09", "es-ES", (7 * 3600 + 5 * 60 + 9) / 86400.0},
      {"24:00", "es-ES", std::nullopt},
      {"10:60", "es-ES", std::nullopt},
      {"10:30:60", "es-ES", std::nullopt},
      {"123:30", "es-ES", std::nullopt},
      {"10:30:", "es-ES", std::nullopt},
      {"1/1/2024T10:30", "es-ES", std::nullopt},
      {"1/1/2024 25:00", "es-ES", std::nullopt},
      {"1/1/2024 10", "es-ES", std::nullopt},
      {"2024-01-31", "es-ES", std::nullopt},
      {"1/1/20245", "es-ES", std::nullopt},
      {"1/13/2024", "es-ES", std::nullopt},
      {"0/1/2024", "es-ES", std::nullopt},
      {"1.1.2024", "es-ES", std::nullopt},
      {"1/1/", "es-ES", std::nullopt},
      {"", "es-ES", std::nullopt},
      {" \t", "es-ES", std::nullopt},
      {"12/31/2024", "en-US", 45657},
      {"31/12/2024", "en-US", std::nullopt},
      {"12/31/2024", "es-ES", std::nullopt},
      {"5/1/2024", "fr-FR", 45296},  // any locale but en-US reads the day first
      {"1/2/0999", "es-ES", std::nullopt},
      {"1/2/1900", "es-ES", 32},
      {"\xC2\xA0" "31/12/2024" "\xE3\x80\x80", "es-ES", 45657},
      {"\xE2\x80\xAF" "10:30 ", "es-ES", 0.4375},
  };
  for (const auto& c : cases) {
    const auto got = parseDateTimeText(c.text, c.locale, clock);
    // Stops on a mismatch, so the expected serial is dereferenced below only when it is present.
    ASSERT_EQ(got.has_value(), c.serial.has_value()) << c.text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.serial) << c.text;
    }
  }
}

TEST(DateSerial, ParseCallsTheClockOnlyWithoutAYear) {
  int calls = 0;
  // Captures the counter by reference, so calls made through the std::function show up in the
  // test.
  const std::function<LocalTime()> counting = [&] {
    ++calls;
    return fixedTime(2025, 6, 15);
  };
  EXPECT_TRUE(parseDateTimeText("1/2/2024", "es-ES", counting));
  EXPECT_TRUE(parseDateTimeText("10:30", "es-ES", counting));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(parseDateTimeText("1/2", "es-ES", counting));
  EXPECT_EQ(calls, 1);
}

TEST(DateSerial, SpaceLengths) {
  // Byte offsets: "a" 0, space 1, U+00A0 2, U+3000 4, U+FEFF 7, "b" 10, U+200B 11, end 14. The
  // literal is split before "b" because that letter would otherwise be read as part of the hex
  // escape.
  const std::string text = "a \xC2\xA0\xE3\x80\x80\xEF\xBB\xBF" "b\xE2\x80\x8B";  // U+200B is not a space
  EXPECT_EQ(spaceLengthAt(text, 0), 0u);
  EXPECT_EQ(spaceLengthAt(text, 1), 1u);
  EXPECT_EQ(spaceLengthAt(text, 2), 2u);
  EXPECT_EQ(spaceLengthAt(text, 4), 3u);
  EXPECT_EQ(spaceLengthAt(text, 7), 3u);
  EXPECT_EQ(spaceLengthAt(text, 11), 0u);
  EXPECT_EQ(spaceLengthAt(text, 100), 0u);
  // Here the offset is the end of the space, not its start: looking back from 10 finds the three
  // bytes of U+FEFF. Nothing precedes offset 0, so it gives 0.
  EXPECT_EQ(spaceLengthBefore(text, 10), 3u);
  EXPECT_EQ(spaceLengthBefore(text, 4), 2u);
  EXPECT_EQ(spaceLengthBefore(text, 2), 1u);
  EXPECT_EQ(spaceLengthBefore(text, 1), 0u);
  EXPECT_EQ(spaceLengthBefore(text, 0), 0u);
  EXPECT_EQ(spaceLengthBefore(text, text.size()), 0u);
  // Two bytes of a three-byte sequence must give 0 without reading past the end.
  EXPECT_EQ(spaceLengthAt("\xE2\x80", 0), 0u);  // cut-off sequence
}

}  // namespace
}  // namespace brivane::core
