// Alternate content (markup compatibility) as the workbook and worksheet readers take it: of an
// `mc:AlternateContent` element, the first `Choice` whose `Requires` prefixes all name namespaces this
// program knows, else the `Fallback`. The elements of the branch taken are read as if they stood in
// the alternate content's place; one with no branch to take (a choice of namespaces not known and no
// fallback, or nested too deep) holds elements no reader reads, which the account records.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/xml/node.h"

namespace brivane::io {

class PartScanner;

// Alternate content within alternate content is taken this many levels deep.
inline constexpr int kMaxAlternateNesting = 4;

// The namespace prefixes declared around an element, innermost last.
class NamespaceScope {
 public:
  // The declarations among an element's attributes, until the matching pop.
  void push(const std::vector<XmlAttribute>& attributes);
  void pop();
  // The namespace a prefix names, or null when none is declared.
  const std::string* uri(std::string_view prefix) const;

 private:
  std::vector<std::pair<std::string, std::string>> declarations_;  // prefix, namespace
  std::vector<std::size_t> marks_;
};

// Whether a `Choice` whose start tag has these attributes may be taken: each prefix its `Requires`
// names is declared (the choice's own declarations are to be in `scope`) for a namespace known here.
bool choiceTaken(const std::vector<XmlAttribute>& attributes, const NamespaceScope& scope);

// The element children of a tree's element as the readers take them: each alternate content replaced
// by the elements of the branch it takes, in its place.
struct ChosenElements {
  std::vector<const XmlNode*> elements;
  // The elements of alternate content with no branch to take (or the alternate content itself, when
  // nested too deep).
  std::vector<const XmlNode*> unread;
  // The first element of `elements` with this local name, or null.
  const XmlNode* first(std::string_view localName) const;
};
ChosenElements chosenElements(const XmlNode& parent);

// At the start event of an alternate content, with `scope` holding the declarations around it: calls
// `child` at the start event of each element of the branch it takes (it reads or passes over that
// element to its end, and returns false when the part failed). The local names of the elements of a
// branch not taken go to `unread` when no branch is taken. False when the part failed.
bool readAlternateContent(PartScanner& part, NamespaceScope& scope, const std::function<bool()>& child,
                          std::vector<std::string>& unread);

}  // namespace brivane::io
