// The namespace declarations in force where an element stands, for every reader and writer that
// follows prefixes: the tree builder, alternate content, the readers of kept elements and the writer
// of kept XML. Each prefix leads to its innermost binding and each binding to the one it shadows, so
// that a prefix is looked up in constant time however many are declared, and an element neither
// copies its parent's bindings nor searches them.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/xml/node.h"

namespace brivane::io {

// The URI the prefix "xml" is bound to without any declaration.
inline constexpr std::string_view kXmlNamespaceUri = "http://www.w3.org/XML/1998/namespace";

// The prefix of a name as written ("r" of "r:id"); empty when it has none.
std::string_view xmlPrefixOf(std::string_view qualifiedName);

class XmlNamespaceScope {
 public:
  // Only "xml" is bound.
  XmlNamespaceScope();

  // Binds what the attributes declare ("xmlns" the empty prefix), until the matching pop.
  void push(const std::vector<XmlAttribute>& attributes);
  void pop();

  // One binding, and the point to go back to: restore(mark) undoes every binding made since.
  void bind(std::string_view prefix, std::string_view uri);
  std::size_t mark() const { return bindings_.size(); }
  void restore(std::size_t mark);

  // The URI bound to the prefix; null when none is. It stays while its binding does.
  const std::string* uri(std::string_view prefix) const;

  // The namespaces of the attributes by their prefixes, as bound here (the element's own declarations
  // are to be pushed first): empty where a prefix is unbound, and for attributes without a prefix and
  // the declarations themselves.
  void resolveAttributes(std::vector<XmlAttribute>& attributes) const;
  // The element's namespace and its attributes'.
  void resolve(XmlNode& element) const;

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  struct Binding {
    std::string uri;
    std::size_t shadowed;  // the binding of the same prefix it hides, or kNone
    const std::string* prefix;  // the key of `innermost_`
  };

  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> innermost_;  // prefix to binding
  std::deque<Binding> bindings_;  // in the order made; a deque, so that a URI handed out stays put
  std::vector<std::size_t> pushed_;  // the mark of each push not yet popped
};

}  // namespace brivane::io
