// Clock reading goes through the re-entrant C conversions so any thread may call it.
#include "core/local_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace brivane::core {

namespace {

// Whole seconds of an instant, rounded down so that times before 1970 keep their calendar second.
std::time_t secondsOf(std::int64_t ticks) {
  std::int64_t seconds = ticks / 10'000'000;
  if (ticks % 10'000'000 < 0) seconds -= 1;
  return static_cast<std::time_t>(seconds);
}

}  // namespace

std::int64_t nowTicks() {
  using namespace std::chrono;
  return duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(system_clock::now().time_since_epoch())
      .count();
}

LocalTime localTimeFromTicks(std::int64_t ticks) {
  const std::time_t seconds = secondsOf(ticks);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalTime localNow() { return localTimeFromTicks(nowTicks()); }

std::string utcTimestampFromTicks(std::int64_t ticks) {
  std::int64_t seconds = ticks / 10'000'000;
  std::int64_t millis = ticks / 10'000 - seconds * 1'000;
  if (millis < 0) {  // before 1970: keep the fraction inside the same (earlier) second
    seconds -= 1;
    millis += 1'000;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
  return buffer;
}

std::string utcTimestamp() { return utcTimestampFromTicks(nowTicks()); }

std::string_view version() { return "0.1.0"; }

}  // namespace brivane::core
