// Json::parse on arbitrary bytes: it must answer (value or message) without crashing, and whatever it
// reads must survive a round trip: the compact text of the value parses back to the same text, and
// so does the indented text.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "fuzz_require.h"

using brivane::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using brivane::core::Json;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = Json::parse(text);
  if (!parsed.ok()) {
    require(parsed.message().rfind("Invalid JSON at line ", 0) == 0, "failure without the positioned message");
    return 0;
  }
  const std::string compact = parsed.value().dump(-1);
  auto again = Json::parse(compact);
  require(again.ok(), "compact text does not parse");
  require(again.value().dump(-1) == compact, "compact text changes on a second round trip");
  auto indented = Json::parse(parsed.value().dump(2));
  require(indented.ok(), "indented text does not parse");
  require(indented.value().dump(-1) == compact, "indented text reads back differently");
  return 0;
}
