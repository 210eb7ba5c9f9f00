// Titles, tables, VAT totals, customer and signature blocks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "sheet_fixture.h"

namespace brivane::templates {
namespace {

using core::Json;

// Runs the sheet's block writers at fixed rows and reads the cells back through `cell`, comparing
// their styles with `preset`. The table tests share `smallTable`, which fixes the columns and the
// two data rows and lets the options vary, so their expected row numbers all depend on its header
// being on row 4. Where `addresses` is compared, the order of the writes is checked as well as the
// set of cells.
class TemplateBlocks : public testing::OneSheet {
 protected:
  std::string formula(const char* address) { return cell(address).formula.stringValue(); }
  std::vector<std::string> addresses() const { return testing::cellAddresses(sheet); }

  // Header on row 4 from B; columns B text, C of an unknown kind, D money summed, E with its own total.
  TableResult smallTable(TableOptions options) {
    // Four columns starting at B land on B to E, so `columns[2]` is the D that the formula texts
    // below name directly.
    std::vector<TableColumn> columns(4);
    columns[0].header = "Nombre";
    columns[0].width = 120;
    columns[1].header = "Nota";
    columns[1].kind = "rara";
    columns[2].header = "Importe";
    columns[2].kind = "money";
    columns[2].total = "sum";
    columns[3].header = "";
    columns[3].kind = "";
    // Used only where a row brings no value for this column: "uno" has three values, so E5 becomes
    // "=D5*2", while "dos" supplies "dado" for E6.
    columns[3].defaultFormula = "=D{r}*2";
    // A total can be a keyword such as "sum" or a formula of its own. Here {r1} and {r2} are the
    // first and last data rows, and {r} is the total row itself.
    columns[3].total = "=SUMA(D{r1}:D{r2})/{r}";
    const std::vector<std::vector<CellSpec>> rows = {
        {CellSpec::ofText("uno"), CellSpec::ofFormula("=B{r}+{r1}+{r2}"), CellSpec::ofNumber(10)},
        {CellSpec::ofText("dos"), CellSpec::ofText(""), CellSpec::ofNumber(20), CellSpec::ofText("dado"),
         CellSpec::ofText("sobra")},
    };
    // Replaces whatever start column the caller put in the options, since the formulas above only
    // fit a table that starts at B.
    options.startColumn = "B";
    return sheet.addTable(4, columns, rows, options);
  }
};

TEST_F(TemplateBlocks, TableWithTotalRow) {
  // The header on row 4 puts the first data row at 5. Two rows plus one extra end at 7, the total
  // goes on 8 and the next free row is 9, which is the order of the fields in the result.
  const TableResult result = smallTable(TableOptions{"", 1, "Total", "", 22});
  EXPECT_EQ(result, (TableResult{5, 7, 8, 9}));
  // Header: "cabecera" on every header cell, the empty one included; width of B only; height 22.
  EXPECT_EQ(cell("B4").style, preset("cabecera"));
  // An empty header text is stored as a null value, not as an empty string.
  EXPECT_EQ(cell("E4").value.kind(), Json::Kind::Null);
  EXPECT_EQ(cell("E4").style, preset("cabecera"));
  EXPECT_EQ(sheet.colWidths.dump(-1), R"({"B":120})");
  EXPECT_EQ(sheet.rowHeights.at(4), 22);
  // Data: placeholders follow the row; an unknown or empty kind writes "texto".
  EXPECT_EQ(formula("C5"), "=B5+5+7");
  EXPECT_EQ(cell("C5").style, preset("texto"));
  EXPECT_EQ(cell("C6").value.kind(), Json::Kind::Null);  // an empty text is a styled blank
  EXPECT_EQ(cell("C6").style, preset("texto"));
  EXPECT_EQ(formula("E5"), "=D5*2");
  EXPECT_EQ(cell("E6").value.stringValue(), "dado");
  EXPECT_EQ(sheet.findCell("F6"), nullptr);  // values past the last column are ignored
  EXPECT_EQ(formula("E7"), "=D7*2");         // the extra row gets the column's formula
  // The extra row brings no values, yet its cells still take the style of their column's kind.
  EXPECT_EQ(cell("D7").style, preset("moneda"));
  EXPECT_EQ(cell("E7").style, preset("texto"));
  // Total row.
  EXPECT_EQ(cell("B8").value.stringValue(), "Total");
  EXPECT_EQ(cell("B8").style, preset("total"));
  // This column asks for no total, but its cell still carries the total style, so the row has no
  // gap.
  EXPECT_EQ(cell("C8").style, preset("total"));
  EXPECT_EQ(formula("D8"), "=SUMA(D5:D7)");
  // The kind of the column picks the total's style: money gives "totalMoneda", while column E with
  // its empty kind gets the plain "total".
  EXPECT_EQ(cell("D8").style, preset("totalMoneda"));
  EXPECT_EQ(formula("E8"), "=SUMA(D5:D7)/8");
  EXPECT_EQ(cell("E8").style, preset("total"));
}

TEST_F(TemplateBlocks, TotalLabelColumnWinsOverItsFormula) {
  // The label column is matched without regard to case, so "d" finds D. There are no extra rows,
  // hence data on 5 and 6 and the total on 7.
  const TableResult result = smallTable(TableOptions{"", 0, "Suma", "d", 0});
  EXPECT_EQ(result, (TableResult{5, 6, 7, 8}));
  EXPECT_EQ(cell("D7").value.stringValue(), "Suma");
  EXPECT_EQ(cell("D7").formula.kind(), Json::Kind::Null);
  // With the label moved to D, the first column keeps only the style.
  EXPECT_EQ(cell("B7").style, preset("total"));
  // A header height of 0 means that no height is stored for the row.
  EXPECT_FALSE(sheet.rowHeights.contains(4));
}

TEST_F(TemplateBlocks, TablesWithoutTotalsOrRows) {
  // A negative count of extra rows acts as zero. The empty label suppresses the total row although
  // two columns define a total, so the next free row follows the data directly.
  EXPECT_EQ(smallTable(TableOptions{"", -3, "", "", 22}), (TableResult{5, 6, std::nullopt, 7}));
  EXPECT_EQ(sheet.findCell("B7"), nullptr);

  std::vector<TableColumn> one(1);
  one[0].header = "Solo";
  // Without rows the last data row is 20, the header, one less than the first. A range built from
  // the two would run backwards, so callers must treat this case as empty.
  EXPECT_EQ(sheet.addTable(20, one, {}, TableOptions{}), (TableResult{21, 20, std::nullopt, 21}));
  EXPECT_EQ(sheet.findCell("A21"), nullptr);
}

TEST_F(TemplateBlocks, TableErrors) {
  std::vector<TableColumn> columns(1);
  columns[0].header = "X";
  // The first option is the start column, and "4" is not a column name.
  EXPECT_THROW(sheet.addTable(4, columns, {}, TableOptions{"4", 0, "", "", 0}), std::invalid_argument);
  // The style name is resolved only when the data cell is written, which happens after the header.
  columns[0].cellStyle = StyleRef::named("nada");
  try {
    sheet.addTable(4, columns, {{CellSpec::ofText("a")}}, TableOptions{});
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Preset de estilo desconocido: nada");
  }
  EXPECT_EQ(cell("A4").value.stringValue(), "X");  // written before the failure, and kept
}

TEST_F(TemplateBlocks, TotalsWithVat) {
  // With no label column given, the labels go one column to the left of the amounts, E to D. Three
  // rows from 20 leave 23 as the next free one.
  EXPECT_EQ(sheet.addTotalsWithVat(20, "E", "E12:E18", ""), 23);
  EXPECT_EQ(addresses(), (std::vector<std::string>{"D20", "E20", "D21", "E21", "D22", "E22"}));
  EXPECT_EQ(cell("D20").value.stringValue(), "Subtotal");
  EXPECT_EQ(cell("D21").value.stringValue(), "IVA (19 %)");
  EXPECT_EQ(cell("D22").value.stringValue(), "TOTAL");
  EXPECT_EQ(cell("D21").style, preset("etiquetaDer"));
  EXPECT_EQ(cell("D22").style, preset("total"));
  EXPECT_EQ(formula("E20"), "=SUMA(E12:E18)");
  // The tax refers to the subtotal cell and the total to both, so a change in the summed range
  // reaches all three amounts.
  EXPECT_EQ(formula("E21"), "=E20*19%");
  EXPECT_EQ(formula("E22"), "=E20+E21");
  EXPECT_EQ(cell("E21").style, preset("monedaLibre"));
  EXPECT_EQ(cell("E22").style, preset("totalMoneda"));

  // An explicit label column replaces the neighbour, which would have been G here.
  sheet.addTotalsWithVat(30, "H", "H1:H2", "B");
  EXPECT_EQ(cell("B30").value.stringValue(), "Subtotal");
}

TEST_F(TemplateBlocks, TotalsWithVatInColumnAHaveNoLabelColumn) {
  try {
    // Column A has no left neighbour. The label's column number is 0, which has no letters, so the
    // address is just "20" and fails as invalid.
    sheet.addTotalsWithVat(20, "A", "A1:A5", "");
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Dirección inválida: 20");
  }
  // The label is what fails, and no amount has been stored by then.
  EXPECT_TRUE(sheet.cells.empty());
}

TEST_F(TemplateBlocks, CustomerBlock) {
  sheet.addCustomerBlock(45731, DocumentHeader{"N.º de factura", "Vencimiento", 30, "E", "F"});
  // The customer lines in column A are written first, then each label with its value, row by row.
  EXPECT_EQ(addresses(), (std::vector<std::string>{"A4", "A5", "A6", "A7", "A8", "E4", "F4", "E5", "F5", "E6", "F6",
                                                   "E7", "F7"}));
  EXPECT_EQ(cell("A8").value.stringValue(), "[Teléfono · cliente@correo.example]");
  EXPECT_EQ(cell("E4").value.stringValue(), "N.º de factura");
  EXPECT_EQ(cell("F4").value.stringValue(), "[2026-001]");
  EXPECT_EQ(cell("F4").style, preset("centro"));
  EXPECT_EQ(cell("F5").type, "d");
  EXPECT_EQ(cell("F5").value.asNumber(0), 45731);
  EXPECT_EQ(cell("F5").style, preset("fecha"));
  // The date is a formula on F5, so it moves along when F5 is edited. The 30 comes from the header
  // argument.
  EXPECT_EQ(formula("F6"), "=F5+30");
  EXPECT_EQ(cell("E7").value.stringValue(), "Forma de pago");
  EXPECT_EQ(cell("F7").value.stringValue(), "Transferencia");
}

TEST_F(TemplateBlocks, TitleSubtitleAndSignatures) {
  // A title that ends in column A covers a single cell, so no merge is recorded.
  sheet.addTitle("Uno", "A", TitleRow{1, 36});
  EXPECT_TRUE(sheet.merges.empty());
  EXPECT_EQ(sheet.rowHeights.at(1), 36);
  EXPECT_EQ(cell("A1").style, preset("titulo"));

  // The subtitle ignores the height in its row argument: 50 is passed and row 2 still has no
  // entry.
  sheet.addSubtitle("Dos", "D", TitleRow{2, 50});
  EXPECT_EQ(sheet.merges, (std::vector<std::string>{"A2:D2"}));
  EXPECT_FALSE(sheet.rowHeights.contains(2));
  EXPECT_EQ(cell("D2").style, preset("subtitulo"));

  sheet.addSignatureBlock(30, {"B", "E"});
  const std::vector<std::string> all = addresses();
  // The title and subtitle cells come earlier in the list, so only the last four belong to the
  // signatures. Each column is finished before the next one starts.
  EXPECT_EQ(std::vector<std::string>(all.end() - 4, all.end()), (std::vector<std::string>{"B30", "B31", "E30", "E31"}));
  EXPECT_EQ(cell("B30").value.stringValue(), "[Nombre y firma]");
  EXPECT_EQ(cell("B30").style, preset("firma"));
  EXPECT_EQ(cell("E31").value.stringValue(), "[Cargo · NIF]");
  EXPECT_EQ(cell("E31").style, preset("nota"));
}

}  // namespace
}  // namespace brivane::templates
