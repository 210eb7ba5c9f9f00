// The new command reads the clock once: its instant stamps the workbook's creation time, and its local
// calendar time (unless "--date" replaces it) is the template's date and the engine's fixed clock.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/local_time.h"

namespace brivane::cli {

struct ClockReading {
  std::int64_t ticks = 0;  // 100-ns ticks since 1970-01-01 UTC
  core::LocalTime local;   // the same instant in the machine's zone
};

ClockReading readMachineClock();

// The new command with the clock it reads (runNew passes readMachineClock).
int runNewWithClock(std::span<const std::string> args, const std::function<ClockReading()>& clock);

}  // namespace brivane::cli
