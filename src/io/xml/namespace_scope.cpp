/*
 * Keeps prefix bindings as a stack with an index over it. Binding a prefix appends to the stack,
 * points the index at the new entry and records the one it hides; restoring unwinds from the
 * newest back to a mark, so marks must be undone innermost first. Pushing and popping wrap this
 * for an element, and the resolving calls turn prefixes into URIs from whatever is bound when they
 * run.
 */
#include "io/xml/namespace_scope.h"

namespace brivane::io {

std::string_view xmlPrefixOf(std::string_view qualifiedName) {
  const std::size_t colon = qualifiedName.find(':');
  return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

XmlNamespaceScope::XmlNamespaceScope() { bind("xml", kXmlNamespaceUri); }

void XmlNamespaceScope::push(const std::vector<XmlAttribute>& attributes) {
  // Recorded even when the element declares nothing, so that each push leaves one mark for its
  // pop.
  pushed_.push_back(mark());
  std::size_t declarations = 0;
  for (const XmlAttribute& attribute : attributes) declarations += isNamespaceDeclaration(attribute) ? 1 : 0;
  if (declarations == 0) return;
  // Room for them all at once, rather than growing through every doubling.
  innermost_.reserve(innermost_.size() + declarations);
  for (const XmlAttribute& attribute : attributes) {
    const std::string_view name = attribute.qualifiedName;
    if (name == "xmlns") {
      // An empty value binds the empty prefix to an empty URI, which hides an outer default
      // namespace until the pop.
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
  auto found = innermost_.find(prefix);
  std::size_t shadowed = kNone;
  if (found == innermost_.end()) {
    found = innermost_.emplace(std::string(prefix), bindings_.size()).first;
  } else {
    shadowed = found->second;
    // With "xml" at 0 and "r" at 1, binding "r" again stores 2 here and keeps 1 as shadowed;
    // restore(2) then points "r" back at 1.
    found->second = bindings_.size();
  }
  // The map's keys stay where they are while their entries do.
  bindings_.push_back({std::string(uri), shadowed, &found->first});
}

void XmlNamespaceScope::restore(std::size_t mark) {
  while (bindings_.size() > mark) {
    const Binding& last = bindings_.back();
    const auto found = innermost_.find(*last.prefix);
    if (last.shadowed == kNone) {
      innermost_.erase(found);
    } else {
      found->second = last.shadowed;
    }
    bindings_.pop_back();
  }
}

const std::string* XmlNamespaceScope::uri(std::string_view prefix) const {
  const auto found = innermost_.find(prefix);
  return found == innermost_.end() ? nullptr : &bindings_[found->second].uri;
}

void XmlNamespaceScope::resolveAttributes(std::vector<XmlAttribute>& attributes) const {
  for (XmlAttribute& attribute : attributes) {
    const std::string_view prefix = xmlPrefixOf(attribute.qualifiedName);
    // Unlike an element, an attribute without a prefix does not take the default namespace.
    const std::string* bound = prefix.empty() || prefix == "xmlns" ? nullptr : uri(prefix);
    if (bound != nullptr) {
      attribute.namespaceUri = *bound;
    } else {
      attribute.namespaceUri.clear();
    }
  }
}

void XmlNamespaceScope::resolve(XmlNode& element) const {
  if (const std::string* bound = uri(xmlPrefixOf(element.qualifiedName))) {
    element.namespaceUri = *bound;
  } else {
    element.namespaceUri.clear();
  }
  resolveAttributes(element.attributes);
}

}  // namespace brivane::io
