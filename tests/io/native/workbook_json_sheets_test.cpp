/*
 * Checks how one sheet passes between its JSON object and the model, in both directions. Most
 * tests send a small sheet text through roundTrip, which reads it into a model::Sheet and writes
 * it back, so the expected text shows both what the reader repaired or dropped and how the writer
 * orders it. Others look at the model directly, or read a whole workbook where the style list,
 * memory use or streamed output matters. The last test compares the streaming writer with the text
 * of the complete JSON tree, so the two must change together.
 */
#include "io/native/workbook_json_sheets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/resident_memory.h"
#include "io/native/workbook_json.h"
#include "model/json_fixture.h"

namespace brivane::io {
namespace {

using core::Json;
using model::keysOf;
using model::parse;

// The sheet read from a sheet object, written back.
Json roundTrip(std::string_view sheetText) { return sheetToJson(sheetFromJson(parse(sheetText))); }

TEST(WorkbookJsonSheets, DefaultSheetIsWrittenInOrder) {
  const Json sheet = roundTrip(R"({"x":1,"cells":{},"name":"Datos","id":"s4"})");
  // The members come out in a fixed order, whatever order the document had. A member the reader
  // does not know, here "x", is carried along and written last.
  EXPECT_EQ(keysOf(sheet), (std::vector<std::string>{
                               "id",         "name",       "tabColor",  "state",      "activeCell",
                               "selections", "freeze",     "zoom",      "gridlines",  "defaults",
                               "colWidths",  "rowHeights", "hiddenCols", "hiddenRows", "merged",
                               "cells",      "styles",     "conditionalFormatting", "dataValidations",
                               "pageSetup",  "tables",     "autofilters", "definedNames", "comments", "x"}));
  Json withoutStyles = sheet;
  // Replaced in a copy to keep the long default style out of the expected text. Setting a member
  // that exists leaves it in its place.
  withoutStyles.set("styles", Json());
  EXPECT_EQ(withoutStyles.dump(-1),
            R"({"id":"s4","name":"Datos","tabColor":null,"state":"visible","activeCell":"A1","selections":["A1"],)"
            R"("freeze":{"rows":0,"cols":0},"zoom":1,"gridlines":true,"defaults":{"colWidth":64,"rowHeight":20},)"
            R"("colWidths":{},"rowHeights":{},"hiddenCols":[],"hiddenRows":[],"merged":[],"cells":{},"styles":null,)"
            R"("conditionalFormatting":[],"dataValidations":[],"pageSetup":null,"tables":[],"autofilters":[],)"
            R"("definedNames":{},"comments":{},"x":1})");
  // A sheet without "styles" still gets one entry, so that style index 0 names something.
  EXPECT_EQ(sheet["styles"].size(), 1u);
  EXPECT_EQ(roundTrip("{}")["name"].stringValue(), "Hoja1");
  // A sheet that is no object at all is read as an empty one instead of failing.
  EXPECT_EQ(roundTrip("[1]")["id"].stringValue(), "");
}

TEST(WorkbookJsonSheets, CellsByAddress) {
  // The first five addresses name no cell of a sheet and are dropped. "b2" and "$C$3" are accepted
  // and written back as B2 and C3. "B12" and "$B$12" are the same cell, and the later one wins,
  // hence the text "b".
  const model::Sheet sheet = sheetFromJson(parse(
      R"({"cells":{"hola":{"v":1},"A0":{"v":2},"XFE1":{"v":3},"A1048577":{"v":4},"":{"v":5},"b2":{"v":6},)"
      R"("$C$3":{"t":"n","v":7,"f":"=1+6","s":2},"B12":{"v":"a"},"$B$12":{"t":"s","v":"b"},"XFD1048576":{"t":"b","v":true},)"
      R"("D4":5,"E5":{"v":5},"F6":{"t":"x","v":"texto"},"G7":{"t":7,"v":null},"H8":{"t":"e","v":"#DIV/0!","s":1e10}}})"));
  EXPECT_EQ(sheet.findCell(3, 3)->formula, "=1+6");
  const Json cells = cellsToJson(sheet);
  // Cells are written row by row, so H8 comes before B12. The sheet has only the default style, so
  // the indexes 2 and 1e10 become 0. D4 was no object and is left as an empty cell. F6 has an
  // unknown type and takes "s" from its text, while E5 without a type stays null.
  EXPECT_EQ(cells.dump(-1),
            R"({"B2":{"t":null,"v":6,"f":null,"s":0},"C3":{"t":"n","v":7,"f":"=1+6","s":0},"D4":{"t":null,"v":null,"f":null,"s":0},)"
            R"("E5":{"t":null,"v":5,"f":null,"s":0},"F6":{"t":"s","v":"texto","f":null,"s":0},)"
            R"("G7":{"t":null,"v":null,"f":null,"s":0},"H8":{"t":"e","v":"#DIV/0!","f":null,"s":0},)"
            R"("B12":{"t":"s","v":"b","f":null,"s":0},"XFD1048576":{"t":"b","v":true,"f":null,"s":0}})");
}

TEST(WorkbookJsonSheets, HiddenRowsAndColumns) {
  const model::Sheet sheet = sheetFromJson(parse(
      R"({"hiddenRows":[3,2.5,0,-1,5,3,"4","x"],)"
      R"("hiddenCols":["4.0","1e1","+4"," 4","4px","",".5","6.","2147483647","2147483648",2147483647,1e300,"0x10","Infinity",7,null,[8]]})"));
  // Zero, negative numbers and texts that are no number are left out, and the text "4" counts as
  // 4. The set sorts the result and removes the second 3.
  EXPECT_EQ(sheet.hiddenRows, (std::set<std::int32_t>{3, 4, 5}));
  // Texts are read as decimal numbers: "1e1" gives 10 and "6." gives 6, while "0x10" gives
  // nothing. The limit is the largest 32-bit integer and not the last column of a sheet, so
  // 2147483647 stays and 2147483648 goes.
  EXPECT_EQ(sheet.hiddenCols, (std::set<std::int32_t>{4, 6, 7, 10, 2147483647}));
  EXPECT_EQ(indexSetToJson(sheet.hiddenRows).dump(-1), "[3,4,5]");
  // An object in place of the array is read as no hidden rows.
  EXPECT_EQ(sheetFromJson(parse(R"({"hiddenRows":{"a":1}})")).hiddenRows.size(), 0u);
}

TEST(WorkbookJsonSheets, SizesSelectionsStateAndView) {
  const Json sheet = roundTrip(
      R"({"colWidths":{"B":80,"AA":90,"A":"x"},"rowHeights":{"10":30,"9":25,"2":null},"selections":[1,"B2:C3"],)"
      R"("state":"Hidden","tabColor":"#FF0000","freeze":{"rows":2.5,"cols":"x"},"zoom":"x","gridlines":0,)"
      R"("defaults":{"colWidth":70.5},"merged":["A1:B2",3,"C3:D4"],"activeCell":5})");
  // Columns follow their position and not the alphabet, so B comes before AA. The width of A was a
  // text and is dropped.
  EXPECT_EQ(sheet["colWidths"].dump(-1), R"({"B":80,"AA":90})");
  // Rows are ordered as numbers, 9 before 10; sorting the keys as text would turn them round. A
  // null height is dropped.
  EXPECT_EQ(sheet["rowHeights"].dump(-1), R"({"9":25,"10":30})");
  EXPECT_EQ(sheet["selections"].dump(-1), R"(["B2:C3"])");
  // The state is matched with its exact case, so "Hidden" is unknown and the sheet falls back to
  // visible.
  EXPECT_EQ(sheet["state"].stringValue(), "visible");
  EXPECT_EQ(sheet["tabColor"].stringValue(), "#FF0000");
  // A fraction is rounded, 2.5 to 3, and a value that is no number becomes 0.
  EXPECT_EQ(sheet["freeze"].dump(-1), R"({"rows":3,"cols":0})");
  EXPECT_EQ(sheet["zoom"].dump(-1), "1");
  // The number 0 is not taken for false: only a real boolean could switch the grid off, so the
  // default stays.
  EXPECT_EQ(sheet["gridlines"].dump(-1), "true");
  // Missing members are filled in one by one; the given width is kept and only the height comes
  // from the default.
  EXPECT_EQ(sheet["defaults"].dump(-1), R"({"colWidth":70.5,"rowHeight":20})");
  EXPECT_EQ(sheet["merged"].dump(-1), R"(["A1:B2","C3:D4"])");
  EXPECT_EQ(sheet["activeCell"].stringValue(), "A1");

  // Numbers beyond the double range are brought into the valid range like any other; a size map drops
  // them.
  const Json huge = roundTrip(R"({"zoom":1e999,"defaults":{"rowHeight":-1e999},"colWidths":{"A":1e999,"B":5}})");
  // Shows the ends of the ranges: infinity becomes the largest zoom, 4, and minus infinity the
  // smallest row height, 0.
  EXPECT_EQ(huge["zoom"].dump(-1), "4");
  EXPECT_EQ(huge["defaults"].dump(-1), R"({"colWidth":64,"rowHeight":0})");
  EXPECT_EQ(huge["colWidths"].dump(-1), R"({"B":5})");

  // A sheet has at least one selection, so an empty list is replaced by A1.
  EXPECT_EQ(roundTrip(R"({"selections":[]})")["selections"].dump(-1), R"(["A1"])");
  EXPECT_EQ(roundTrip(R"({"state":"veryHidden"})")["state"].stringValue(), "veryHidden");
  // Limited to the size of a sheet, 1,048,576 rows, before the value is held as an integer that
  // could not take 1e20.
  EXPECT_EQ(roundTrip(R"({"freeze":{"rows":1e20,"cols":-1e20}})")["freeze"].dump(-1),
            R"({"rows":1048576,"cols":0})");
}

TEST(WorkbookJsonSheets, CarriedValues) {
  const Json sheet = roundTrip(
      R"({"conditionalFormatting":[{"type":"x"}],"dataValidations":{"a":1},"tables":[{"name":"T"}],)"
      R"("pageSetup":{},"definedNames":[1],"comments":{"A1":"hola"}})");
  EXPECT_EQ(sheet["conditionalFormatting"].dump(-1), R"([{"type":"x"}])");
  // These members are passed through without looking inside, but the outer kind must fit. An
  // object where a list belongs becomes an empty list, and the list given for "definedNames" below
  // becomes an empty object.
  EXPECT_EQ(sheet["dataValidations"].dump(-1), "[]");
  EXPECT_EQ(sheet["tables"].dump(-1), R"([{"name":"T"}])");
  EXPECT_EQ(sheet["pageSetup"].dump(-1), "{}");
  EXPECT_EQ(sheet["definedNames"].dump(-1), "{}");
  EXPECT_EQ(sheet["comments"].dump(-1), R"({"A1":"hola"})");
  // For the page setup, false, 0 and an empty text count as none and are written as null. An empty
  // object is kept, as checked above, and so is a text such as "A4".
  for (const char* falsy : {"false", "0", "\"\"", "null"}) {
    EXPECT_EQ(roundTrip(R"({"pageSetup":)" + std::string(falsy) + "}")["pageSetup"].dump(-1), "null") << falsy;
  }
  EXPECT_EQ(roundTrip(R"({"pageSetup":"A4"})")["pageSetup"].dump(-1), R"("A4")");
  // The ranges of array formulas, written only where a sheet has some.
  EXPECT_EQ(roundTrip(R"({"arrayFormulas":{"D2":"D2:D5"}})")["arrayFormulas"].dump(-1), R"({"D2":"D2:D5"})");
  // A value of the wrong kind leaves no trace: the member is absent from the output, not written
  // as an empty object.
  EXPECT_EQ(roundTrip(R"({"arrayFormulas":["D2"]})").find("arrayFormulas"), nullptr);
}

TEST(WorkbookJsonSheets, FilterAndItsLegacyRange) {
  // Pairs a sheet with the "autofilters" it must be written with. Corner numbers become an address
  // only if all four are whole and lie on the sheet. Rows 10 to 1 and columns 3 to 1 are put in
  // order and give A1:C10, and equal corners give the single address B2. A row of 0 or 1048577, a
  // 1.5 or a missing corner leaves the range as it was. The old "autofilter" is used when the list
  // is empty or is no list. From a longer list only the first filter stays, and null counts as no
  // filter.
  struct Case {
    const char* sheet;
    const char* autofilters;
  } cases[] = {
      {R"({"autofilter":{"range":{"r1":1,"c1":1,"r2":10,"c2":3},"x":1}})", R"([{"range":"A1:C10","x":1}])"},
      {R"({"autofilter":{"range":{"r1":10,"c1":3,"r2":1,"c2":1}}})", R"([{"range":"A1:C10"}])"},
      {R"({"autofilter":{"range":{"r1":2,"c1":2,"r2":2,"c2":2}}})", R"([{"range":"B2"}])"},
      {R"({"autofilter":{"range":{"r1":1,"c1":1,"r2":1048577,"c2":3}}})",
       R"([{"range":{"r1":1,"c1":1,"r2":1048577,"c2":3}}])"},
      {R"({"autofilter":{"range":{"r1":1.5,"c1":1,"r2":2,"c2":3}}})", R"([{"range":{"r1":1.5,"c1":1,"r2":2,"c2":3}}])"},
      {R"({"autofilter":{"range":{"r1":1,"c1":1,"r2":2}}})", R"([{"range":{"r1":1,"c1":1,"r2":2}}])"},
      {R"({"autofilter":{"range":{"r1":0,"c1":1,"r2":2,"c2":1}}})", R"([{"range":{"r1":0,"c1":1,"r2":2,"c2":1}}])"},
      {R"({"autofilter":{"range":"B1:B5"}})", R"([{"range":"B1:B5"}])"},
      {R"({"autofilters":[],"autofilter":{"range":"A1:A2"}})", R"([{"range":"A1:A2"}])"},
      {R"({"autofilters":[{"a":1},{"b":2}],"autofilter":{"c":3}})", R"([{"a":1}])"},
      {R"({"autofilters":[{"range":{"r1":1,"c1":1,"r2":3,"c2":2}}]})", R"([{"range":"A1:B3"}])"},
      {R"({"autofilters":{"a":1},"autofilter":5})", "[5]"},
      {R"({"autofilter":null})", "[]"},
      {R"({"autofilters":[null]})", "[]"},
      {"{}", "[]"},
  };
  for (const Case& c : cases) {
    const Json sheet = roundTrip(c.sheet);
    EXPECT_EQ(sheet["autofilters"].dump(-1), c.autofilters) << c.sheet;
    // The old member is taken up into the list and must not be written beside it, or the filter
    // would be stored twice.
    EXPECT_EQ(sheet.find("autofilter"), nullptr) << c.sheet;
  }
  // A corner of 1e300 fits no integer, so the result is empty.
  EXPECT_FALSE(filterRangeFromJson(parse(R"({"range":{"r1":1,"c1":1,"r2":1e300,"c2":1}})")).has_value());
  // The corners come out smallest first: rows 3 and 1 in column 1 give the range from row 1 to row
  // 3.
  EXPECT_EQ(filterRangeFromJson(parse(R"({"range":{"r1":3,"c1":1,"r2":1,"c2":1}})")), (core::Range{1, 1, 3, 1}));
}

TEST(WorkbookJsonSheets, StylesAreCompletedOverTheDefault) {
  const model::Sheet empty = sheetFromJson(parse(R"({"styles":[]})"));
  // An explicitly empty list is filled with the default style too, like a missing one.
  EXPECT_EQ(empty.styles.size(), 1u);
  const model::Sheet styled =
      sheetFromJson(parse(R"({"styles":[{},{"numFmt":"0.00","font":{"bold":true}}],"cells":{"A1":{"v":1,"s":1}}})"));
  const Json styles = sheetToJson(styled)["styles"];
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles.at(1)["numFmt"].stringValue(), "0.00");
  // Members given at a deeper level are merged with the default and do not replace the whole
  // group: "bold" is set while "italic" next to it keeps its default value.
  EXPECT_EQ(styles.at(1)["font"]["bold"].dump(-1), "true");
  EXPECT_EQ(styles.at(1)["font"]["italic"].dump(-1), "false");
  EXPECT_EQ(styles.at(1)["align"]["h"].stringValue(), "general");
  // An empty style object ends up with exactly the text of the default style.
  EXPECT_EQ(styles.at(0).dump(-1), model::defaultCellStyle().dump(-1));
}

TEST(WorkbookJsonSheets, StringListsAndSizeMaps) {
  // Only the texts directly in the list are kept; a nested list is skipped and not flattened.
  EXPECT_EQ(stringList(parse(R"(["a",1,null,"b",["c"]])")), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(stringList(parse(R"({"a":"b"})")).empty());
  const model::AxisSizes sizes = sizeMapFromJson(parse(R"({"10":1,"9":2,"x":"3","AA":4.5})"));
  // The size given as the text "3" is not converted but dropped, and the rest is written in order
  // of position, not of arrival.
  EXPECT_EQ(sizeMapToJson(sizes).dump(-1), R"({"9":2,"10":1,"AA":4.5})");
}

// A style index that names no style of the sheet becomes the default one; nothing else of the cell changes,
// whatever it holds, and cells with a valid index are left alone.
TEST(WorkbookJsonSheets, CellsWithAMissingStyleTakeTheDefault) {
  auto read = readWorkbookJson(
      R"({"sheets":[{"id":"s1","name":"Hoja1","styles":[{},{"numFmt":"0.00"}],"cells":{)"
      R"("A1":{"t":"n","v":2.5,"s":1},"B1":{"t":"n","v":-7,"s":2},"C1":{"t":"s","v":"hola","s":-1},)"
      R"("D1":{"t":"b","v":true,"s":99},"E1":{"v":null,"s":5},"F1":{"t":"n","v":3,"f":"=1+2","s":2},)"
      R"("A2":{"t":"d","v":45000.5,"s":1}}}]})");
  ASSERT_TRUE(read.ok()) << read.message();
  const model::Sheet& sheet = *read.value().sheetAt(0);
  struct Expected {
    const char* ref;
    model::CellType type;
    model::CellValue value;
    std::int32_t style;
  };
  // The sheet has two styles, so 0 and 1 are valid. The indexes 2, -1, 99 and 5 all become 0,
  // while A1 and A2 keep their 1. The cells cover numbers, text, a boolean, a date, an empty cell
  // and a formula, since each may be stored in its own way.
  const Expected expected[] = {
      {"A1", model::CellType::Number, 2.5, 1},          {"B1", model::CellType::Number, -7.0, 0},
      {"C1", model::CellType::Text, std::string("hola"), 0}, {"D1", model::CellType::Boolean, true, 0},
      {"E1", model::CellType::Empty, {}, 0},             {"F1", model::CellType::Number, 3.0, 0},
      {"A2", model::CellType::Date, 45000.5, 1},
  };
  for (const Expected& e : expected) {
    const auto ref = core::parseCellRef(e.ref).value();
    const model::Cell* cell = sheet.findCell(ref.row, ref.col);
    // Stops here when the cell is absent, because the next lines follow the pointer.
    ASSERT_NE(cell, nullptr) << e.ref;
    EXPECT_EQ(cell->type, e.type) << e.ref;
    EXPECT_EQ(cell->value, e.value) << e.ref;
    EXPECT_EQ(cell->styleIndex, e.style) << e.ref;
  }
  // F1 is row 1, column 6: mending its style must leave the formula in place beside the number.
  ASSERT_TRUE(sheet.findCell(1, 6)->formula);
  EXPECT_EQ(*sheet.findCell(1, 6)->formula, "=1+2");
}

// Number cells are stored in 16 bytes; reading a document must not turn them into full cells on the way
// (which takes five times that), also when a few of them need their style mended. A loose budget.
TEST(WorkbookJsonSheets, ReadingKeepsNumberCellsSmall) {
  constexpr std::int32_t kRows = 2'000;
  constexpr std::int32_t kCols = 200;
  std::string text = R"({"sheets":[{"id":"s1","name":"Hoja1","cells":{)";
  for (std::int32_t row = 1; row <= kRows; ++row) {
    for (std::int32_t col = 1; col <= kCols; ++col) {
      if (row > 1 || col > 1) text += ',';
      text += "\"" + core::columnLetters(col) + std::to_string(row) + R"(":{"t":"n","v":)" + std::to_string(row + col);
      // Gives the first cell of rows 500, 1000, 1500 and 2000 a style the sheet does not have, so
      // four cells need mending. A500, for example, is {"t":"n","v":501,"s":3}.
      text += row % 500 == 0 && col == 1 ? R"(,"s":3})" : "}";
    }
  }
  text += "}}]}";
  // Taken after the text is complete, so that its own memory is not counted as part of reading.
  const std::size_t before = testing::residentBytes();
  auto read = readWorkbookJson(text);
  // Taken while the workbook is still alive. The limit below subtracts the smaller of the two
  // figures, because resident memory may also fall and an unsigned difference would then wrap to a
  // huge number.
  const std::size_t after = testing::residentBytes();
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read.value().sheetAt(0)->cellCount(), std::size_t{kRows} * kCols);
  // 400,000 cells: about 7 MB as entries, over 30 MB as full cells.
  EXPECT_LT(after - std::min(before, after), std::size_t{20} << 20);
}

// The writer that streams the cells must give exactly the bytes of the document it stands for.
TEST(WorkbookJsonSheets, StreamedTextEqualsTheDocumentText) {
  model::Workbook book = [] {
    // The document gathers what a streaming writer could get wrong: quotes, backslashes and
    // control characters in names and texts, empty and nested containers, unknown members, minus
    // zero and very large and very small numbers. One piece uses the js delimiter because its
    // formula contains a closing parenthesis followed by a quote, which would end a plain raw
    // string.
    auto read = readWorkbookJson(
        R"({"name":"Comillas \"y\" \\barras\n.xlsx","x\ty":{"a":[1,{"b":[]}],"c":{}},"z":[],)"
        R"("charts":[{"id":"c1","pos":{"x":1.5}}],"sheets":[)"
        R"({"id":"s1","name":"Hoja\u0001","colWidths":{"A":10},"hiddenRows":[2],"merged":["A1:B2"],)"
        R"("conditionalFormatting":[{"rules":[{"a":"b"}]}],"pageSetup":{"o":{"p":[]}},"extra":{"k":[1,[2,[3]]]},)"
        R"("cells":{"A1":{"t":"s","v":"texto con \"comillas\", \\ y \u001f y ñ"},"B1":{"t":"n","v":-0.0},)"
        R"("C1":{"t":"n","v":1e21},"D1":{"t":"n","v":9007199254740993},"E1":{"t":"n","v":0.1},)"
        R"("F1":{"t":"n","v":-123456789012},"G1":{"t":"b","v":false},"A2":{"t":"d","v":45000.5,"s":3},)"
        R"js("B2":{"f":"=SI(A1=\"x\";1;2)","t":"e","v":"#N/A"},"C2":{"v":null,"s":7},"XFD1048576":{"t":"n","v":5e-324}}},)js"
        R"({"id":"s2","name":"Vacía","cells":{}}]})");
    // Throws because an ASSERT cannot be used in a lambda that returns a value; gtest reports the
    // exception as a failure of the test.
    if (!read.ok()) throw std::runtime_error(read.message());
    return std::move(read).value();
  }();
  // Set directly on the model, since JSON text has no way to write a value that is not a number.
  book.sheetAt(0)->setCell(3, 1, model::Cell::number(std::numeric_limits<double>::quiet_NaN()));
  book.sheetAt(0)->setCell(3, 2, model::Cell::number(-std::numeric_limits<double>::infinity()));
  book.sheetAt(0)->setCell(3, 3, model::Cell::text("\x7F \xC3\xA9 \xFF"));  // bytes passed through as they are
  // Indents from 0 upwards put the text on several lines and -1 keeps it compact, so line breaks
  // and the commas around streamed cells are compared in both forms.
  for (const int indent : {-1, 0, 1, 2, 4}) {
    EXPECT_EQ(writeWorkbookJson(book, indent), workbookToJson(book).dump(indent)) << indent;
  }
}

}  // namespace
}  // namespace brivane::io
