#include "io/xml/namespace_scope.h"

namespace brivane::io {

std::string_view xmlPrefixOf(std::string_view qualifiedName) {
  const std::size_t colon = qualifiedName.find(':');
  return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

XmlNamespaceScope::XmlNamespaceScope() { bind("xml", kXmlNamespaceUri); }

void XmlNamespaceScope::push(const std::vector<XmlAttribute>& attributes) {
  pushed_.push_back(mark());
  for (const XmlAttribute& attribute : attributes) {
    const std::string_view name = attribute.qualifiedName;
    if (name == "xmlns") {
      bind({}, attribute.value);
    } else if (name.starts_with("xmlns:")) {
      bind(name.substr(6), attribute.value);
    }
  }
}

void XmlNamespaceScope::pop() {
  if (pushed_.empty()) return;
  restore(pushed_.back());
  pushed_.pop_back();
}

void XmlNamespaceScope::bind(std::string_view prefix, std::string_view uri) {
  auto found = uris_.find(prefix);
  if (found == uris_.end()) found = uris_.emplace(std::string(prefix), std::vector<XmlName>()).first;
  found->second.emplace_back(uri);
  // The map's values stay where they are when it grows.
  bound_.push_back(&found->second);
}

void XmlNamespaceScope::restore(std::size_t mark) {
  while (bound_.size() > mark) {
    bound_.back()->pop_back();
    bound_.pop_back();
  }
}

const XmlName* XmlNamespaceScope::uri(std::string_view prefix) const {
  const auto found = uris_.find(prefix);
  return found == uris_.end() || found->second.empty() ? nullptr : &found->second.back();
}

void XmlNamespaceScope::resolve(XmlNode& element) const {
  if (const XmlName* bound = uri(xmlPrefixOf(element.qualifiedName))) {
    element.namespaceUri = *bound;
  } else {
    element.namespaceUri.clear();
  }
  for (XmlAttribute& attribute : element.attributes) {
    const std::string_view prefix = xmlPrefixOf(attribute.qualifiedName);
    const XmlName* bound = prefix.empty() || prefix == "xmlns" ? nullptr : uri(prefix);
    attribute.namespaceUri = bound != nullptr ? bound->str() : std::string();
  }
}

}  // namespace brivane::io
