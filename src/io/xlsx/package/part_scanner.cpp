#include "io/xlsx/package/part_scanner.h"

#include "core/utf.h"
#include "io/xml/parse.h"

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
  const std::size_t mark = view.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const std::string_view head = view.substr(mark, 4096);
  if (xmlEncodingOfName(declaredXmlEncoding(head)) != XmlSourceEncoding::Utf8) {
    if (const auto place = findXmlDeclEncoding(head)) {
      if (text.empty()) text.assign(bytes);
      text.replace(mark + place->first, place->second, "UTF-8");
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

void PartScanner::currentElement(XmlNode& out) const {
  out.kind = XmlNode::Kind::Element;
  out.value.clear();
  out.namespaceUri.clear();
  out.localName.assign(scanner_.localName);
  out.qualifiedName.assign(scanner_.qualifiedName);
  out.parent = nullptr;
  out.attributes.resize(scanner_.attributes.size());
  for (std::size_t i = 0; i < out.attributes.size(); ++i) {
    XmlAttribute& to = out.attributes[i];
    const XmlAttribute& from = scanner_.attributes[i];
    to.namespaceUri.clear();
    to.localName.assign(from.localName);
    to.qualifiedName.assign(from.qualifiedName);
    to.value.assign(from.value);
  }
}

bool PartScanner::readElement(XmlNode& out, std::uint64_t& budget) {
  currentElement(out);
  if (scanner_.selfClosing) {
    out.childNodes.clear();
    return true;
  }
  open_.clear();
  open_.push_back({&out, 0});
  // Children are filled in place of the ones an earlier read left; only new ones are appended, and
  // only to the innermost open node, so the pointers held here stay valid.
  const auto nextChild = [](OpenNode& parent) -> XmlNode& {
    if (parent.used == parent.node->childNodes.size()) parent.node->childNodes.emplace_back();
    return parent.node->childNodes[parent.used++];
  };
  for (;;) {
    switch (scanner_.next()) {
      case XmlPullEvent::StartElement: {
        if (budget == 0) return false;
        --budget;
        XmlNode& child = nextChild(open_.back());
        currentElement(child);
        if (scanner_.selfClosing) {
          child.childNodes.clear();
        } else {
          open_.push_back({&child, 0});
        }
        break;
      }
      case XmlPullEvent::EndElement:
        open_.back().node->childNodes.resize(open_.back().used);
        open_.pop_back();
        if (open_.empty()) return true;
        break;
      case XmlPullEvent::Text: {
        XmlNode& text = nextChild(open_.back());
        text.kind = XmlNode::Kind::Text;
        text.value.assign(scanner_.text);
        text.namespaceUri.clear();
        text.localName.clear();
        text.qualifiedName.clear();
        text.attributes.clear();
        text.childNodes.clear();
        text.parent = nullptr;
        break;
      }
      case XmlPullEvent::EndOfDocument:
      case XmlPullEvent::Error:
        return false;
    }
  }
}

}  // namespace brivane::io
