// Rendering of format sections that show a date serial as dates, clock times or elapsed durations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/numfmt/format_code.h"

namespace brivane::model::numfmt {

// Text of a serial through a date/time section; "#####" for serials that no calendar date can show
// (negative, NaN, infinite, from the year 10000 on).
std::string renderDateTime(double serial, const Section& section, const FormatLocale& locale);

// Decimal digits of n (0 or more) with "0" in front up to width characters; never cut.
std::string zeroPadded(std::int64_t n, std::int32_t width);
void appendZeroPadded(std::string& out, std::int64_t n, std::size_t width);

// Whether some section of the code (read with the es-ES conventions) shows a date or time.
bool isDateTimeFormat(std::string_view code);

}  // namespace brivane::model::numfmt
