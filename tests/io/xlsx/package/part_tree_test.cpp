// A part read as a tree: within twenty times its size, but never less than 16 MiB, so that a small part
// of dense markup is read; a tree over that bound is told apart from a part that does not parse.
#include "io/xlsx/package/part_tree.h"

#include <gtest/gtest.h>

#include <string>

namespace brivane::io {
namespace {

std::string emptyElements(std::size_t bytes) {
  std::string text = "<r>";
  while (text.size() < bytes) text += "<a/>";
  return text + "</r>";
}

TEST(XlsxPartTree, ATreeOverItsBoundIsToldApartFromAFault) {
  const struct {
    const char* what;
    std::string text;
    bool read;
    bool overBudget;
  } cases[] = {
      // 25,000 elements take more than twenty times their 100 KB, and far less than the floor.
      {"a small part of empty elements", emptyElements(100'000), true, false},
      // 750,000 elements: over both.
      {"three megabytes of empty elements", emptyElements(3'000'000), false, true},
      {"a part that does not parse", "<r><a></r>", false, false},
      {"a part over the tree cap", "<r>" + std::string(kMaxTreePartBytes, ' ') + "</r>", false, false},
  };
  for (const auto& c : cases) {
    const XlsxTree tree = readXlsxTree(c.text);
    EXPECT_EQ(tree.root != nullptr, c.read) << c.what;
    EXPECT_EQ(tree.overBudget, c.overBudget) << c.what;
  }
}

}  // namespace
}  // namespace brivane::io
