/*
 * Checks that a warning list keeps the first of equal texts, in the order raised, and does the
 * same for its records of left-out content, which it holds apart from the texts. Lists are also
 * seeded, moved, emptied and joined, since what counts as a repeat has to follow the contents
 * through all of these.
 */
#include "io/xlsx/warning_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/left_out_print.h"

namespace brivane::io {
namespace {

using Texts = std::vector<std::string>;

TEST(XlsxWarningList, EachTextOnceInFirstRaisedOrder) {
  XlsxWarningList list;
  EXPECT_TRUE(list.add("b"));
  EXPECT_TRUE(list.add("a"));
  EXPECT_FALSE(list.add("b"));
  EXPECT_TRUE(list.add("B"));
  // The length is given because a plain literal would end at the null character and equal the "a"
  // already there.
  EXPECT_TRUE(list.add(std::string("a\0", 2)));
  EXPECT_EQ(list.texts(), (Texts{"b", "a", "B", std::string("a\0", 2)}));

  Texts more = {"c", "a", "c", "d"};
  list.addAll(more);
  EXPECT_TRUE(more.empty());
  EXPECT_EQ(list.texts(), (Texts{"b", "a", "B", std::string("a\0", 2), "c", "d"}));
  EXPECT_EQ(list.size(), 6u);

  EXPECT_EQ(list.take(), (Texts{"b", "a", "B", std::string("a\0", 2), "c", "d"}));
  EXPECT_EQ(list.size(), 0u);
  // Taking the texts also forgets them, so "b" is new again.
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
  // What was already seen moves along with the texts, so "a" is still a repeat in the new list.
  XlsxWarningList moved = std::move(first);
  EXPECT_FALSE(moved.add("a"));
  EXPECT_TRUE(moved.add("b"));
  EXPECT_EQ(moved.texts(), (Texts{"a", "b"}));
}

// Records of content left out are listed once each, beside their warnings; a sheet's list kept aside
// gives its records without a sheet to that sheet when it joins the import's list.
TEST(XlsxWarningList, ListsWhatWasLeftOutOnce) {
  using Kind = LeftOut::Kind;
  XlsxWarningList sheet;
  sheet.leaveOut(LeftOut::inSheet(Kind::Hyperlinks, {}), "enlaces");
  sheet.leaveOut(LeftOut::inSheet(Kind::Hyperlinks, {}), "enlaces");
  sheet.leaveOut(LeftOut::inSheet(Kind::Validations, "Otra"), "validaciones");
  sheet.add("aviso");
  XlsxWarningList all;
  all.leaveOut(LeftOut::inPart(Kind::Images, "xl/media/a.png"), "imágenes");
  // A record without a text adds no warning.
  all.leaveOut(LeftOut::inPart(Kind::Images, "xl/media/b.png"));
  all.leaveOut(LeftOut::inSheet(Kind::Hyperlinks, "Hoja1"));
  // The hyperlinks record has no sheet yet: it becomes one of Hoja1, equals the record added just
  // above and is not listed twice. The validations record keeps its own sheet, Otra.
  all.addAll(sheet, "Hoja1");
  EXPECT_TRUE(sheet.texts().empty());
  EXPECT_TRUE(sheet.leftOut().empty());
  EXPECT_EQ(all.texts(), (Texts{"imágenes", "enlaces", "validaciones", "aviso"}));
  EXPECT_EQ(all.leftOut(), (std::vector<LeftOut>{LeftOut::inPart(Kind::Images, "xl/media/a.png"),
                                                 LeftOut::inPart(Kind::Images, "xl/media/b.png"),
                                                 LeftOut::inSheet(Kind::Hyperlinks, "Hoja1"),
                                                 LeftOut::inSheet(Kind::Validations, "Otra")}));
  EXPECT_EQ(all.takeLeftOut().size(), 4u);
  EXPECT_TRUE(all.leftOut().empty());
  // Taking the records forgets them too, so the same one can be listed again.
  all.leaveOut(LeftOut::inSheet(Kind::Hyperlinks, "Hoja1"));
  EXPECT_EQ(all.leftOut().size(), 1u);
}

}  // namespace
}  // namespace brivane::io
