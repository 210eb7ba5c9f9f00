// Addresses and the members that write cells, styles, merges and sizes.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "sheet_fixture.h"
#include "templates/template_addresses.h"

namespace brivane::templates {
namespace {

using core::Json;

using testing::cellAddresses;
using TemplateCells = testing::OneSheet;

// Covers the address helpers and, on top of them, the sheet members that write cells, styles,
// merges and sizes. The first tests call free functions without a sheet; the others work on the
// sheet of the fixture. For a single cell, address and style are both checked before anything is
// stored, so a rejected write leaves no trace. Bad input is reported as `std::invalid_argument`
// with the offending text repeated, except by `normalizeAddress`, which returns an empty string.
TEST(TemplateAddresses, Conversions) {
  EXPECT_EQ(normalizeAddress(" $b$7 "), "B7");
  EXPECT_EQ(normalizeAddress("xfd1048576"), "XFD1048576");
  // XFE and 1048577 lie one past the last column and row, rows start at 1, and a range is not a
  // cell address.
  for (const char* bad : {"7B", "XFE1", "A0", "A1048577", "A1:B2", ""}) EXPECT_EQ(normalizeAddress(bad), "") << bad;
  EXPECT_EQ(parseCellAddress("$c$9").col, 3);
  // The row comes first and the column second. Column 28 is 26 + 2, hence "AB".
  EXPECT_EQ(cellAddress(12, 28), "AB12");
  // Column 0 has no letters, so what is left is a bare row number that no writer accepts as an
  // address.
  EXPECT_EQ(cellAddress(5, 0), "5");
  EXPECT_EQ(columnIndex("xfd"), 16384);
  // This only joins the two parts: case and row stay unchecked until the address is used.
  EXPECT_EQ(addressAt("f", -3), "f-3");
  EXPECT_EQ(columnRange("F", 11, 16), "F11:F16");
}

TEST(TemplateAddresses, RowPlaceholders) {
  // The numbers are the current row, then the first and the last data row. Each fills its own
  // placeholder: 7, 5 and 9.
  EXPECT_EQ(expandRowPlaceholders("=SUMA(B{r1}:B{r2})-B{r}", 7, 5, 9), "=SUMA(B5:B9)-B7");
  EXPECT_EQ(expandRowPlaceholders("=A1+{x}", 7, 5, 9), "=A1+{x}");
  // Inserted text is not searched again.
  EXPECT_EQ(replaceAll("aXbX", "X", "XX"), "aXXbXX");
  // An empty search text would match at every position without ever advancing, so the input comes
  // back unchanged.
  EXPECT_EQ(replaceAll("abc", "", "-"), "abc");
}

TEST(TemplateAddresses, ErrorsRepeatTheTextAsGiven) {
  // The messages keep the text untrimmed and in its original case, so " zz " leaves two spaces
  // after the colon.
  const struct {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[] { parseAddress("7b"); }, "Dirección inválida: 7b"},
      {[] { parseCellAddress(" zz "); }, "Dirección inválida:  zz "},
      {[] { columnIndex("a1"); }, "Columna inválida: a1"},
      {[] { columnIndex("XFE"); }, "Columna inválida: XFE"},
      {[] { columnIndex(""); }, "Columna inválida: "},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Records the failure and goes on with the next case, where `FAIL` would leave the test.
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(TemplateCells, WritersSetTypeValueFormulaAndStyle) {
  // Both spellings reach the same cell. The writers return the sheet, which is what allows the
  // chain.
  sheet.setText("c3", "x", StyleRef::named("texto")).setNumber("C3", 4.5);
  EXPECT_EQ(sheet.cells.size(), 1u);
  EXPECT_EQ(cell("C3").type, "n");
  EXPECT_EQ(cell("C3").value.asNumber(0), 4.5);
  // A write replaces the style along with the value, so a caller who wants to keep a style must
  // pass it again.
  EXPECT_EQ(cell("C3").style, 0);  // the second write brought no style

  sheet.setFormula("D5", "=B5*C5");
  EXPECT_EQ(cell("D5").type, "n");
  EXPECT_EQ(cell("D5").value.kind(), Json::Kind::Null);
  EXPECT_EQ(cell("D5").formula.stringValue(), "=B5*C5");

  sheet.setDate("E1", 45731, StyleRef::named("fecha"));
  EXPECT_EQ(cell("E1").type, "d");
  EXPECT_EQ(cell("E1").style, preset("fecha"));

  sheet.addNote("A9", "nota al pie");
  EXPECT_EQ(cell("A9").style, preset("nota"));
}

TEST_F(TemplateCells, FailedWritesChangeNothing) {
  EXPECT_THROW(sheet.setText("A0", "x"), std::invalid_argument);
  EXPECT_THROW(sheet.setText("A1", "x", StyleRef::named("nada")), std::invalid_argument);
  // The address in the second call was valid, so the empty sheet shows that the style is resolved
  // before the cell is created.
  EXPECT_TRUE(sheet.cells.empty());
  try {
    // `setStyle` only restyles a cell that exists, while `styleRange` creates the ones it does not
    // find.
    sheet.setStyle("B2", StyleRef::named("texto"));
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "La celda no existe: B2");
  }
}

TEST_F(TemplateCells, SetValueByKind) {
  const StyleRef texto = StyleRef::named("texto");
  sheet.setValue("A1", CellSpec{}, StyleRef{});
  sheet.setValue("A2", CellSpec::ofText(""), StyleRef{});
  sheet.setValue("A3", CellSpec::blank(), StyleRef{});
  EXPECT_TRUE(sheet.cells.empty());  // nothing to write, no style to keep

  // The same empty spec that wrote nothing above now leaves a blank text cell, because there is a
  // style to keep.
  sheet.setValue("B1", CellSpec{}, texto);
  EXPECT_EQ(cell("B1").type, "s");
  EXPECT_EQ(cell("B1").value.kind(), Json::Kind::Null);
  EXPECT_EQ(cell("B1").style, preset("texto"));

  CellSpec flag;
  flag.kind = CellSpec::Boolean;
  flag.flag = true;
  sheet.setValue("B2", flag, texto);
  EXPECT_EQ(cell("B2").type, "b");
  EXPECT_TRUE(cell("B2").value.asBool(false));

  // A formula's own style wins over the one passed.
  sheet.setValue("B3", CellSpec::ofFormula("=1+1", StyleRef::named("grande")), texto);
  EXPECT_EQ(cell("B3").style, preset("grande"));
  // Without a style of its own, the formula falls back to the one passed.
  sheet.setValue("B4", CellSpec::ofFormula("=2"), texto);
  EXPECT_EQ(cell("B4").style, preset("texto"));

  CellSpec rawFormula;
  // A raw spec with a formula is stored as a formula cell of numeric type.
  rawFormula.kind = CellSpec::Raw;
  rawFormula.formula = "=B4*2";
  sheet.setValue("C1", rawFormula, texto);
  EXPECT_EQ(cell("C1").type, "n");
  EXPECT_EQ(cell("C1").formula.stringValue(), "=B4*2");

  CellSpec rawDate;
  rawDate.kind = CellSpec::Raw;
  // For a raw value the text field carries the cell type, and the number goes in as the value.
  rawDate.text = "d";
  rawDate.value = 45000;
  sheet.setValue("C2", rawDate, texto);
  EXPECT_EQ(cell("C2").type, "d");
  EXPECT_EQ(cell("C2").value.asNumber(0), 45000);

  CellSpec unknown;
  // An unknown kind writes nothing, not even the style that was passed.
  unknown.kind = 42;
  sheet.setValue("C3", unknown, texto);
  EXPECT_EQ(sheet.findCell("C3"), nullptr);
}

TEST_F(TemplateCells, LabelledValuesAndRows) {
  // The label goes to the given address and the value one column to its right. The value's style
  // comes first in the arguments and the label's second.
  sheet.setLabeledValue("e4", "N.º", CellSpec::ofText("[1]"), StyleRef::named("centro"),
                        StyleRef::named("etiquetaDer"));
  EXPECT_EQ(cell("E4").value.stringValue(), "N.º");
  EXPECT_EQ(cell("F4").value.stringValue(), "[1]");
  EXPECT_EQ(cell("F4").style, preset("centro"));

  // An empty spec still takes up its column: C is skipped and the 3 lands in D.
  sheet.setRow(6, {CellSpec::ofText("a"), CellSpec{}, CellSpec::ofNumber(3)}, RowOptions{"b", StyleRef{}, 30});
  EXPECT_EQ(cell("B6").value.stringValue(), "a");
  EXPECT_EQ(sheet.findCell("C6"), nullptr);
  EXPECT_EQ(cell("D6").value.asNumber(0), 3);
  EXPECT_EQ(sheet.rowHeights.at(6), 30);

  sheet.setRow(8, {CellSpec::ofText("cabeza")});  // default options: column A, "cabecera", height 22
  EXPECT_EQ(cell("A8").style, preset("cabecera"));
  EXPECT_EQ(sheet.rowHeights.at(8), 22);
  // "9" is not a column name, and the call fails before any cell of the row is stored.
  EXPECT_THROW(sheet.setRow(9, {CellSpec::ofText("x")}, RowOptions{"9", StyleRef{}, 0}), std::invalid_argument);
  EXPECT_EQ(sheet.findCell("A9"), nullptr);
}

TEST_F(TemplateCells, StyleRangeFillsTheRectangleRowByRow) {
  sheet.styleRange("B2:C3", StyleRef::named("texto"));
  EXPECT_EQ(cellAddresses(sheet), (std::vector<std::string>{"B2", "C2", "B3", "C3"}));
  for (const char* address : {"B2", "C2", "B3", "C3"}) EXPECT_EQ(cell(address).style, preset("texto")) << address;
  sheet.setText("C3", "keep");
  // The corners may come in either order. An empty reference resets the style to the default and
  // leaves the contents alone.
  sheet.styleRange("c3:b2", StyleRef{});
  for (const char* address : {"B2", "C2", "B3", "C3"}) EXPECT_EQ(cell(address).style, 0) << address;
  EXPECT_EQ(cell("C3").value.stringValue(), "keep");
}

TEST_F(TemplateCells, Merges) {
  sheet.mergeRange("B2:C3");
  // Merging the same range again adds no second entry.
  sheet.mergeRange("B2:C3");
  EXPECT_EQ(sheet.merges, (std::vector<std::string>{"B2:C3"}));
  EXPECT_EQ(cellAddresses(sheet), (std::vector<std::string>{"B2"}));  // without a style only the corner exists
  EXPECT_EQ(cell("B2").style, 0);

  sheet.setText("E5", "dentro", StyleRef::named("texto"));
  // Cells missing from the range are created with the style, and the corner takes it in any case.
  sheet.mergeRange("D5:E6", StyleRef::named("titulo"));
  EXPECT_EQ(cell("D5").style, preset("titulo"));
  EXPECT_EQ(cell("E6").style, preset("titulo"));
  EXPECT_EQ(cell("E5").style, preset("texto"));  // existing cells other than the corner keep theirs
  EXPECT_EQ(cell("E5").value.stringValue(), "dentro");

  sheet.setText("A1", "título");
  // A single address counts as a range of one cell. It is recorded as "A1:A1" and the cell's text
  // survives.
  sheet.mergeRange("A1", StyleRef::named("titulo"));
  EXPECT_EQ(cell("A1").value.stringValue(), "título");
  EXPECT_EQ(cell("A1").style, preset("titulo"));
  EXPECT_EQ(sheet.merges.back(), "A1:A1");

  const std::size_t before = sheet.merges.size();
  // A row merge that would cover one column, or that runs from right to left, is skipped without
  // an error.
  sheet.mergeRow(3, "A", "A");
  sheet.mergeRow(3, "C", "A");
  EXPECT_EQ(sheet.merges.size(), before);
  sheet.mergeRow(3, "a", "f");
  EXPECT_EQ(sheet.merges.back(), "A3:F3");
}

TEST_F(TemplateCells, RangesMustBeBoundedCellRanges) {
  // Whole columns, whole rows, an open end, three corners, no text, and columns past the last one.
  for (const char* range : {"A:C", "3:5", "B2:", "A1:B2:C3", "", "XFE1:XFE2"}) {
    // Both range operations get each bad range, so they must reject the same inputs with the same
    // message.
    for (int op = 0; op < 2; ++op) {
      try {
        if (op == 0) sheet.styleRange(range, StyleRef::named("texto"));
        if (op == 1) sheet.mergeRange(range, StyleRef::named("texto"));
        ADD_FAILURE() << "no exception for " << range;
      } catch (const std::invalid_argument& e) {
        EXPECT_EQ(e.what(), "Rango inválido: " + std::string(range));
      }
    }
  }
  // Checked after all the attempts: a rejected range leaves neither cells nor merges behind.
  EXPECT_TRUE(sheet.cells.empty());
  EXPECT_TRUE(sheet.merges.empty());
}

TEST_F(TemplateCells, SizesAndPanes) {
  sheet.setColumnWidths({{"B", 120}, {"a", 80}, {"B", 90}});
  EXPECT_EQ(sheet.colWidths.dump(-1), R"({"B":90,"a":80})");  // letters kept as given, B in its first place
  // Rows come first, then columns: four rows and one column stay in place.
  sheet.setFreeze(4, 1);
  EXPECT_EQ(sheet.toJson()["freeze"].dump(-1), R"({"rows":4,"cols":1})");
}

}  // namespace
}  // namespace brivane::templates
