// Lookups on the XML tree and the text helpers of the XML writers.
#include "io/xml/node.h"

#include <algorithm>

#include "core/utf.h"

namespace brivane::io {

bool isNamespaceDeclaration(const XmlAttribute& attribute) {
  const std::string_view name = attribute.qualifiedName;
  return name == "xmlns" || name.starts_with("xmlns:");
}

bool isXmlBlank(std::string_view text) {
  for (const char c : text) {
    if (!isXmlSpace(c)) return false;
  }
  return true;
}

std::string_view trimXmlSpace(std::string_view text) {
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

const std::string* findXmlAttribute(const std::vector<XmlAttribute>& attributes, std::string_view name) {
  for (const XmlAttribute& attribute : attributes) {
    if (attribute.localName == name && !isNamespaceDeclaration(attribute)) return &attribute.value;
  }
  return nullptr;
}

const std::string* XmlNode::findAttribute(std::string_view name) const { return findXmlAttribute(attributes, name); }

const std::string* XmlNode::findAttributeNs(std::string_view uri, std::string_view name) const {
  for (const XmlAttribute& attribute : attributes) {
    if (attribute.localName == name && attribute.namespaceUri == uri && !isNamespaceDeclaration(attribute)) {
      return &attribute.value;
    }
  }
  return nullptr;
}

const std::string* XmlNode::findAttributeByQName(std::string_view name) const {
  for (const XmlAttribute& attribute : attributes) {
    if (attribute.qualifiedName == name) return &attribute.value;
  }
  return nullptr;
}

std::string XmlNode::attribute(std::string_view name) const {
  const std::string* found = findAttribute(name);
  return found != nullptr ? *found : std::string();
}

bool XmlNode::boolAttribute(std::string_view name) const {
  const std::string* found = findAttribute(name);
  return found != nullptr && (*found == "1" || *found == "true");
}

const XmlNode* XmlNode::firstChild(std::string_view name) const {
  for (const XmlNode& child : childNodes) {
    if (child.isElement() && child.localName == name) return &child;
  }
  return nullptr;
}

std::vector<const XmlNode*> XmlNode::children(std::string_view name) const {
  std::vector<const XmlNode*> found;
  for (const XmlNode& child : childNodes) {
    if (child.isElement() && child.localName == name) found.push_back(&child);
  }
  return found;
}

std::vector<const XmlNode*> XmlNode::childElements() const {
  std::vector<const XmlNode*> found;
  found.reserve(childNodes.size());
  for (const XmlNode& child : childNodes) {
    if (child.isElement()) found.push_back(&child);
  }
  return found;
}

std::string XmlNode::text() const {
  std::string output;
  appendText(output);
  return output;
}

void XmlNode::appendText(std::string& output) const {
  for (const XmlNode& child : childNodes) {
    if (child.isElement()) {
      child.appendText(output);
    } else {
      output += child.value;
    }
  }
}

namespace {

// Bytes that the escaping loop must look at; every other byte is copied as it stands.
bool needsAttention(unsigned char byte, XmlEscaping escaping) {
  if (byte < 0x20) return byte != '\t' && byte != '\n' && (byte != '\r' || escaping.carriageReturnReference);
  switch (byte) {
    case '&':
    case '<':
    case '>':
    case '"':
    case '\'':
    case 0xEF: return true;  // the lead byte of U+FFFE and U+FFFF
    case 0x7F: return escaping.dropDelete;
    default: return false;
  }
}

}  // namespace

void appendXmlEscaped(std::string& output, std::string_view text, XmlEscaping escaping) {
  std::string repaired;
  if (!core::isValidUtf8(text)) {
    repaired = core::repairUtf8(text);
    text = repaired;
  }
  // Room for the text at once, so that a huge text is not copied while the output grows around it.
  const std::size_t needed = output.size() + text.size();
  if (needed > output.capacity()) output.reserve(std::max(needed + text.size() / 8, output.capacity() * 2));
  std::size_t copied = 0;  // text[copied, i) is waiting to be appended unchanged
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!needsAttention(byte, escaping)) continue;
    std::string_view replacement;
    std::size_t skipped = 1;
    switch (byte) {
      case '&': replacement = "&amp;"; break;
      case '<': replacement = "&lt;"; break;
      case '>': replacement = "&gt;"; break;
      case '"': replacement = "&quot;"; break;
      case '\'': replacement = "&apos;"; break;
      case '\r': replacement = "&#13;"; break;
      case 0xEF:
        // U+FFFE and U+FFFF are no XML characters: a reader refuses the document that holds them.
        if (i + 2 < text.size() && text[i + 1] == '\xBF' && (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
          skipped = 3;
          break;
        }
        continue;
      default: break;  // a control byte, or DEL when asked: dropped
    }
    output.append(text, copied, i - copied);
    output.append(replacement);
    i += skipped - 1;
    copied = i + 1;
  }
  output.append(text, copied, text.size() - copied);
}

std::string xmlEscape(std::string_view text, bool dropDelete) {
  std::string output;
  output.reserve(text.size() + text.size() / 8);
  appendXmlEscaped(output, text, XmlEscaping{dropDelete, false});
  return output;
}

bool hasOuterWhitespace(std::string_view text) {
  if (text.empty()) return false;
  const auto outer = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\r' || c == '\0';
  };
  return outer(text.front()) || outer(text.back());
}

}  // namespace brivane::io
