#include "io/xlsx/write/shared_strings.h"

#include "io/common/import_helpers.h"
#include "io/xml/node.h"
#include "io/xml/writer.h"

namespace brivane::io {

std::size_t XlsxSharedStrings::add(std::string_view text) {
  ++count_;
  if (const auto found = index_.find(text); found != index_.end()) return found->second;
  const std::size_t position = strings_.size();
  strings_.emplace_back(text);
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
  XmlWriter xml;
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
    // Protected after escaping: a control character that escaping drops cannot join a pattern.
    xml.raw(protectXstringEscapes(xmlEscape(text, false)));
    xml.raw("</t></si>");
    if (xml.size() >= kPieceBytes) consume(xml.take());
  }
  xml.endElement("sst");
  consume(xml.take());
}

std::string protectXstringEscapes(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 12);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && ooxmlEscapeAt(text, i) >= 0) {
      out += "_x005F_";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace brivane::io
