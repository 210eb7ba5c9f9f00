/*
 * Picks the branch of each alternate content in two settings: inside a tree already built, and on
 * the scanner's events as a part streams by. Both ask the same question of a choice, which
 * resolves its prefixes through a namespace scope. That scope is a stack: declarations are pushed
 * before a choice is tested or a branch entered and popped on leaving, so each push needs its pop
 * on every path. Elements with no branch taken are reported to the caller instead of being dropped
 * silently.
 */
#include "io/xlsx/read/alternate_content.h"

#include <array>

#include "io/xlsx/package/part_scanner.h"

namespace brivane::io {
namespace {

// The namespaces of the elements the readers and the lists of the account know: the spreadsheet's own
// (transitional and strict), its relationships', and the later versions' extensions whose elements
// the lists name.
constexpr std::array<std::string_view, 9> kKnownNamespaces = {
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "http://purl.oclc.org/ooxml/spreadsheetml/main",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships",
    "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main",   // x14
    "http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac",     // x14ac
    "http://schemas.microsoft.com/office/spreadsheetml/2010/11/main",  // x15
    "http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac",    // x15ac
    "http://schemas.microsoft.com/office/excel/2006/main",             // xm
};

bool knownNamespace(std::string_view uri) {
  for (const std::string_view known : kKnownNamespaces) {
    if (uri == known) return true;
  }
  return false;
}

const std::string* requiresOf(const std::vector<XmlAttribute>& attributes) {
  return findXmlAttribute(attributes, "Requires");
}

// The branch an alternate content in a tree takes, its own declarations and those of its choices in
// `scope` as they are looked at: null when none.
const XmlNode* takenBranch(const XmlNode& alternate, XmlNamespaceScope& scope) {
  // Branches are tried in document order and the first that fits wins; a `Fallback` needs no test,
  // so reaching it ends the search.
  for (const XmlNode* branch : alternate.childElements()) {
    if (branch->localName == "Fallback") return branch;
    if (branch->localName != "Choice") continue;
    scope.push(branch->attributes);
    const bool taken = choiceTaken(branch->attributes, scope);
    scope.pop();
    if (taken) return branch;
  }
  return nullptr;
}

void collectChosen(const XmlNode& parent, XmlNamespaceScope& scope, int nesting, ChosenElements& out) {
  for (const XmlNode* child : parent.childElements()) {
    if (child->localName != "AlternateContent") {
      out.elements.push_back(child);
      continue;
    }
    // The outermost alternate content has nesting 0, so levels 0 to 3 are resolved and one at a
    // fifth level is recorded whole.
    if (nesting >= kMaxAlternateNesting) {
      out.unread.push_back(child);
      continue;
    }
    scope.push(child->attributes);
    if (const XmlNode* branch = takenBranch(*child, scope)) {
      // takenBranch has popped the branch's declarations again, but alternate content nested in
      // the branch may use prefixes declared there.
      scope.push(branch->attributes);
      collectChosen(*branch, scope, nesting + 1, out);
      scope.pop();
    } else {
      for (const XmlNode* branch : child->childElements()) {
        for (const XmlNode* element : branch->childElements()) out.unread.push_back(element);
      }
    }
    scope.pop();
  }
}

}  // namespace

// Walks the space-separated prefixes and stops at the first that is undeclared or unknown. With
// both declared, "x14 x15" passes when the two namespaces are in the list, while one foreign
// prefix beside them refuses the choice. A missing or blank `Requires` is refused too.
bool choiceTaken(const std::vector<XmlAttribute>& attributes, const XmlNamespaceScope& scope) {
  const std::string* required = requiresOf(attributes);
  if (required == nullptr) return false;
  std::string_view rest = *required;
  bool any = false;
  while (!(rest = trimXmlSpace(rest)).empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !isXmlSpace(rest[end])) ++end;
    const std::string* uri = scope.uri(rest.substr(0, end));
    if (uri == nullptr || !knownNamespace(*uri)) return false;
    any = true;
    rest.remove_prefix(end);
  }
  return any;
}

const XmlNode* ChosenElements::first(std::string_view localName) const {
  for (const XmlNode* element : elements) {
    if (element->localName == localName) return element;
  }
  return nullptr;
}

ChosenElements chosenElements(const XmlNode& parent) {
  ChosenElements out;
  XmlNamespaceScope scope;
  scope.push(parent.attributes);
  collectChosen(parent, scope, 0, out);
  return out;
}

bool readAlternateContent(PartScanner& part, XmlNamespaceScope& scope, const std::function<bool()>& child,
                          std::vector<std::string>& unread) {
  XmlPullScanner& scanner = part.scanner();
  scope.push(scanner.attributes);
  bool taken = false;
  std::vector<std::string> passed;  // the elements of the branches passed over
  const bool ok = part.forEachChild([&] {
    const bool choice = scanner.localName == "Choice";
    // Branches after the one taken, and children that are neither kind of branch, must still be
    // consumed to their end so that the scanner stays in step.
    if (taken || (!choice && scanner.localName != "Fallback")) return part.skipElement();
    scope.push(scanner.attributes);
    const bool take = !choice || choiceTaken(scanner.attributes, scope);
    taken = take;
    // Whether a later branch will be taken is not known yet, so the names of a refused choice are
    // held in `passed` and handed over only at the end.
    const bool read = take ? part.forEachChild(child) : part.forEachChild([&] {
      passed.emplace_back(scanner.localName);
      return part.skipElement();
    });
    scope.pop();
    return read;
  });
  scope.pop();
  if (!taken) unread.insert(unread.end(), passed.begin(), passed.end());
  return ok;
}

}  // namespace brivane::io
