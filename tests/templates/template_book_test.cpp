// The template book and the sheet object it writes.
#include "templates/template_book.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace brivane::templates {
namespace {

using core::Json;

// Checks how a book numbers and keeps its sheets and charts, and which JSON object a sheet turns
// into. The tests add sheets through the book, write through the reference it returns and compare
// compact dumps or key lists. Those comparisons include the order of members, which is why
// `keysOf` returns the keys as stored and does not sort them.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.members()) keys.push_back(member.first);
  return keys;
}

TEST(TemplateBook, SheetIdsCountSheetsAndReferencesStayValid) {
  TemplateBook book(TemplateDate{2025, 3, 15});
  TemplateSheet& first = book.addSheet("Datos");
  // Forty more sheets make the container grow. One that moved its elements would leave `first`
  // dangling and the write through it undefined.
  for (int i = 0; i < 40; ++i) book.addSheet("Datos");  // names may repeat
  // The id is the position plus one, whatever the name: index 2 gives "s3" and index 40 gives
  // "s41".
  EXPECT_EQ(book.sheets[2].id, "s3");
  EXPECT_EQ(book.sheets[40].id, "s41");
  EXPECT_EQ(&first, &book.sheets.front());
  first.setText("A1", "sigue");
  EXPECT_EQ(book.sheets.front().cells.size(), 1u);
}

TEST(TemplateBook, ChartsGetNumberedIdsFirst) {
  TemplateBook book(TemplateDate{});
  book.addChart(Json{{"type", "bar"}});
  book.addChart(Json{{"type", "line"}});
  book.addChart(Json{{"type", "pie"}, {"range", "A1:B4"}});
  // The number follows the order of adding, and the id goes in front of the members the chart
  // brought.
  EXPECT_EQ(book.charts[2].dump(-1), R"({"id":"c3","type":"pie","range":"A1:B4"})");
  // A chart that names itself keeps the first place for its own id.
  book.addChart(Json{{"type", "area"}, {"id", "propio"}});
  // Only the value is replaced; by its position this chart would have been "c4".
  EXPECT_EQ(book.charts[3].dump(-1), R"({"id":"propio","type":"area"})");
}

TEST(TemplateBook, SheetsWithCellsFitThePageWidth) {
  TemplateBook book(TemplateDate{});
  book.addSheet("Datos").setText("A1", "x");
  book.addSheet("Vacía");
  // Call this once the cells are in place, because a sheet without cells is left alone.
  fitSheetsToPageWidth(book);
  EXPECT_EQ(book.sheets[0].toJson()["pageSetup"].dump(-1), R"({"fitToWidth":true})");
  // The untouched sheet keeps null here, not an empty object.
  EXPECT_EQ(book.sheets[1].toJson()["pageSetup"].dump(-1), "null");
}

TEST(TemplateSheet, FreshSheetObject) {
  TemplateBook book(TemplateDate{});
  const Json sheet = book.addSheet("Hoja").toJson();
  // The whole list is compared, so adding, removing or moving a member of the sheet object has to
  // be reflected here.
  EXPECT_EQ(keysOf(sheet),
            (std::vector<std::string>{"id", "name", "tabColor", "state", "activeCell", "selections", "freeze", "zoom",
                                      "gridlines", "defaults", "colWidths", "rowHeights", "hiddenCols", "hiddenRows",
                                      "merged", "cells", "styles", "conditionalFormatting", "dataValidations",
                                      "pageSetup", "tables", "autofilters", "definedNames", "comments"}));
  EXPECT_EQ(sheet["id"].stringValue(), "s1");
  EXPECT_EQ(sheet["state"].stringValue(), "visible");
  EXPECT_EQ(sheet["selections"].dump(-1), R"(["A1"])");
  EXPECT_EQ(sheet["freeze"].dump(-1), R"({"rows":0,"cols":0})");
  EXPECT_EQ(sheet["defaults"].dump(-1), R"({"colWidth":64,"rowHeight":20})");
  // The fallbacks given here and on the next check differ from the expected values, so a missing
  // member cannot pass unnoticed.
  EXPECT_EQ(sheet["zoom"].asNumber(0), 1);
  EXPECT_TRUE(sheet["gridlines"].asBool(false));
  EXPECT_EQ(sheet["tabColor"].kind(), Json::Kind::Null);
  EXPECT_EQ(sheet["pageSetup"].kind(), Json::Kind::Null);
  // Members keyed by a column, row, address or name are empty objects, while the plain lists
  // further down are empty arrays.
  for (const char* empty : {"colWidths", "rowHeights", "cells", "comments", "definedNames"}) {
    EXPECT_EQ(sheet[empty].dump(-1), "{}") << empty;
  }
  for (const char* empty : {"merged", "hiddenCols", "hiddenRows", "conditionalFormatting", "dataValidations",
                            "tables", "autofilters"}) {
    EXPECT_EQ(sheet[empty].dump(-1), "[]") << empty;
  }
  // The style table is not empty even in a fresh sheet: index 0 holds the default style, the one
  // that cells with "s":0 refer to.
  ASSERT_EQ(sheet["styles"].size(), 1u);
  EXPECT_EQ(sheet["styles"].at(0)["font"]["name"].stringValue(), "Aptos");
}

TEST(TemplateSheet, CellsKeepTheOrderOfTheirFirstWrite) {
  TemplateBook book(TemplateDate{});
  TemplateSheet& sheet = book.addSheet("Hoja");
  // "c3" is the same cell as "C3". The second write replaces its type and value but leaves it in
  // first place.
  sheet.setNumber("C3", 1).setText("A1", "a").setFormula("b2", "=C3*2").setText("c3", "otra vez");
  sheet.setRowHeight(10, 22).setRowHeight(9, 30).setRowHeight(10, 24);
  const Json json = sheet.toJson();
  EXPECT_EQ(keysOf(json["cells"]), (std::vector<std::string>{"C3", "A1", "B2"}));
  EXPECT_EQ(json["cells"]["C3"].dump(-1), R"({"t":"s","v":"otra vez","f":null,"s":0})");
  // A formula cell is typed as a number and has a null value, since nothing here calculates the
  // result.
  EXPECT_EQ(json["cells"]["B2"].dump(-1), R"({"t":"n","v":null,"f":"=C3*2","s":0})");
  // Heights are ordered as numbers, so 9 comes before 10.
  EXPECT_EQ(json["rowHeights"].dump(-1), R"({"9":30,"10":24})");
}

TEST(TemplateSheet, FindCellNormalisesTheAddress) {
  TemplateBook book(TemplateDate{});
  TemplateSheet& sheet = book.addSheet("Hoja");
  sheet.setText("B7", "x");
  for (const char* address : {"B7", "b7", "$B$7", " $b$7 "}) {
    const TemplateCell* cell = sheet.findCell(address);
    // Stops the test before the null pointer would be dereferenced on the next line.
    ASSERT_NE(cell, nullptr) << address;
    EXPECT_EQ(cell->address, "B7");
  }
  // Malformed addresses and absent cells both give null, whereas the writers throw on a malformed
  // address.
  for (const char* address : {"7B", "B8", "", "B0"}) EXPECT_EQ(sheet.findCell(address), nullptr) << address;
}

TEST(TemplateSheet, StyleReferencesResolveByKind) {
  TemplateBook book(TemplateDate{});
  TemplateSheet& sheet = book.addSheet("Hoja");
  EXPECT_EQ(sheet.resolveStyle(StyleRef{}), 0);
  // The kind alone decides which field counts, so the index, the name and the JSON filled in here
  // are all ignored.
  EXPECT_EQ(sheet.resolveStyle(StyleRef{9, 5, "titulo", Json{{"numFmt", "0"}}}), 0);  // an unknown kind
  EXPECT_EQ(sheet.styles.size(), 1u);
  // The table has one entry at this point, and 7 is returned unchecked. Whoever passes an index
  // must make sure that the style exists.
  EXPECT_EQ(sheet.resolveStyle(StyleRef::ofIndex(7)), 7);  // taken as it is
  const std::int32_t bold = sheet.resolveStyle(StyleRef::json(Json{{"font", Json{{"bold", true}}}}));
  EXPECT_EQ(bold, 1);
  // Equal JSON finds the entry already registered instead of adding another.
  EXPECT_EQ(sheet.resolveStyle(StyleRef::json(Json{{"font", Json{{"bold", true}}}})), bold);
  // Presets share entries with equal styles, so an index does not tell whether a style came from a
  // name or from JSON.
  EXPECT_EQ(sheet.resolveStyle(StyleRef::named("etiqueta")), bold);  // the preset is that same style
  EXPECT_EQ(sheet.styles.size(), 2u);
}

}  // namespace
}  // namespace brivane::templates
