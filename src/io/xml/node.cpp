// Lookups on the XML tree and the text helpers of the XML writers.
#include "io/xml/node.h"

#include <algorithm>

#include "core/utf.h"

namespace brivane::io {

bool isNamespaceDeclaration(const XmlAttribute& attribute) {
  const std::string_view name = attribute.qualifiedName;
  // The colon matters: a name such as "xmlnsfoo" is an ordinary attribute.
  return name == "xmlns" || name.starts_with("xmlns:");
}

bool isXmlBlank(std::string_view text) {
  for (const char c : text) {
    if (!isXmlSpace(c)) return false;
  }
  return true;
}

// The result is a view into the caller's text, so it must not outlive it. Blank text is used up by
// the first loop and comes back empty.
std::string_view trimXmlSpace(std::string_view text) {
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

const std::string* findXmlAttribute(const std::vector<XmlAttribute>& attributes, std::string_view name) {
  for (const XmlAttribute& attribute : attributes) {
    // The local name of "xmlns:id" is "id", so without the second test a declaration could be
    // returned for an attribute "id".
    if (attribute.localName == name && !isNamespaceDeclaration(attribute)) return &attribute.value;
  }
  return nullptr;
}

const std::string* XmlNode::findAttribute(std::string_view name) const { return findXmlAttribute(attributes, name); }

// Matches only what resolution stored in namespaceUri; an empty uri finds attributes that have no
// namespace or an unbound prefix.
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

// Returns a copy, and an absent attribute looks the same as an empty one; findAttribute tells them
// apart.
std::string XmlNode::attribute(std::string_view name) const {
  const std::string* found = findAttribute(name);
  return found != nullptr ? *found : std::string();
}

bool XmlNode::boolAttribute(std::string_view name) const {
  const std::string* found = findAttribute(name);
  return found != nullptr && (*found == "1" || *found == "true");
}

// Looks at direct children only. The pointer leads into childNodes, so adding or removing children
// can invalidate it.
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
  // Text nodes are counted too, so this is an upper bound that avoids any regrowth.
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

// Only children contribute: called on a text node, it adds nothing. For <a>x<b>y</b>z</a> it
// appends "xyz". The recursion goes as deep as the tree.
void XmlNode::appendText(std::string& output) const {
  for (const XmlNode& child : childNodes) {
    if (child.isElement()) {
      child.appendText(output);
    } else {
      output += child.value;
    }
  }
}

// Wider than isXmlSpace by VT and NUL, so a text that trimXmlSpace leaves whole can still give
// true. Empty text returns early because front and back need at least one character.
bool hasOuterWhitespace(std::string_view text) {
  if (text.empty()) return false;
  const auto outer = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\r' || c == '\0';
  };
  return outer(text.front()) || outer(text.back());
}

}  // namespace brivane::io
