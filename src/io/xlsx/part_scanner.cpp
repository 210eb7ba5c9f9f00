/*
 * Turns the raw bytes of one package part into text the pull scanner can read, then offers
 * whole-element steps on top of its events. The constructor converts first and starts the scanner
 * on the result, or on the caller's bytes when nothing had to change. Skipping and tree reading
 * both begin at an element's start event, and false from either means that the part cannot be read
 * on.
 */
#include "io/xlsx/part_scanner.h"

#include "core/utf.h"

namespace brivane::io {
namespace {

bool startsWithUtf16Mark(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  const auto b1 = static_cast<unsigned char>(bytes[1]);
  return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF);
}

// The text the tree parser would read, copied only when it differs from the bytes: converted from
// UTF-16, repaired, or with a single-byte encoding in its declaration named UTF-8 instead, since the
// text is UTF-8 by then.
std::string convertedText(std::string_view bytes) {
  std::string text;
  if (startsWithUtf16Mark(bytes) || !core::isValidUtf8(bytes)) text = normalizeXmlText(bytes);
  std::string_view view = text.empty() ? bytes : std::string_view(text);
  const std::string_view head = view.substr(0, 4096);
  // Runs on the text after any repair, so a copy already made is edited in place; otherwise the
  // bytes are copied only here.
  if (xmlEncodingOfName(declaredXmlEncoding(head)) != XmlSourceEncoding::Utf8) {
    if (const auto place = findXmlDeclEncoding(head)) {
      if (text.empty()) text.assign(bytes);
      text.replace(place->first, place->second, "UTF-8");
    }
  }
  return text;
}

}  // namespace

PartScanner::PartScanner(std::string_view bytes)
    : converted_(convertedText(bytes)),
      source_(converted_.empty() ? bytes : std::string_view(converted_)),
      scanner_(source_) {
  scanner_.keepBlankText = true;
  scanner_.start();
}

// Finds the end by depth, not by name, so a nested element of the same name does not stop the skip
// early.
bool PartScanner::skipElement() {
  if (scanner_.selfClosing) return true;
  const std::uint64_t startDepth = scanner_.depth;
  for (;;) {
    switch (scanner_.next()) {
      case XmlPullEvent::EndElement:
        if (scanner_.depth == startDepth) return true;
        break;
      case XmlPullEvent::EndOfDocument:
      case XmlPullEvent::Error:
        return false;
      default:
        break;
    }
  }
}

bool PartScanner::readElement(XmlNode& out, std::uint64_t& budget) {
  bool truncated = false;
  if (!scanner_.readElement(out, budget, truncated)) return false;
  if (truncated) return false;
  // Charges the budget for element descendants only: a `c` holding `f` and `v` costs 2, its own
  // node and text nodes nothing.
  std::uint64_t kept = 0;
  std::vector<const XmlNode*> pending{&out};
  while (!pending.empty()) {
    const XmlNode* node = pending.back();
    pending.pop_back();
    for (const XmlNode& child : node->childNodes) {
      if (!child.isElement()) continue;
      ++kept;
      pending.push_back(&child);
    }
  }
  budget -= kept;
  return true;
}

}  // namespace brivane::io
