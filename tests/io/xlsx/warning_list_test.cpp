#include "io/xlsx/warning_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brivane::io {
namespace {

using Texts = std::vector<std::string>;

TEST(XlsxWarningList, EachTextOnceInFirstRaisedOrder) {
  XlsxWarningList list;
  EXPECT_TRUE(list.add("b"));
  EXPECT_TRUE(list.add("a"));
  EXPECT_FALSE(list.add("b"));
  EXPECT_TRUE(list.add("B"));
  EXPECT_TRUE(list.add(std::string("a\0", 2)));
  EXPECT_EQ(list.texts(), (Texts{"b", "a", "B", std::string("a\0", 2)}));

  Texts more = {"c", "a", "c", "d"};
  list.addAll(more);
  EXPECT_TRUE(more.empty());
  EXPECT_EQ(list.texts(), (Texts{"b", "a", "B", std::string("a\0", 2), "c", "d"}));
  EXPECT_EQ(list.size(), 6u);

  EXPECT_EQ(list.take(), (Texts{"b", "a", "B", std::string("a\0", 2), "c", "d"}));
  EXPECT_EQ(list.size(), 0u);
  EXPECT_TRUE(list.add("b"));
}

TEST(XlsxWarningList, SeededFromACallersList) {
  XlsxWarningList list(Texts{"x", "y", "x"});
  EXPECT_EQ(list.texts(), (Texts{"x", "y"}));
  appendWarningOnce(&list, "y");
  appendWarningOnce(&list, "z");
  EXPECT_EQ(list.texts(), (Texts{"x", "y", "z"}));
  appendWarningOnce(nullptr, "z");  // no list, nothing to do
}

TEST(XlsxWarningList, KeepsWorkingWhenMoved) {
  XlsxWarningList first;
  first.add("a");
  XlsxWarningList moved = std::move(first);
  EXPECT_FALSE(moved.add("a"));
  EXPECT_TRUE(moved.add("b"));
  EXPECT_EQ(moved.texts(), (Texts{"a", "b"}));
}

}  // namespace
}  // namespace brivane::io
