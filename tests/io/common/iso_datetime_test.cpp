/*
 * Checks conversions between calendar parts, serial day numbers and ISO 8601 text, in both
 * directions. Serials are doubles whose whole part counts days and whose fraction is the time of
 * day, so most expectations are a day number plus hours / 24. A table read from disk covers many
 * values, and the hand-written cases pin the edges: the 1900 gap, carries, unusable numbers and
 * malformed text. Two parsers with different rules are tested, and neither accepts everything the
 * other does.
 */
#include "io/common/iso_datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

namespace brivane::io {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kJan15 = 45306;  // 2024-01-15

// One string comparison covers the six fields from year to second. The weekday does not appear in
// the text, so tests check it separately.
std::string isoOf(const core::DateTimeParts& p) { return formatIsoDateTime(p, true); }

// Rows made by tools/iso_datetime_oracle.py with Python's datetime.
TEST(IsoDateTime, MatchesPythonOracle) {
  std::ifstream in(BRIVANE_TEST_DATA_DIR "/text/iso_datetime.tsv");
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    const std::size_t first = line.find('\t');
    const std::size_t last = line.rfind('\t');
    // A row needs two tabs. With one tab both searches find the same position, and with none both
    // return npos, so either way the row fails here before substr cuts it wrongly.
    ASSERT_NE(first, last) << line;
    const std::string kind = line.substr(0, first);
    const std::string input = line.substr(first + 1, last - first - 1);
    const std::string expected = line.substr(last + 1);
    if (kind == "parse") {
      const auto serial = parseIsoDateTime(input);
      ASSERT_TRUE(serial.has_value()) << input;
      // 1e-9 of a day is about 0.09 ms.
      EXPECT_NEAR(*serial, std::stod(expected), 1e-9) << input;
    } else {
      EXPECT_EQ(isoOf(serialToDateTime(std::stod(input))), expected) << input;
    }
    ++rows;
  }
  // If the file cannot be opened the loop never runs, and without this check the test would pass
  // having compared nothing.
  EXPECT_GT(rows, 0);
}

TEST(IsoDateTime, SerialFromParts) {
  EXPECT_EQ(toSerialDateTime(1900, 1, 1, 0, 0, 0), 1);
  EXPECT_EQ(toSerialDateTime(1900, 2, 28, 0, 0, 0), 59);
  // Serial 60 is skipped: 28 February is 59 and 1 March is 61, although 1900 had no 29 February.
  EXPECT_EQ(toSerialDateTime(1900, 3, 1, 0, 0, 0), 61);
  EXPECT_EQ(toSerialDateTime(1899, 12, 31, 0, 0, 0), 0);
  // Before 1899-12-31 days count from 1899-12-30 (Python: date(1850, 7, 14) - date(1899, 12, 30)).
  EXPECT_EQ(toSerialDateTime(1899, 12, 30, 0, 0, 0), 0);
  // One day before the zero day plus 18 hours: -1 + 0.75 = -0.25.
  EXPECT_EQ(toSerialDateTime(1899, 12, 29, 18, 0, 0), -0.25);
  EXPECT_EQ(toSerialDateTime(1850, 7, 14, 0, 0, 0), -18066);
  EXPECT_EQ(toSerialDateTime(2024, 1, 15, 12, 0, 0), kJan15 + 0.5);
  EXPECT_EQ(toSerialDateTime(2024, 1, 15, 24, 0, 0), kJan15 + 1);  // parts carry over
  // The offset, in minutes, is subtracted to reach UTC: 10:30 less 120 minutes is 8:30, or 8.5 /
  // 24. The next two cases cross midnight, one in each direction.
  EXPECT_EQ(toSerialWithOffset(2024, 1, 15, 10, 30, 0, 120), kJan15 + 8.5 / 24);
  EXPECT_EQ(toSerialWithOffset(2024, 1, 15, 0, 30, 0, 60), kJan15 - 0.5 / 24);
  EXPECT_EQ(toSerialWithOffset(2024, 1, 15, 23, 0, 0, -120), kJan15 + 1 + 1.0 / 24);
}

TEST(IsoDateTime, SplitSeconds) {
  EXPECT_EQ(isoOf(splitSeconds(0)), "1970-01-01T00:00:00");
  // Negative seconds must round down to the previous day; truncating towards zero would leave the
  // day at 1970-01-01.
  EXPECT_EQ(isoOf(splitSeconds(-1)), "1969-12-31T23:59:59");
  EXPECT_EQ(isoOf(splitSeconds(1'705'314'600)), "2024-01-15T10:30:00");  // date -u -d @1705314600
  // 1970-01-01 was a Thursday and 2024-01-15 a Monday, yet 0 is expected for both, so this field
  // does not give the day of the week here.
  EXPECT_EQ(splitSeconds(0).weekday, 0);
}

TEST(IsoDateTime, SerialToParts) {
  EXPECT_EQ(isoOf(serialToDateTime(60)), "1900-03-01T00:00:00");
  EXPECT_EQ(isoOf(serialToDateTime(61)), "1900-03-01T00:00:00");
  EXPECT_EQ(isoOf(serialToDateTime(59)), "1900-02-28T00:00:00");
  EXPECT_EQ(isoOf(serialToDateTime(1)), "1900-01-01T00:00:00");
  // This is under a millisecond short of midnight, so rounding to whole seconds carries into the
  // next day.
  EXPECT_EQ(isoOf(serialToDateTime(0.99999999)), "1900-01-01T00:00:00");
  EXPECT_EQ(isoOf(serialToDateTime(0.5)), "1899-12-31T12:00:00");
  // Unusable numbers give the same parts as serial 1, so a caller cannot tell them apart from the
  // result.
  for (double unusable : {kNaN, std::numeric_limits<double>::infinity(), 1e12, -1e12}) {
    EXPECT_EQ(isoOf(serialToDateTime(unusable)), "1900-01-01T00:00:00") << unusable;
  }
  EXPECT_EQ(serialToDateTime(kJan15).weekday, 0);
}

TEST(IsoDateTime, SerialToIsoText) {
  EXPECT_EQ(serialToIsoText(kJan15), "2024-01-15");
  EXPECT_EQ(serialToIsoText(kJan15 + 0.25), "2024-01-15T06:00:00");
  EXPECT_EQ(serialToIsoText(1), "1900-01-01");
  EXPECT_EQ(serialToIsoText(kJan15 + 1e-10), "2024-01-15");  // below the time threshold
  // Serials below 1 give no text here, even though serialToDateTime turns 0.5 into a date.
  for (double none : {0.5, 0.0, -3.0, kNaN, 1.5e11, std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(serialToIsoText(none).has_value()) << none;
  }
}

TEST(IsoDateTime, FormatIsoDateTime) {
  const core::DateTimeParts p{2024, 1, 5, 7, 8, 9, 0};
  EXPECT_EQ(formatIsoDateTime(p, false), "2024-01-05");
  EXPECT_EQ(formatIsoDateTime(p, true), "2024-01-05T07:08:09");
  EXPECT_EQ(formatIsoDateTime({12, 3, 4, 0, 0, 0, 0}, false), "0012-03-04");
}

TEST(IsoDateTime, LenientParserRefusals) {
  // Hour 24 is refused here although toSerialDateTime would carry it over, so the range check
  // belongs to the parser.
  for (const char* text :
       {"", "2024-1-15", "2024-01-15T10", "2024-02-30", "2023-02-29", "2024-13-01", "2024-00-10",
        "2024-01-00", "2024-01-15T24:00", "2024-01-15T10:60", "2024-01-15T10:30:60",
        "2024-01-15T10:30:05.", "2024-01-15T10:30+24", "2024-01-15T10:30+01:", "2024-01-15T10:30+0160",
        "2024-01-15Zx", "2024-01-15T10:30:00Z+01", "2024-01-15 Z", "2024-01-15x", "x2024-01-15",
        "2024-01-15T10:30 z", "2024/01/15", "20240115"}) {
    EXPECT_FALSE(parseIsoDateTime(text).has_value()) << text;
  }
}

TEST(IsoDateTime, LenientParserForms) {
  EXPECT_EQ(parseIsoDateTime("2024-01-15Z"), kJan15);
  // A zone on a bare date shifts its midnight, giving 23:00 of the day before.
  EXPECT_EQ(parseIsoDateTime("2024-01-15+01:00"), kJan15 - 1.0 / 24);
  EXPECT_EQ(parseIsoDateTime("\t2024-01-15 "), kJan15);
  EXPECT_EQ(parseIsoDateTime("1900-02-28"), 59);
  EXPECT_TRUE(parseIsoDateTime("0100-01-01").has_value());  // no lower bound on the year
}

// What the text was written with decides how a dated cell shows it.
TEST(IsoDateTime, LenientParserTellsTheParts) {
  struct Case {
    const char* text;
    bool date, time, seconds;
    std::int32_t fractionDigits;
  };
  // Digits are counted as written, so ".750" gives 3 despite its trailing zero.
  const Case cases[] = {
      {"2024-01-15", true, false, false, 0},       {"2024-01-15T10:30", true, true, false, 0},
      {"2024-01-15 10:30:05Z", true, true, true, 0}, {"2024-01-15T10:30:05,25+01:00", true, true, true, 2},
      {"10:10", false, true, false, 0},            {"10:10:10", false, true, true, 0},
      {" 12:00:00.750\t", false, true, true, 3},
  };
  for (const Case& c : cases) {
    const std::optional<IsoDateTime> read = readIsoDateTime(c.text);
    ASSERT_TRUE(read.has_value()) << c.text;
    EXPECT_EQ(read->hasDate, c.date) << c.text;
    EXPECT_EQ(read->hasTime, c.time) << c.text;
    EXPECT_EQ(read->hasSeconds, c.seconds) << c.text;
    EXPECT_EQ(read->fractionDigits, c.fractionDigits) << c.text;
  }
  // A time without a date takes neither a zone nor a leading T.
  for (const char* text : {"1:10", "10:1", "10:10:", "10:10:1", "10:10:10.", "24:00", "10:60", "10:10:60",
                           "10:10:10Z", "10:10+01:00", "T10:10", "10:10:10 2024-01-15"}) {
    EXPECT_FALSE(readIsoDateTime(text).has_value()) << text;
  }
}

TEST(IsoDateTime, StrictImportParser) {
  struct Case {
    const char* text;
    double serial;
    bool hasTime;
  };
  const Case accepted[] = {
      {"2024-01-15", kJan15, false},
      {"2024-01-15T10:30:00+02:00", kJan15 + 8.5 / 24, true},
      {"2024-01-15T10:30:00-0130", kJan15 + 12.0 / 24, true},
      {"2024-01-15 10:30", kJan15 + 10.5 / 24, true},
      {"2024-01-15T10:30Z", kJan15 + 10.5 / 24, true},
      // The fraction of a second is part of the value.
      {"2024-01-15T10:30:00.123Z", kJan15 + (10.5 * 3600 + 0.123) / 86400, true},
      {"2024-01-15T10:30:60", kJan15 + (10 * 60 + 31) / 1440.0, true},  // a leap second
      {"2024-01-15T00:00+99:99", kJan15 - (99 * 60 + 99) / 1440.0, true},  // offsets have no range
      {"1900-01-01", 1, false},
      {"2024-02-29", 45351, false},
  };
  for (const auto& c : accepted) {
    const auto got = parseIsoDateText(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    // Doubles near 45306 lie about 7e-12 apart, so this tolerance allows roughly one step.
    EXPECT_NEAR(got->serial, c.serial, 1e-11) << c.text;
    EXPECT_EQ(got->hasTime, c.hasTime) << c.text;
  }
  // Several of these pass the lenient parser, such as a zone on a bare date or surrounding blanks.
  // Second 60 is accepted at 10:30 but refused at 23:59, where it would carry into the next day.
  for (const char* text :
       {"1899-12-31", "2024-02-30", "2024-01-15t10:30", "2024-01-15T10:30+02", "2024-01-15T24:00",
        "2024-01-15T23:59:60", "2024-01-15T10:30:00,5", "2024-01-15Z", "2024-01-15T10:30:00z",
        " 2024-01-15", "2024-01-15 ", "2024-01-15T10", "2024-1-15", "2024-01-15T10:30:", ""}) {
    EXPECT_FALSE(parseIsoDateText(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace brivane::io
