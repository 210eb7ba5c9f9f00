#include "io/xlsx/write/shared_strings.h"

#include <algorithm>

#include "core/ascii.h"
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

// Written as an escape: XML 1.0 has no place for these characters.
bool isEscapedControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0 && byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Whether the "_" at `at` would be read as the start of an escape once the text is written: "_x",
// four hexadecimal digits, then a "_" or a control character (whose own escape begins with "_").
bool beginsEscape(std::string_view text, std::size_t at) {
  if (text.size() - at < 7 || text[at + 1] != 'x') return false;
  for (std::size_t k = at + 2; k < at + 6; ++k) {
    if (core::asciiHexValue(text[k]) < 0) return false;
  }
  return text[at + 6] == '_' || isEscapedControl(text[at + 6]);
}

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
    xml.raw(xstringXml(text));
    xml.raw("</t></si>");
    if (xml.size() >= kPieceBytes) consume(xml.take());
  }
  xml.endElement("sst");
  consume(xml.take());
}

std::string xstringXml(std::string_view text) {
  const bool plain = text.find("_x") == std::string_view::npos &&
                     std::none_of(text.begin(), text.end(), [](char c) { return c == '\0' || isEscapedControl(c); });
  if (plain) return xmlEscape(text, false);
  std::string withoutNul;
  if (text.find('\0') != std::string_view::npos) {
    withoutNul.reserve(text.size());
    for (const char c : text) {
      if (c != '\0') withoutNul += c;
    }
    text = withoutNul;
  }
  std::string marked;
  marked.reserve(text.size() + 14);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isEscapedControl(c)) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      marked += "_x00";
      marked += kHex[byte >> 4];
      marked += kHex[byte & 0xF];
      marked += '_';
    } else if (c == '_' && beginsEscape(text, i)) {
      marked += "_x005F_";
    } else {
      marked += c;
    }
  }
  return xmlEscape(marked, false);
}

}  // namespace brivane::io
