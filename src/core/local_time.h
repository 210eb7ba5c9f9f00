// The machine clock as the system sees it (local calendar time, UTC stamps) and the version text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brivane::core {

// A local calendar time without zone or fraction; weekday 0 is Sunday.
struct LocalTime {
  std::int32_t year = 1970;
  std::int32_t month = 1;
  std::int32_t day = 1;
  std::int32_t weekday = 4;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;

  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

LocalTime localNow();

// The current instant as 100-ns ticks since 1970-01-01 UTC.
std::int64_t nowTicks();
// The local calendar time of an instant in the machine's zone; the fraction of a second is dropped.
LocalTime localTimeFromTicks(std::int64_t ticks);

// "YYYY-MM-DDTHH:MM:SS.mmmZ" for now.
std::string utcTimestamp();

// The same text for a time given as 100-ns ticks since 1970-01-01 UTC; milliseconds truncate.
std::string utcTimestampFromTicks(std::int64_t ticks);

std::string_view version();

}  // namespace brivane::core
