// Number formats on arbitrary codes: the first 8 bytes are the value (any double, NaN and infinities
// included), the rest is the code. Formatting must answer without crashing, stay bounded by the code's
// size (and the text's, for text sections), give the same text twice, and never colour the "#¡NUM!" error. The code bytes also go to the
// typed date reader, which must give nothing or a serial it could show.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_require.h"
#include "model/date_serial.h"
#include "model/numfmt/digit_render.h"
#include "model/numfmt/format_value.h"

using brivane::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace numfmt = brivane::model::numfmt;
  double value = 0;
  if (size >= sizeof value) {
    std::memcpy(&value, data, sizeof value);
    data += sizeof value;
    size -= sizeof value;
  }
  const std::string_view code(reinterpret_cast<const char*>(data), size);
  const auto& locale = numfmt::defaultLocale();

  const numfmt::FormatResult first = numfmt::formatNumber(value, code, locale);
  require(first.text.size() <= 16 * code.size() + 2048, "rendering out of proportion to the code");
  require(first.text != numfmt::kNumberErrorText || !first.color, "coloured #NUM! text");
  const numfmt::FormatResult second = numfmt::formatNumber(value, code, locale);
  require(second.text == first.text && second.color == first.color, "same value and code, other result");

  // Every "@" repeats the text, so a text section grows with code size times text size.
  const numfmt::FormatResult text = numfmt::formatText(code, code, locale);
  require(text.text.size() <= (code.size() + 1) * (code.size() + 16) + 2048, "text rendering out of proportion");
  (void)numfmt::isDateTimeFormat(code);

  const auto clock = [] { return brivane::core::LocalTime{2025, 6, 15, 0, 12, 0, 0}; };
  if (const auto serial = brivane::core::parseDateTimeText(code, "es-ES", clock)) {
    require(std::isfinite(*serial) && *serial >= 0 && *serial < 2958466, "date text outside the calendar");
  }
  return 0;
}
