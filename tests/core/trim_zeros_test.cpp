// Trailing zeros go, every other character stays where it is.
#include "core/trim_zeros.h"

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

}  // namespace
}  // namespace brivane::core
