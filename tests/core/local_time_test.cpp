#include "core/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace brivane::core {
namespace {

TEST(LocalTime, TimestampFromTicks) {
  struct Case {
    std::int64_t ticks;
    const char* expected;
  };
  // Expected texts worked out with python3's datetime.utcfromtimestamp.
  const Case cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {17'731'960'230'420'000, "2026-03-11T02:27:03.042Z"},
      {17'731'960'239'999'000, "2026-03-11T02:27:03.999Z"},  // 999.9 ms stays in its second
      {9'517'824'000'000'000, "2000-02-29T00:00:00.000Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(utcTimestampFromTicks(c.ticks), c.expected) << c.ticks;
}

TEST(LocalTime, TimestampShape) {
  const std::string stamp = utcTimestamp();
  ASSERT_EQ(stamp.size(), 24u);
  EXPECT_EQ(stamp[10], 'T');
  EXPECT_EQ(stamp[19], '.');
  EXPECT_EQ(stamp.back(), 'Z');
}

TEST(LocalTime, LocalNowFieldsInRange) {
  const LocalTime now = localNow();
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.weekday, 0);
  EXPECT_LE(now.weekday, 6);
  EXPECT_GE(now.year, 2000);
}

// Runs the body with the zone TZ names, then puts the process's zone back.
template <class F>
void underZone(const char* zone, F body) {
  const char* old = std::getenv("TZ");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TZ", zone, 1);
  ::tzset();
  body();
  if (saved) {
    ::setenv("TZ", saved->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(LocalTime, LocalTimeOfAnInstantFollowsTheZone) {
  // 2025-03-15T23:30:00Z; local times from python3's datetime.astimezone with fixed offsets.
  constexpr std::int64_t kTicks = 17'420'814'000'000'000;
  underZone("UTC-2", [] { EXPECT_EQ(localTimeFromTicks(kTicks), (LocalTime{2025, 3, 16, 0, 1, 30, 0})); });
  underZone("UTC+5", [] { EXPECT_EQ(localTimeFromTicks(kTicks), (LocalTime{2025, 3, 15, 6, 18, 30, 0})); });
  // Half a second before 1970 still belongs to 23:59:59 of the last day of 1969.
  underZone("UTC0", [] { EXPECT_EQ(localTimeFromTicks(-5'000'000), (LocalTime{1969, 12, 31, 3, 23, 59, 59})); });
}

TEST(Version, Text) { EXPECT_EQ(version(), "0.1.0"); }

}  // namespace
}  // namespace brivane::core
