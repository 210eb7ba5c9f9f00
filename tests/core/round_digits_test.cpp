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

}  // namespace
}  // namespace brivane::core
