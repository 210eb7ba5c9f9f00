// Number text on arbitrary bytes. The whole input is read as text (it must never crash); its first
// eight bytes, as a double, must survive numberToString and read back to the same double, and the
// fixed and precision forms (digit counts from the next two bytes) must read back as numbers.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/number_text.h"
#include "fuzz_require.h"

using brivane::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brivane::core;
  (void)stringToNumber(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size < 10) return 0;
  std::uint64_t bits;
  std::memcpy(&bits, data, 8);
  const double x = std::bit_cast<double>(bits);
  const double back = stringToNumber(numberToString(x));
  if (std::isnan(x)) {
    require(std::isnan(back), "NaN does not read back as NaN");
    return 0;
  }
  require(back == x, "shortest text does not read back to the same double");
  const int fractionDigits = data[8] % 101;
  const int precision = 1 + data[9] % 100;
  require(!std::isnan(stringToNumber(numberToFixed(x, fractionDigits))), "fixed text is not a number");
  const double rounded = stringToNumber(numberToPrecision(x, precision));
  require(!std::isnan(rounded), "precision text is not a number");
  if (precision >= 17) require(rounded == x, "17 significant digits do not read back to the same double");
  return 0;
}
