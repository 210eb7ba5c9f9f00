// A workbook file given as bytes (plain or gzip): opening it must give a workbook or a Spanish message,
// never a crash. What opens must survive a round trip: its text read back writes the same text, and the
// streamed writer gives the bytes of the document tree, compact and indented.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "fuzz_require.h"
#include "io/native_file.h"
#include "io/workbook_json.h"

using brivane::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace io = brivane::io;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto opened = io::parseNativeBytes(bytes);
  if (!opened.ok()) {
    require(!opened.message().empty(), "failure without a message");
    return 0;
  }
  const brivane::model::Workbook& book = opened.value();
  const std::string text = io::writeWorkbookJson(book, -1);
  require(text == io::workbookToJson(book).dump(-1), "streamed text differs from the document tree");
  require(io::writeWorkbookJson(book, 2) == io::workbookToJson(book).dump(2), "indented text differs");

  auto again = io::readWorkbookJson(text);
  require(again.ok(), "written text does not read back");
  require(io::writeWorkbookJson(again.value(), -1) == text, "text changes on a second round trip");
  return 0;
}
