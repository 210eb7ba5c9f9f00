// roundToFifteenDigits against its definition, the 15-digit text read back, over random doubles of every
// magnitude and over numbers next to the ties of the 15th digit, where half-up and the exact value matter.
// BRIVANE_ROUND_DIGITS_SCALE multiplies the counts for a longer run by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/number_text.h"

namespace brivane::core {
namespace {

double byDefinition(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  return stringToNumber(numberToPrecision(x, 15));
}

std::uint64_t scaled(std::uint64_t count) {
  const char* scale = std::getenv("BRIVANE_ROUND_DIGITS_SCALE");
  return scale != nullptr ? count * std::strtoull(scale, nullptr, 10) : count;
}

// Empty when both agree bit for bit (the sign of zero and NaN included).
std::string disagreement(double x) {
  const double expected = byDefinition(x);
  const double got = roundToFifteenDigits(x);
  if (std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(got)) return "";
  char text[128];
  std::snprintf(text, sizeof text, "x=%.17g (bits %016llx): %.17g expected, %.17g given", x,
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)), expected, got);
  return text;
}

TEST(RoundToFifteenDigits, StatedValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, double> cases[] = {
      {0.1 + 0.2, 0.3},
      {1.0 / 3.0, 0.333333333333333},
      {-2.0 / 3.0, -0.666666666666667},
      {123456789012345.5, 123456789012346.0},   // an exact tie rounds up
      {-123456789012345.5, -123456789012346.0},  // and away from zero
      {999999999999999.5, 1e15},
      {1.7976931348623157e308, inf},  // 1.79769313486232e308 is beyond the doubles
      {5e-324, 5e-324},
      {inf, inf},
      {0.0, 0.0},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(roundToFifteenDigits(x), expected) << x;
  EXPECT_TRUE(std::signbit(roundToFifteenDigits(-0.0)));
  EXPECT_TRUE(std::isnan(roundToFifteenDigits(std::nan(""))));
}

TEST(RoundToFifteenDigits, AgreesOnRandomBitPatterns) {
  // Every finite double is equally likely: subnormals, huge values and everything between.
  std::mt19937_64 random(20240506);
  for (std::uint64_t i = 0, n = scaled(300'000); i < n; ++i) {
    const double x = std::bit_cast<double>(random());
    if (!std::isfinite(x)) continue;
    const std::string problem = disagreement(x);
    ASSERT_EQ(problem, "");
  }
}

TEST(RoundToFifteenDigits, AgreesOnEverydayMagnitudes) {
  // Quotients, products and sums of moderate numbers, as formulas make them.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> power(-12, 20);
  for (std::uint64_t i = 0, n = scaled(300'000); i < n; ++i) {
    const double x = (unit(random) - 0.5) * std::pow(10.0, power(random));
    const double y = static_cast<double>(random() % 100'000) / static_cast<double>(1 + random() % 997);
    for (const double v : {x, y, x * y, x + y}) {
      const std::string problem = disagreement(v);
      ASSERT_EQ(problem, "");
    }
  }
}

TEST(RoundToFifteenDigits, AgreesNextToTies) {
  // A 16-digit decimal ending in 5 is a tie of the 15th digit; the doubles around it are within a few
  // units in the last place of it, on both sides.
  std::mt19937_64 random(99);
  std::uniform_int_distribution<int> power(-330, 300);
  std::uniform_int_distribution<int> offset(-3, 3);
  for (std::uint64_t i = 0, n = scaled(200'000); i < n; ++i) {
    const std::uint64_t head = 100'000'000'000'000 + random() % 900'000'000'000'000;
    const std::string tie = std::to_string(head) + "5e" + std::to_string(power(random));
    double x = stringToNumber(tie);
    if (!std::isfinite(x) || x == 0) continue;
    const int steps = offset(random);
    for (int s = 0; s < std::abs(steps); ++s) x = std::nextafter(x, steps < 0 ? 0.0 : 2 * x);
    const std::string problem = disagreement(random() % 2 == 0 ? x : -x);
    ASSERT_EQ(problem, "") << tie;
  }
  // Exact binary ties: halves of whole numbers with 15 digits before the point.
  for (std::uint64_t i = 0, n = scaled(100'000); i < n; ++i) {
    const double x = static_cast<double>(100'000'000'000'000 + random() % 800'000'000'000'000) + 0.5;
    const std::string problem = disagreement(x);
    ASSERT_EQ(problem, "");
  }
}

// Numbers compare as their 15-digit roundings (0.1 + 0.2 equals 0.3, as in the other spreadsheet
// programs), except whole numbers the double holds exactly, which keep every digit as they do there.
TEST(CompareAtFifteenDigits, StatedPairs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double a;
    double b;
    int order;
  } cases[] = {
      {0.1 + 0.2, 0.3, 0},    {0.3, 0.1 + 0.2, 0},    {-0.1 - 0.2, -0.3, 0},   {1.0 / 3 * 3, 1, 0},
      {1 + 1e-14, 1, 1},      {1, 1 + 1e-14, -1},     {-0.0, 0.0, 0},          {1, 2, -1},
      {1234567890123456.0, 1234567890123457.0, -1}, {1234567890123456.5, 1234567890123456.0, 0},
      {nan, 5, 0},            {5, nan, 0},            {inf, 1e308, 1},         {-inf, inf, -1},
      {1e-320, 2e-320, -1},   {0, 1e-300, -1},        {-1e-300, 0, -1},        {1e300, 1e300 * (1 + 1e-15), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(compareAtFifteenDigits(c.a, c.b), c.order) << c.a << " / " << c.b;
}

// Near pairs of every magnitude agree with comparing the roundings by their definition.
TEST(CompareAtFifteenDigits, AgreesWithTheRoundings) {
  std::mt19937_64 random(15);
  std::uniform_int_distribution<int> power(-300, 300);
  std::uniform_int_distribution<int> steps(-40, 40);
  for (std::uint64_t i = 0, n = scaled(200'000); i < n; ++i) {
    const double a = (1 + static_cast<double>(random() % 1'000'000) / 1e6) * std::pow(10.0, power(random));
    double b = a;
    const int k = steps(random);
    for (int s = 0; s < std::abs(k); ++s) b = std::nextafter(b, k < 0 ? 0.0 : 2 * b);
    if (random() % 2 == 0) b = a * (1 + static_cast<double>(k) * 1e-15);
    const double x = byDefinition(a);
    const double y = byDefinition(b);
    const bool wholeBoth = std::trunc(a) == a && std::trunc(b) == b && std::fabs(a) <= 9007199254740992.0 &&
                           std::fabs(b) <= 9007199254740992.0;
    const int expected = wholeBoth ? (a < b ? -1 : (b < a ? 1 : 0)) : (x < y ? -1 : (y < x ? 1 : 0));
    ASSERT_EQ(compareAtFifteenDigits(a, b), expected) << a << " / " << b;
  }
}

// A key prepared once answers as the comparison it stands for, at its band's edges and beyond, for keys
// of every magnitude, zero, subnormal, infinite and NaN.
TEST(FifteenDigitKey, AnswersAsTheComparison) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937_64 random(16);
  std::uniform_int_distribution<int> power(-310, 307);
  std::vector<double> keys = {0.0, -0.0, 1.0, -1.0, 0.3, 1e-300, 4e-310, -4e-310, 1e300, 1.7e308, inf, -inf, nan};
  for (int i = 0; i < 2000; ++i) {
    keys.push_back((random() % 2 == 0 ? 1 : -1) * (1 + static_cast<double>(random() % 1'000'000) / 1e6) *
                   std::pow(10.0, power(random)));
  }
  for (const double key : keys) {
    const FifteenDigitKey prepared(key);
    std::vector<double> others = {key, -key, 0.0, inf, -inf, nan, key * (1 + 1e-15), key * (1 - 1e-15),
                                  key * (1 + 2e-14), key * (1 - 2e-14), key * (1 + 4e-14), key * (1 - 4e-14),
                                  key * (1 + 1e-13), key * 2, key / 2};
    for (int s = 1; s <= 64; s *= 2) {
      double up = key;
      double down = key;
      for (int k = 0; k < s; ++k) {
        up = std::nextafter(up, inf);
        down = std::nextafter(down, -inf);
      }
      others.push_back(up);
      others.push_back(down);
    }
    for (const double other : others) {
      ASSERT_EQ(prepared.compare(other), compareAtFifteenDigits(other, key)) << other << " / " << key;
      ASSERT_EQ(prepared.equals(other), equalAtFifteenDigits(other, key)) << other << " / " << key;
    }
  }
}

}  // namespace
}  // namespace brivane::core
