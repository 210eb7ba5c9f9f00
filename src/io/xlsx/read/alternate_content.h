// Alternate content (markup compatibility) as the workbook and worksheet readers take it: of an
// `mc:AlternateContent` element, the first `Choice` whose `Requires` prefixes all name namespaces this
// program knows, else the `Fallback`. The elements of the branch taken are read as if they stood in
// the alternate content's place; one with no branch to take (a choice of namespaces not known and no
// fallback, or nested too deep) holds elements no reader reads, which the account records.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/xml/namespace_scope.h"
#include "io/xml/node.h"

namespace brivane::io {

class PartScanner;

// Alternate content within alternate content is taken this many levels deep.
inline constexpr int kMaxAlternateNesting = 4;

// Whether a `Choice` whose start tag has these attributes may be taken: each prefix its `Requires`
// names is declared (the choice's own declarations are to be in `scope`) for a namespace known here.
bool choiceTaken(const std::vector<XmlAttribute>& attributes, const XmlNamespaceScope& scope);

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
bool readAlternateContent(PartScanner& part, XmlNamespaceScope& scope, const std::function<bool()>& child,
                          std::vector<std::string>& unread);

}  // namespace brivane::io
