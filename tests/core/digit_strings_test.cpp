// Digit strings: trailing zeros go and every other character stays; one is added with carry.
#include "core/digit_strings.h"

#include <gtest/gtest.h>

namespace brivane::core {
namespace {

TEST(TrimTrailingZeros, RemovesOnlyTheTrailingRun) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", ""},           {"000", ""},       {"0", ""},          {"12500", "125"}, {"1.2500", "1.25"},
      {"0012", "0012"},   {"102", "102"},    {"50000", "5"},     {"a0b00", "a0b"}, {"9", "9"},
  };
  for (const auto& c : cases) EXPECT_EQ(trimTrailingZeros(c.text), c.expected) << c.text;
}

TEST(TrimTrailingZeros, KeepsBytesThatAreNotAsciiZero) {
  // A NUL byte or a non-ASCII byte after the zeros ends the run.
  EXPECT_EQ(trimTrailingZeros(std::string("10\0", 3)), std::string("10\0", 3));
  EXPECT_EQ(trimTrailingZeros("0\xC2\xB0" "00"), "0\xC2\xB0");
}

TEST(IncrementDigits, CarriesToTheLeft) {
  const struct {
    const char* digits;
    const char* expected;
  } cases[] = {{"0", "1"}, {"128", "129"}, {"129", "130"}, {"0999", "1000"}, {"999", "1000"}, {"", "1"}};
  for (const auto& c : cases) {
    std::string digits = c.digits;
    incrementDigits(digits);
    EXPECT_EQ(digits, c.expected) << c.digits;
  }
}

}  // namespace
}  // namespace brivane::core
