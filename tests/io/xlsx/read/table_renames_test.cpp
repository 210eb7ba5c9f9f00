// Tables the import renames are followed by every structured reference to them: cells, defined names,
// table formulas, rules and validations; texts for people stay as written, and INDIRECT, whose texts
// cannot follow, brings a warning. Names the file form allows are kept.
#include "io/xlsx/read/table_renames.h"

#include <gtest/gtest.h>

#include "io/xlsx/export_test_util.h"
#include "io/xlsx/read/sheet_parts.h"
#include "io/xlsx/read/workbook.h"
#include "io/xlsx/xlsx_fixture.h"
#include "model/a1.h"
#include "model/sheet_objects.h"

namespace brivane::io {
namespace {

using core::Json;

model::Cell formulaCell(const std::string& formula) {
  model::Cell cell = model::Cell::number(0);
  cell.formula = formula;
  return cell;
}

TEST(XlsxTableRenames, EveryReferenceFollowsTheTable) {
  model::Workbook workbook("Libro");
  auto sheet = std::make_unique<model::Sheet>("s1", "Hoja1");
  sheet->tables = test::parse(R"j([{"name":"Umsätze","range":"A1:B3"},{"name":"T1","range":"D1:E3"},
      {"name":"\\_Prime.1","range":"G1:H3"},{"name":"_T1","range":"J1:J3"},{"name":"Mi tabla","range":"L1:L3"},
      {"name":"t1","range":"N1:N3"}])j");
  model::TableDetails details;
  details.columns.resize(2);
  details.columns[1].calculatedFormula = model::TableFormula{"T1[[#This Row],[Betrag]]*2", false};
  details.columns[0].totalsFunction = model::TotalsFunction::Custom;
  details.columns[0].totalsFormula = model::TableFormula{"SUBTOTAL(109,_T1[x])", false};
  model::setTableDetails(sheet->tables.arrayElements()[1], details);
  sheet->setCell(6, 1, formulaCell("=SUMA(T1[Betrag])+SUMA(Umsätze[Betrag])+\\_Prime.1[@x]+_T1[x]+t1[x]+T1"));
  sheet->definedNames = test::parse(R"j({"Lokal":"=SUMA(T1[Betrag])"})j");
  sheet->conditionalFormatting =
      test::parse(R"j([{"ranges":["A1"],"type":"formula","formula":"T1[x]>1","text":"T1[x]"}])j");
  sheet->dataValidations = test::parse(
      R"j([{"ranges":["A1"],"rule":{"type":"custom","v1":"=CONTAR.SI(T1[x];A1)","inputMessage":"T1[x]"}}])j");
  workbook.adoptSheet(std::move(sheet));
  workbook.definedNames = test::parse(R"j({"Gesamt":"=SUMA(T1[Betrag];_T1[x])"})j");

  std::vector<std::string> warnings;
  std::vector<std::pair<std::string, std::string>> renamed;
  nameImportedTables(workbook, &warnings, &renamed);
  // Names the file form allows stay; T1 reads as a cell, and takes the name "_T1", which pushes the
  // table called so on; "t1" is the first T1's name again, whose references stay with it.
  const model::Sheet& read = *workbook.sheetAt(0);
  std::vector<std::string> names;
  for (const Json& table : read.tables.elements()) names.push_back(table["name"].asString(""));
  EXPECT_EQ(names, (std::vector<std::string>{"Umsätze", "_T1", "\\_Prime.1", "_T1_2", "Tabla5", "_t1_3"}));
  EXPECT_EQ(renamed, (std::vector<std::pair<std::string, std::string>>{
                         {"T1", "_T1"}, {"_T1", "_T1_2"}, {"Mi tabla", "Tabla5"}}));
  const std::size_t before = warnings.size();
  followTableRenames(workbook, renamed, &warnings);
  EXPECT_EQ(warnings.size(), before);  // no INDIRECT

  model::Cell scratch;
  EXPECT_EQ(*read.peekCell(6, 1, scratch)->formula,
            "=SUMA(_T1[Betrag])+SUMA(Umsätze[Betrag])+\\_Prime.1[@x]+_T1_2[x]+_T1[x]+T1");
  EXPECT_EQ(workbook.definedNames["Gesamt"].asString(""), "=SUMA(_T1[Betrag];_T1_2[x])");
  EXPECT_EQ(read.definedNames["Lokal"].asString(""), "=SUMA(_T1[Betrag])");
  EXPECT_EQ(read.conditionalFormatting.elements()[0].dump(-1),
            R"j({"ranges":["A1"],"type":"formula","formula":"_T1[x]>1","text":"T1[x]"})j");
  EXPECT_EQ(read.dataValidations.elements()[0]["rule"].dump(-1),
            R"j({"type":"custom","v1":"=CONTAR.SI(_T1[x];A1)","inputMessage":"T1[x]"})j");
  const model::TableDetails followed = model::tableDetailsFromJson(read.tables.elements()[1]);
  ASSERT_EQ(followed.columns.size(), 2u);
  EXPECT_EQ(followed.columns[1].calculatedFormula->text, "_T1[[#This Row],[Betrag]]*2");
  EXPECT_EQ(followed.columns[0].totalsFormula->text, "SUBTOTAL(109,_T1_2[x])");

  // A formula calling INDIRECT: each renamed table is named in a warning, since its texts do not follow.
  workbook.sheetAt(0)->setCell(7, 1, formulaCell("=INDIRECTO(\"T1[x]\")"));
  std::vector<std::string> indirect;
  followTableRenames(workbook, {{"T1", "_T1"}}, &indirect);
  EXPECT_EQ(indirect, std::vector<std::string>{
                          "Tabla \"T1\" renombrada a \"_T1\": las fórmulas la siguen, pero no los textos que lee INDIRECTO"});
}

// A table's name alone follows it on every path, in each formula's scope and form: a defined name that
// the formula sees holds the word first, and Hoja1's own name Stock is seen from Hoja1 alone (its cells,
// rules, tables and names), not from Hoja2 nor from the workbook's names. The tables' formulas are in
// the file's form, whose commas separate arguments.
TEST(XlsxTableRenames, NamesAloneFollowWhereNoDefinedNameBearsThem) {
  model::Workbook workbook("Libro");
  for (const char* name : {"Hoja1", "Hoja2"}) {
    auto sheet = std::make_unique<model::Sheet>(std::string("s") + name, name);
    sheet->tables = test::parse(R"j([{"name":"Tabla","range":"A1:B3"}])j");
    model::TableDetails details;
    details.columns.resize(1);
    details.columns[0].calculatedFormula = model::TableFormula{"ROWS(Stock)*2+ROUND(Stock,1)", false};
    details.columns[0].totalsFunction = model::TotalsFunction::Custom;
    details.columns[0].totalsFormula = model::TableFormula{"SUM(Stock,Stock[x])", false};
    model::setTableDetails(sheet->tables.arrayElements()[0], details);
    sheet->setCell(5, 1, formulaCell("=FILAS(Stock)+Stock[x]"));
    sheet->conditionalFormatting =
        test::parse(R"j([{"ranges":["A1"],"type":"formula","formula":"FILAS(Stock)>1","text":"Stock"}])j");
    sheet->dataValidations = test::parse(R"j([{"ranges":["A1"],"rule":{"type":"custom","v1":"=FILAS(Stock)"}}])j");
    sheet->definedNames = test::parse(R"j({"Propio":"=SUMA(Stock)"})j");
    workbook.adoptSheet(std::move(sheet));
  }
  workbook.sheetAt(0)->definedNames.set("Stock", "=Hoja1!$A$1:$A$3");
  workbook.definedNames = test::parse(R"j({"Libro":"=FILAS(Stock)"})j");
  followTableRenames(workbook, {{"Stock", "Stock_2"}}, nullptr);

  const struct {
    std::size_t sheet;
    const char* cell;
    const char* rule;
    const char* validation;
    const char* name;
    const char* calculated;
    const char* totals;
  } cases[] = {
      {0, "=FILAS(Stock)+Stock_2[x]", "FILAS(Stock)>1", "=FILAS(Stock)", "=SUMA(Stock)", "ROWS(Stock)*2+ROUND(Stock,1)",
       "SUM(Stock,Stock_2[x])"},
      {1, "=FILAS(Stock_2)+Stock_2[x]", "FILAS(Stock_2)>1", "=FILAS(Stock_2)", "=SUMA(Stock_2)",
       "ROWS(Stock_2)*2+ROUND(Stock_2,1)", "SUM(Stock_2,Stock_2[x])"},
  };
  for (const auto& c : cases) {
    const model::Sheet& sheet = *workbook.sheetAt(c.sheet);
    SCOPED_TRACE(sheet.name);
    model::Cell scratch;
    EXPECT_EQ(*sheet.peekCell(5, 1, scratch)->formula, c.cell);
    EXPECT_EQ(sheet.conditionalFormatting.elements()[0]["formula"].asString(""), c.rule);
    EXPECT_EQ(sheet.conditionalFormatting.elements()[0]["text"].asString(""), "Stock");  // a text for people
    EXPECT_EQ(sheet.dataValidations.elements()[0]["rule"]["v1"].asString(""), c.validation);
    EXPECT_EQ(sheet.definedNames["Propio"].asString(""), c.name);
    const model::TableDetails details = model::tableDetailsFromJson(sheet.tables.elements()[0]);
    EXPECT_EQ(details.columns[0].calculatedFormula->text, c.calculated);
    EXPECT_EQ(details.columns[0].totalsFormula->text, c.totals);
  }
  EXPECT_EQ(workbook.definedNames["Libro"].asString(""), "=FILAS(Stock_2)");
  EXPECT_EQ(workbook.sheetAt(0)->definedNames["Stock"].asString(""), "=Hoja1!$A$1:$A$3");
}

// A package whose sheet Datos holds one table per name (column Cant, a column apiece), the given
// formulas in row 10 and the given definedName elements; a second sheet Otra is empty.
std::string tablesPackage(const std::vector<std::string>& tables, const std::vector<std::string>& formulas,
                          const std::string& definedNames) {
  fixture::XlsxFixture book;
  std::string cells;
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    cells += "<c r=\"" + core::columnLetters(static_cast<int>(i) + 1) + "10\"><f>" + formulas[i] + "</f><v>0</v></c>";
  }
  std::string parts;
  std::vector<std::pair<std::string, std::string>> rels;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string column = core::columnLetters(static_cast<int>(i) + 1);
    parts += "<tablePart r:id=\"rId" + n + "\"/>";
    rels.emplace_back("rId" + n, "../tables/table" + n + ".xml");
    book.parts["xl/tables/table" + n + ".xml"] =
        "<table xmlns=\"" + std::string(fixture::kMainNs) + "\" id=\"" + n + "\" name=\"" + tables[i] +
        "\" displayName=\"" + tables[i] + "\" ref=\"" + column + "1:" + column +
        "3\"><tableColumns count=\"1\"><tableColumn id=\"1\" name=\"Cant\"/></tableColumns></table>";
  }
  const std::string datos =
      "<sheetData><row r=\"10\">" + cells + "</row></sheetData><tableParts>" + parts + "</tableParts>";
  book.sheets = {{"Datos", fixture::worksheetXml(datos)}, {"Otra", fixture::sheetDataXml("")}};
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] = fixture::relationshipsXml(rels, "table");
  book.workbookExtra = "<definedNames>" + definedNames + "</definedNames>";
  return book.zip();
}

struct ReadTables {
  std::vector<std::string> names;     // the tables' names, in order
  std::vector<std::string> formulas;  // row 10 of Datos, in the local form
  std::vector<std::string> warnings;
};

ReadTables readTables(const std::string& zip) {
  std::unique_ptr<ZipPackage> package = ZipPackage::open(zip, kXlsxImportZipLimits);
  auto result = readWorkbookPackage(*package, XlsxImportOptions{0, "x.xlsx"});
  EXPECT_TRUE(result.ok()) << result.message();
  if (!result.ok()) return {};
  ReadTables read;
  const model::Sheet& sheet = *result.value().workbook.sheetAt(0);
  for (const Json& table : sheet.tables.elements()) read.names.push_back(table["name"].asString(""));
  model::Cell scratch;
  for (std::int32_t col = 1; const model::Cell* cell = sheet.peekCell(10, col, scratch); ++col) {
    read.formulas.push_back(cell->formula ? *cell->formula : std::string());
  }
  read.warnings = result.value().warnings;
  return read;
}

using Strings = std::vector<std::string>;

// A table's name avoids the defined names, the workbook's and each sheet's, as it avoids other tables,
// so that the saved file holds no name twice: T1, which reads as a cell, takes the first of _T1, _T1_2,
// _T1_3 that no name holds, and a table named as a defined name takes a number too. Names compare
// without regard to case beyond ASCII, and "_xlnm." names are the built-in ones. Each reference to a
// renamed table follows it; the defined names keep theirs.
TEST(XlsxTableRenames, TablesAvoidTheDefinedNames) {
  const ReadTables read = readTables(tablesPackage(
      {"T1", "Ventas", "Año", "AÑO", "_xlnm.Print_Area"},
      {"SUM(T1[Cant])+_T1+_t1_2", "SUM(Ventas[Cant])*VENTAS", "SUM(Año[Cant])+SUM(AÑO[Cant])",
       "SUM(_xlnm.Print_Area[Cant])"},
      "<definedName name=\"_T1\">Datos!$J$1</definedName>"
      "<definedName name=\"_t1_2\" localSheetId=\"1\">Datos!$J$2</definedName>"
      "<definedName name=\"VENTAS\" localSheetId=\"0\">Datos!$J$3</definedName>"));
  EXPECT_EQ(read.names, (Strings{"_T1_3", "Ventas_2", "Año", "AÑO_2", "Tabla5"}));
  EXPECT_EQ(read.formulas, (Strings{"=SUMA(_T1_3[Cant])+_T1+_t1_2", "=SUMA(Ventas_2[Cant])*VENTAS",
                                    "=SUMA(Año[Cant])+SUMA(AÑO[Cant])", "=SUMA(Tabla5[Cant])"}));
  const std::string reference = "su nombre se lee como una referencia de celda o un valor lógico";
  EXPECT_EQ(read.warnings,
            (Strings{"Tabla \"T1\" renombrada a \"_T1_3\": " + reference,
                     "Tabla \"Ventas\" renombrada a \"Ventas_2\": el nombre ya lo lleva un nombre definido",
                     "Tabla \"AÑO\" renombrada a \"AÑO_2\": el nombre ya lo lleva otra tabla",
                     "Tabla \"_xlnm.Print_Area\" renombrada a \"Tabla5\": su nombre no es válido"}));
}

// The word before "[" names a table, never a logical value: Verdadero and FALSO keep their names and
// their references; TRUE, a logical value in the file form, is renamed and its references, in any
// case, follow it and do not land on the table VERDADERO.
TEST(XlsxTableRenames, TablesNamedLikeLogicalValuesKeepTheirReferences) {
  const ReadTables spanish = readTables(tablesPackage(
      {"Verdadero", "FALSO"}, {"SUM(Verdadero[Cant])+SUM(FALSO[Cant])", "IF(TRUE,SUM(verdadero[Cant]),0)+FALSE"}, ""));
  EXPECT_EQ(spanish.names, (Strings{"Verdadero", "FALSO"}));
  EXPECT_EQ(spanish.formulas,
            (Strings{"=SUMA(Verdadero[Cant])+SUMA(FALSO[Cant])", "=SI(VERDADERO;SUMA(verdadero[Cant]);0)+FALSO"}));
  EXPECT_TRUE(spanish.warnings.empty());

  const ReadTables english = readTables(tablesPackage(
      {"TRUE", "VERDADERO"}, {"SUM(TRUE[Cant])+SUM(VERDADERO[Cant])", "SUM(true[Cant])*TRUE"}, ""));
  EXPECT_EQ(english.names, (Strings{"_TRUE", "VERDADERO"}));
  EXPECT_EQ(english.formulas, (Strings{"=SUMA(_TRUE[Cant])+SUMA(VERDADERO[Cant])", "=SUMA(_TRUE[Cant])*VERDADERO"}));
}

}  // namespace
}  // namespace brivane::io
