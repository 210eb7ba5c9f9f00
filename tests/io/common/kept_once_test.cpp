#include "io/common/kept_once.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace brivane::io {
namespace {

using Kind = LeftOut::Kind;

// Each text and each record once, in the order first added; records are equal only when kind, sheet
// and part all are.
TEST(KeptOnce, KeepsEachEntryOnceInFirstOrder) {
  WarningsOnce texts;
  for (const char* text : {"Aviso", "aviso", "Aviso", "", "aviso", ""}) appendUnique(texts, text);
  EXPECT_EQ(texts.items(), (std::vector<std::string>{"Aviso", "aviso", ""}));

  LeftOutOnce records;
  const std::vector<LeftOut> added = {
      {Kind::TableLinks, "Datos", "xl/tables/table1.xml"}, {Kind::TableLinks, "Datos", "xl/tables/table2.xml"},
      {Kind::TableLinks, "Otra", "xl/tables/table1.xml"},  {Kind::Part, "Datos", "xl/tables/table1.xml"},
      {Kind::TableLinks, "Datos", "xl/tables/table1.xml"}, {Kind::Rows, "", ""},
      {Kind::Rows, "", ""},
  };
  for (const LeftOut& item : added) appendUnique(records, item);
  EXPECT_EQ(records.items(), (std::vector<LeftOut>{added[0], added[1], added[2], added[3], added[5]}));
}

// A list handed over, or moved, goes on keeping entries once.
TEST(KeptOnce, TakenAndMovedListsStartAgainOrGoOn) {
  WarningsOnce texts;
  texts.add("uno");
  EXPECT_EQ(texts.take(), (std::vector<std::string>{"uno"}));
  EXPECT_TRUE(texts.empty());
  EXPECT_TRUE(texts.add("uno"));

  WarningsOnce moved = std::move(texts);
  EXPECT_FALSE(moved.add("uno"));
  EXPECT_TRUE(moved.add("dos"));
  EXPECT_EQ(moved.items(), (std::vector<std::string>{"uno", "dos"}));
}

// Many distinct entries are all kept, in order (the hashed test must not lose any).
TEST(KeptOnce, ManyDistinctEntries) {
  LeftOutOnce records;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 20000; ++i) records.add({Kind::TableLinks, "Hoja", "xl/tables/table" + std::to_string(i) + ".xml"});
  }
  ASSERT_EQ(records.size(), 20000u);
  EXPECT_EQ(records.items()[12345].partPath, "xl/tables/table12345.xml");
}

}  // namespace
}  // namespace brivane::io
