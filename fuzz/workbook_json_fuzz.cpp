// A workbook file given as bytes (plain or gzip): opening it must give a workbook or a Spanish message,
// never a crash. The streaming reader and the reader that builds the whole JSON tree must agree: the same
// workbook or the same message. What opens must survive a round trip: its text read back writes the same
// text, and the streamed writer gives the bytes of the document tree, compact and indented.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "fuzz_require.h"
#include "io/native/native_file.h"
#include "io/native/workbook_json.h"

using brivane::fuzz::require;

namespace {

// A document without times takes the time of reading, which two reads need not share to the millisecond.
bool isReadingTime(const std::string& text) {
  return text.size() == 24 && text[4] == '-' && text[10] == 'T' && text[19] == '.' && text[23] == 'Z';
}

void alignReadingTimes(brivane::model::Workbook& streamed, const brivane::model::Workbook& tree) {
  if (streamed.createdAt != tree.createdAt && isReadingTime(streamed.createdAt) && isReadingTime(tree.createdAt)) {
    streamed.createdAt = tree.createdAt;
  }
  if (streamed.modifiedAt != tree.modifiedAt && isReadingTime(streamed.modifiedAt) &&
      isReadingTime(tree.modifiedAt)) {
    streamed.modifiedAt = tree.modifiedAt;
  }
}

void requireSameReading(std::string_view text) {
  namespace io = brivane::io;
  auto streamed = io::readWorkbookJson(text);
  auto tree = io::readWorkbookJsonTree(text);
  require(streamed.ok() == tree.ok(), "one reader reads what the other refuses");
  if (!tree.ok()) {
    require(streamed.message() == tree.message(), "the readers give different messages");
    return;
  }
  alignReadingTimes(streamed.value(), tree.value());
  require(io::writeWorkbookJson(streamed.value(), -1) == io::writeWorkbookJson(tree.value(), -1),
          "the readers build different workbooks");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace io = brivane::io;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!io::hasGzipSignature(bytes)) {
    requireSameReading(bytes);
  } else if (auto inflated = io::gunzipChecked(bytes); inflated.ok()) {
    requireSameReading(inflated.value());
  }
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
