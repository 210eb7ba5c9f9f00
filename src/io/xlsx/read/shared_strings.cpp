/*
 * Reads the shared-string part as a stream, one `si` element in memory at a time, and appends each
 * item's text to the table. Any scanner failure discards the whole table.
 */
#include "io/xlsx/read/shared_strings.h"

#include "io/xlsx/package/part_scanner.h"
#include "io/xlsx/text_helpers.h"

namespace brivane::io {
namespace {

constexpr std::uint64_t kMaxItemElements = 500'000;

}  // namespace

std::string_view SharedStrings::at(std::size_t index) const {
  // An item begins where the previous one ends, so empty items take no text. The index must be
  // below size(); it is not checked here.
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(buffer_).substr(begin, ends_[index] - begin);
}

void SharedStrings::append(std::string_view text) {
  buffer_.append(text);
  ends_.push_back(static_cast<std::uint32_t>(buffer_.size()));
}

std::optional<SharedStrings> readSharedStrings(std::string_view bytes) {
  PartScanner part(bytes);
  return readSharedStrings(part);
}

std::optional<SharedStrings> readSharedStrings(PartScanner& part) {
  SharedStrings table;
  XmlNode item;
  for (;;) {
    const XmlPullEvent event = part.next();
    if (event == XmlPullEvent::EndOfDocument) return table;
    if (event == XmlPullEvent::Error) return std::nullopt;
    if (event != XmlPullEvent::StartElement || part.scanner().depth != 1) continue;
    if (part.scanner().localName != "si") {
      if (!part.skipElement()) return std::nullopt;
      continue;
    }
    // The budget starts afresh for each item.
    std::uint64_t budget = kMaxItemElements;
    if (!part.readElement(item, budget)) return std::nullopt;
    table.append(readRichText(item));
    // noteExtras replaces the stored value, so the extras gathered so far are passed in.
    table.noteExtras(richTextExtras(item, table.extras()));
  }
}

}  // namespace brivane::io
