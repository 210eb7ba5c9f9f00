/*
 * Gives each distinct cell text one position and writes the table as XML. The texts are written in
 * the order add gave them positions, so an index held by a cell matches its si element. The string
 * overload only gathers the pieces that the streaming one hands out.
 */
#include "io/xlsx/write/shared_strings.h"

#include "io/xml/node.h"
#include "io/xml/writer.h"

namespace brivane::io {

std::size_t XlsxSharedStrings::add(std::string_view text) {
  ++count_;
  if (const auto found = index_.find(text); found != index_.end()) return found->second;
  const std::size_t position = strings_.size();
  strings_.emplace_back(text);
  // The key views the copy held in the deque, not the caller's text, which may be gone after the
  // call.
  index_.emplace(strings_.back(), position);
  return position;
}

namespace {

constexpr std::size_t kPieceBytes = 65'536;

}  // namespace

std::string writeSharedStringsXml(const XlsxSharedStrings& table) {
  std::string text;
  writeSharedStringsXml(table, [&](std::string_view piece) { text.append(piece); });
  return text;
}

void writeSharedStringsXml(const XlsxSharedStrings& table, const std::function<void(std::string_view)>& consume) {
  XmlWriter xml(kXmlCellTextEscaping);
  xml.declaration(true);
  xml.startElement("sst", {{"xmlns", "http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
                           {"count", table.count()},
                           {"uniqueCount", table.strings().size()}});
  for (const std::string& text : table.strings()) {
    xml.raw("<si>");
    if (hasOuterWhitespace(text)) {
      xml.startElement("t", {{"xml:space", "preserve"}});
    } else {
      xml.raw("<t>");
    }
    xml.text(text);
    xml.raw("</t></si>");
    // Checked after whole items, so one long text can make a piece larger than 65,536 bytes.
    if (xml.size() >= kPieceBytes) consume(xml.take());
  }
  xml.endElement("sst");
  consume(xml.take());
}

}  // namespace brivane::io
