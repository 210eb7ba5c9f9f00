// Number text by the ECMAScript rules: stated cases, then the cases Node produced
// (tools/gen_number_text_cases.js).
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>

#include "core/json.h"

namespace brivane::core {
namespace {

const double kInf = std::numeric_limits<double>::infinity();

// Plain digits are used from 0.000001 up to just below 1e21, and an exponent outside that range.
// Exponents are not padded, so this gives 1e-7 where the JSON writer gives 1e-07. For 2^60 the
// shortest digits, 1152921504606847, are filled up with zeros instead of showing the exact value.
TEST(NumberText, ToString) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {0.000001, "0.000001"},
      {123.456, "123.456"},
      {1.0 / 3, "0.3333333333333333"},
      {-1.5, "-1.5"},
      {9007199254740992.0, "9007199254740992"},
      {std::ldexp(1.0, 60), "1152921504606847000"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-0.0, "0"},
      {std::nan(""), "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberToString(c.value), c.text) << c.text;
}

// Blank text is 0, not NaN. A sign is accepted before decimal numbers and Infinity but not before
// a 0x prefix, and a number followed by anything but white space is NaN.
TEST(NumberText, StringToNumber) {
  struct Case {
    std::string text;
    double value;  // NaN means NaN expected
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {" 42 ", 42},
      {"", 0},
      {" \t\n", 0},
      {"0x1F", 31},
      {"0b101", 5},
      {"0o17", 15},
      {"0x", nan},
      {"-0x10", nan},
      {"+Infinity", kInf},
      {"-Infinity", -kInf},
      {"infinity", nan},
      {"inf", nan},
      {".5", 0.5},
      {"5.", 5},
      {".", nan},
      {"1e", nan},
      {"1e1000", kInf},
      {"1 000", nan},
      {"\xEF\xBC\x91\xEF\xBC\x92", nan},  // full-width digits
      {"\xE3\x80\x80" "7\xC2\xA0", 7},   // U+3000 and U+00A0 are trimmed
      {"\xE2\x80\x8B" "5", nan},         // U+200B is not white space
      {"12\xFF", nan},
      {"-", nan},
      {"+.5e1", 5},
  };
  for (const auto& c : cases) {
    const double got = stringToNumber(c.text);
    // NaN never equals itself, so it needs its own check.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(got)) << c.text << " gave " << got;
    } else {
      EXPECT_EQ(got, c.value) << c.text;
    }
  }
  const double negativeZero = stringToNumber("-1e-1000");
  EXPECT_EQ(negativeZero, 0.0);
  // 0.0 and -0.0 compare equal, so only the sign bit shows that the underflow kept its minus.
  EXPECT_TRUE(std::signbit(negativeZero));
  EXPECT_TRUE(std::signbit(stringToNumber("-0")));
}

TEST(NumberText, ToFixed) {
  struct Case {
    double value;
    int digits;
    std::string text;
  };
  const Case cases[] = {
      {0.5, 0, "1"},
      {-0.5, 0, "-1"},
      {2.5, 0, "3"},
      {1.005, 2, "1.00"},
      {1.45, 1, "1.4"},
      {0.000001, 2, "0.00"},
      {-0.0001, 2, "-0.00"},
      {-0.0, 2, "0.00"},
      {123.456, -3, "123"},
      {1e21, 2, "1e+21"},
      {1, 150, "1." + std::string(100, '0')},
      {0.125, 2, "0.13"},
      {9.5, 0, "10"},
      {std::nan(""), 2, "NaN"},
      {-kInf, 2, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberToFixed(c.value, c.digits), c.text) << c.value << " " << c.digits;
}

// The exponent form is used when the decimal exponent is below -6 or not less than the digit
// count: 123.456 to 2 digits has exponent 2, hence 1.2e+2. Rounding comes first, so 99.99 to 3
// digits becomes 100. A count of 0 still gives one digit.
TEST(NumberText, ToPrecision) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {123.456, 2, "1.2e+2"}, {99.99, 3, "100"},       {0, 3, "0.00"},         {0.000001234, 2, "0.0000012"},
      {1.234e-7, 2, "1.2e-7"}, {123456, 10, "123456.0000"}, {5, 0, "5"},       {2.5, 1, "3"},
      {-0.0, 2, "0.0"},       {std::nan(""), 3, "NaN"}, {-kInf, 3, "-Infinity"}, {0.125, 2, "0.13"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberToPrecision(c.value, c.digits), c.text) << c.value << " " << c.digits;
}

// Doubles travel as the hex of their 64 bits, so no decimal conversion can blur the input.
double fromBits(const std::string& hex) { return std::bit_cast<double>(std::stoull(hex, nullptr, 16)); }

// Every line of the Node oracle file.
TEST(NumberText, AgreesWithNode) {
  std::ifstream in(std::string(BRIVANE_TEST_DATA_DIR) + "/core/number_text_cases.json");
  ASSERT_TRUE(in) << "missing oracle file";
  std::string line;
  std::size_t checked = 0;
  while (std::getline(in, line)) {
    // Each line is a JSON array of its own. Kinds s, f and p hold the input bits, a digit count
    // for f and p, and the expected text; kind n holds the text and then the expected bits.
    auto parsed = Json::parse(line);
    ASSERT_TRUE(parsed.ok()) << line;
    const Json& row = parsed.value();
    const std::string& kind = row.at(0).stringValue();
    if (kind == "s") {
      EXPECT_EQ(numberToString(fromBits(row.at(1).stringValue())), row.at(2).stringValue()) << line;
    } else if (kind == "f") {
      EXPECT_EQ(numberToFixed(fromBits(row.at(1).stringValue()), row.at(2).asInt(0)), row.at(3).stringValue()) << line;
    } else if (kind == "p") {
      EXPECT_EQ(numberToPrecision(fromBits(row.at(1).stringValue()), row.at(2).asInt(0)), row.at(3).stringValue())
          << line;
    } else if (kind == "n") {
      const double expected = fromBits(row.at(2).stringValue());
      const double got = stringToNumber(row.at(1).stringValue());
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << line;
      } else {
        // Comparing bits tells -0 from 0, which == would not.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << line;
      }
    } else {
      ADD_FAILURE() << "unknown row " << line;
    }
    ++checked;
  }
  // A file with no rows would otherwise pass without testing anything.
  EXPECT_GT(checked, 0u);
}

// Shortest text reads back to the same double.
TEST(NumberText, ShortestTextRoundTrips) {
  // The start must not be zero, because these shifts and XORs would then give zero forever.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double x = std::bit_cast<double>(state);
    if (!std::isfinite(x)) continue;
    const double back = stringToNumber(numberToString(x));
    // Negative zero is written as "0" and reads back positive, so zero is compared with +0.0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(x == 0 ? 0.0 : x)) << numberToString(x);
  }
}

}  // namespace
}  // namespace brivane::core
