#include "core/local_time.h"

#include <gtest/gtest.h>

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

TEST(Version, Text) { EXPECT_EQ(version(), "0.1.0"); }

}  // namespace
}  // namespace brivane::core
