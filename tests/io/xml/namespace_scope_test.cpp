// The namespace scope: the innermost declaration of a prefix binds, and leaving an element (or going
// back to a mark) brings back what was bound around it. How names resolve in a whole tree is checked
// through the parser (node_test.cpp), which follows its declarations with this scope.
#include "io/xml/namespace_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brivane::io {
namespace {

std::vector<XmlAttribute> declarations(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<XmlAttribute> out;
  for (const auto& [name, uri] : pairs) out.push_back({"", name.substr(name.find(':') + 1), name, uri});
  return out;
}

std::string uriOf(const XmlNamespaceScope& scope, std::string_view prefix) {
  const std::string* uri = scope.uri(prefix);
  return uri != nullptr ? *uri : "(unbound)";
}

TEST(XmlNamespaceScope, InnermostBindsAndLeavingRestores) {
  XmlNamespaceScope scope;
  EXPECT_EQ(uriOf(scope, "xml"), "http://www.w3.org/XML/1998/namespace");
  EXPECT_EQ(uriOf(scope, ""), "(unbound)");
  scope.push(declarations({{"xmlns", "d"}, {"xmlns:a", "one"}, {"b", "not a declaration"}}));
  scope.push(declarations({{"xmlns:a", "two"}, {"xmlns", ""}}));
  const std::size_t mark = scope.mark();
  scope.bind("a", "three");
  scope.bind("c", "four");
  struct Case {
    const char* when;
    std::string a, defaultNs, b, c;
  };
  std::vector<Case> seen;
  const auto look = [&](const char* when) {
    seen.push_back({when, uriOf(scope, "a"), uriOf(scope, ""), uriOf(scope, "b"), uriOf(scope, "c")});
  };
  look("bound inside");
  scope.restore(mark);
  look("back to the mark");
  scope.pop();
  look("out of the inner element");
  scope.pop();
  look("out of both");
  scope.pop();  // one pop too many changes nothing
  look("popped once more");
  const std::vector<Case> expected = {
      {"bound inside", "three", "", "(unbound)", "four"},
      {"back to the mark", "two", "", "(unbound)", "(unbound)"},
      {"out of the inner element", "one", "d", "(unbound)", "(unbound)"},
      {"out of both", "(unbound)", "(unbound)", "(unbound)", "(unbound)"},
      {"popped once more", "(unbound)", "(unbound)", "(unbound)", "(unbound)"},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(expected[i].when);
    EXPECT_EQ(seen[i].a, expected[i].a);
    EXPECT_EQ(seen[i].defaultNs, expected[i].defaultNs);
    EXPECT_EQ(seen[i].b, expected[i].b);
    EXPECT_EQ(seen[i].c, expected[i].c);
  }
}

}  // namespace
}  // namespace brivane::io
