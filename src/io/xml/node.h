// The owned XML tree shared by the XML data import and the XLSX reader, its lookups and the text
// helpers of the XML writers (the escaping itself is in escape.h). The whole-text parser that builds
// it is in parse.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/xml/escape.h"  // the escaping every XML writer uses
#include "io/xml/name.h"

namespace brivane::io {

// One attribute as written, with its value already decoded.
struct XmlAttribute {
  std::string namespaceUri;
  std::string localName;
  std::string qualifiedName;
  std::string value;
};

// "xmlns" or "xmlns:…".
bool isNamespaceDeclaration(const XmlAttribute& attribute);
// The value of the first attribute with that local name, namespace declarations skipped; null when none.
const std::string* findXmlAttribute(const std::vector<XmlAttribute>& attributes, std::string_view localName);

// An element or a text node. A node owns its children; copies are deep, but for the names, which
// copies share.
struct XmlNode {
  enum class Kind : std::uint8_t { Element = 0, Text = 1 };

  Kind kind = Kind::Element;
  std::string value;       // UTF-8 text of a text node; empty for elements
  XmlName namespaceUri;    // empty when the prefix is unbound (always so in scanner-built trees)
  XmlName localName;       // the name after its first ':'
  XmlName qualifiedName;   // the name as written
  std::vector<XmlAttribute> attributes;  // document order, namespace declarations included
  std::vector<XmlNode> childNodes;       // child elements and text nodes in document order
  // The enclosing element, set by parseXml below the root; never followed by the lookups here.
  const XmlNode* parent = nullptr;

  bool isElement() const { return kind == Kind::Element; }

  // Attribute value by local name, namespace declarations skipped; null when absent.
  const std::string* findAttribute(std::string_view localName) const;
  const std::string* findAttributeNs(std::string_view namespaceUri, std::string_view localName) const;
  // Attribute value by its name as written, declarations included.
  const std::string* findAttributeByQName(std::string_view qualifiedName) const;
  std::string attribute(std::string_view localName) const;
  // True only when the attribute exists and is exactly "1" or "true".
  bool boolAttribute(std::string_view localName) const;

  const XmlNode* firstChild(std::string_view localName) const;
  std::vector<const XmlNode*> children(std::string_view localName) const;
  std::vector<const XmlNode*> childElements() const;

  // All text below this node, depth first in document order.
  std::string text() const;
  void appendText(std::string& output) const;
};

// Space, TAB, LF or CR: the white space of XML.
constexpr bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Empty, or only XML white space.
bool isXmlBlank(std::string_view text);
// Without XML white space at both ends.
std::string_view trimXmlSpace(std::string_view text);

// True when the first or last byte is space, TAB, LF, VT, CR or NUL.
bool hasOuterWhitespace(std::string_view text);

// True when "<!DOCTYPE" or "<!ENTITY" appears anywhere, ASCII letters compared case-insensitively.
bool hasDoctypeOrEntity(std::string_view text);

}  // namespace brivane::io
