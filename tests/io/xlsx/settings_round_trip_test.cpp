// Settings a spreadsheet program saves that the model keeps: read from a generated package, written
// back, and read again by our reader and by openpyxl, an outside one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "io/file_fixture.h"
#include "io/xlsx/kept_sheet_settings.h"
#include "io/xlsx/read/workbook.h"
#include "io/xlsx/write/package.h"
#include "io/xlsx/xlsx_fixture.h"
#include "render/pdf/pdf_oracle.h"

namespace brivane::io {
namespace {

using core::Json;

// A cell with s="1" takes the second xf, which joins the superscript font 1, the gradient fill 2,
// the upward red diagonal of border 1 and an unlocked, hidden protection. These ids are positions
// counted from 0, so an element put in before them silently changes what the cell refers to. Fills
// 0 and 1 are the none and gray125 patterns that the format reserves, so the gradient comes third.
constexpr std::string_view kStyles = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<fonts count="2"><font><sz val="11"/><name val="Aptos"/></font><font><vertAlign val="superscript"/><sz val="11"/><name val="Aptos"/></font></fonts>
<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>
<fill><gradientFill degree="90"><stop position="0"><color rgb="FFFFFFFF"/></stop><stop position="1"><color rgb="FF4472C4"/></stop></gradientFill></fill></fills>
<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>
<border diagonalUp="1"><left/><right/><top/><bottom/><diagonal style="thin"><color rgb="FFFF0000"/></diagonal></border></borders>
<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>
<xf numFmtId="0" fontId="1" fillId="2" borderId="1" applyProtection="1"><protection locked="0" hidden="1"/></xf>
<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellXfs></styleSheet>)";

// A2 is the cell bearing the full style. B2 refers to itself, the kind of circular reference that
// the iterate setting in settingsBook() is about. The two col ranges meet between columns 10 and
// 11 and reach the last column of the format, 16384. The texts in A1 and B1 are the column names
// kTable declares, and rId1 has to match the relationship settingsBook() writes for this sheet.
constexpr std::string_view kSheet = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheetViews><sheetView rightToLeft="1" showZeros="0" workbookViewId="0"/></sheetViews>
<cols><col min="1" max="10" width="20" customWidth="1"/><col min="11" max="16384" width="9.140625" hidden="1"/></cols>
<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="B1" t="inlineStr"><is><t>b</t></is></c></row>
<row r="2"><c r="A2" s="1"><v>1</v></c><c r="B2"><f>B2+1</f><v>0</v></c></row></sheetData>
<sheetProtection password="CC3D" sheet="1" objects="1" scenarios="1" formatColumns="0"/>
<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.5" footer="0.25"/>
<tableParts count="1"><tablePart r:id="rId1"/></tableParts></worksheet>)";

// T1 is also a valid cell address, so the import renames the table to _T1, and both tests below
// expect that new name.
constexpr std::string_view kTable = R"(<table xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" id="1" name="T1" displayName="T1" ref="A1:B2"><tableColumns count="2"><tableColumn id="1" name="a"/><tableColumn id="2" name="b"/></tableColumns><tableStyleInfo name="TableStyleMedium2" showRowStripes="1"/></table>)";

// Builds a package whose parts find each other through relationships: rId9 leads from the workbook
// to the styles, and rId1 from the sheet to its table. The table's target is relative to
// xl/worksheets, so ../tables/table1.xml is the part stored as xl/tables/table1.xml. Changing one
// of these paths or ids means changing its counterpart too.
fixture::XlsxFixture settingsBook() {
  fixture::XlsxFixture book;
  book.sheets = {{"Datos", std::string(kSheet)}};
  book.workbookHead = R"(<workbookPr/><workbookProtection lockStructure="1" workbookPassword="83AF"/>)";
  book.workbookExtra = R"(<calcPr calcId="191029" iterate="1" iterateCount="10" iterateDelta="0.01"/>)";
  book.workbookRels = {{"rId9", "styles", "styles.xml"}};
  book.parts["xl/styles.xml"] = std::string(kStyles);
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] = fixture::relationshipsXml({{"rId1", "../tables/table1.xml"}}, "table");
  book.parts["xl/tables/table1.xml"] = std::string(kTable);
  return book;
}

// Throws when the bytes are no package or the reader fails, which GoogleTest reports as a failure
// of the running test, so callers use the result unchecked. Warnings are no failure: they come
// back in the result.
ImportedWorkbook importBytes(const std::string& bytes) {
  std::unique_ptr<ZipPackage> package = ZipPackage::open(bytes, kXlsxImportZipLimits);
  if (package == nullptr) throw std::runtime_error("not a package");
  auto imported = readWorkbookPackage(*package, XlsxImportOptions{0, "x.xlsx"});
  if (!imported.ok()) throw std::runtime_error(imported.message());
  return std::move(imported).value();
}

// Export warnings go to the caller's list, while a failed export throws. The timestamp is fixed so
// that the current time plays no part in what is written.
std::string exportBytes(const model::Workbook& workbook, std::vector<std::string>& warnings) {
  XlsxExportOptions options;
  options.timestamp = "2024-01-01T00:00:00Z";
  auto bytes = exportXlsx(workbook, &warnings, options);
  if (!bytes.ok()) throw std::runtime_error(bytes.message());
  return std::move(bytes).value();
}

// What the model holds of the settings, in one text; the elements kept as the file held them are the
// file's own, which ours differ from (tests/io/xlsx/write/sheet_settings_test.cpp).
std::string keptSettings(const model::Workbook& workbook) {
  // The workbook must have a first sheet, and that sheet a table and a hidden column, since the
  // code below takes the first of each without asking.
  const model::Sheet& sheet = *workbook.sheetAt(0);
  Json extra = Json::object();
  for (const auto& [name, value] : sheet.extra.members()) {
    // Leaving out this one member by name means that whatever else the reader puts in extra is
    // compared too.
    if (name != kSheetSettingsMember) extra.set(name, value);
  }
  // The hidden columns are gathered just to be summed up as a count and a first one, instead of
  // putting thousands of numbers in the text.
  Json hidden = Json::array();
  for (const std::int32_t col : sheet.hiddenCols) hidden.pushBack(col);
  // Rows and columns count from 1 here, so styleAt(2, 1) is A2. The widths are taken on both sides
  // of the border between the two col ranges, at J (10) and K (11), and at the last column, XFD
  // (16384), where a range cut short would show.
  return Json{{"workbook", workbook.extra},
              {"sheet", extra},
              {"style", sheet.styleAt(2, 1)},
              {"pageSetup", sheet.pageSetup},
              {"table", sheet.tables.at(0)["name"]},
              {"widths", Json{{"J", sheet.columnWidth(10)}, {"K", sheet.columnWidth(11)}, {"XFD", sheet.columnWidth(16384)}}},
              {"hidden", Json{{"count", hidden.size()}, {"first", hidden.at(0)}}}}
      .dump(-1);
}

TEST(XlsxSettingsRoundTrip, OurReaderGetsBackWhatItRead) {
  const ImportedWorkbook first = importBytes(settingsBook().zip());
  // These two texts are named because both imports must raise them: the settings are still in the
  // file we write, so reading it warns again.
  const std::string iteration = "El libro calcula por iteración: el ajuste se conserva al guardar, pero este programa "
                                "no itera y sus referencias circulares dan #¡CIRCULAR! al recalcular";
  const std::string rightToLeft = "La hoja \"Datos\" va de derecha a izquierda: el ajuste se conserva al guardar, "
                                  "pero este programa la dibuja y la imprime de izquierda a derecha";
  EXPECT_EQ(first.warnings,
            (std::vector<std::string>{iteration, rightToLeft, "Tabla \"T1\" renombrada a \"_T1\": su nombre se lee "
                                                              "como una referencia de celda o un valor lógico"}));
  std::vector<std::string> exportWarnings;
  // The second import reads what our writer made of the first one's model, so a setting lost on
  // either side shows up in the comparison below.
  const ImportedWorkbook second = importBytes(exportBytes(first.workbook, exportWarnings));
  // The message is evaluated only if the expectation fails, which is when the list has a first
  // element, so front() is not called on an empty one.
  EXPECT_TRUE(exportWarnings.empty()) << exportWarnings.front();
  // No rename is reported this time: the file already names the table _T1, which does not read as
  // a cell.
  EXPECT_EQ(second.warnings, (std::vector<std::string>{iteration, rightToLeft}));
  EXPECT_EQ(keptSettings(second.workbook), keptSettings(first.workbook));
  // The comparison above would also hold if both imports lost the same setting, so the hidden
  // columns are checked against the package itself: 11 to 16384 is 16384 - 11 + 1 = 16374 columns.
  EXPECT_EQ(Json::parse(keptSettings(first.workbook)).value()["hidden"].dump(-1), R"({"count":16374,"first":11})");
}

// openpyxl reads from our file what the package said, attribute by attribute.
TEST(XlsxSettingsRoundTrip, OpenpyxlReadsTheSettingsWritten) {
  // A machine without this Python or without openpyxl makes the command return non-zero, and the
  // test is skipped, not failed.
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openpyxl";
  std::vector<std::string> warnings;
  fixture::TempDir dir;
  fixture::writeBytes(dir / "libro.xlsx", exportBytes(importBytes(settingsBook().zip()).workbook, warnings));
  // Warnings are turned into errors, so anything openpyxl complains about ends the script before
  // it prints. openpyxl keeps a range of columns under its first letter, which is why "A" has a
  // max of 10 and the hidden range is found once, with its min and max. Sorted keys give the
  // output a fixed order to compare with.
  fixture::writeBytes(dir / "read.py", R"py(
import json, sys, warnings
warnings.simplefilter("error")
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book["Datos"]
cell = sheet["A2"]
hidden = [c for c, d in sheet.column_dimensions.items() if d.hidden]
print(json.dumps({
    "lockStructure": book.security.lockStructure, "workbookPassword": book.security.workbookPassword,
    "iterate": [book.calculation.iterate, book.calculation.iterateCount, book.calculation.iterateDelta],
    "rightToLeft": sheet.sheet_view.rightToLeft, "showZeros": sheet.sheet_view.showZeros,
    "sheetProtection": [sheet.protection.sheet, sheet.protection.password, sheet.protection.objects,
                        sheet.protection.formatColumns],
    "cellProtection": [cell.protection.locked, cell.protection.hidden],
    "vertAlign": cell.font.vertAlign,
    "diagonal": [cell.border.diagonalUp, cell.border.diagonalDown, cell.border.diagonal.style],
    "gradient": [cell.fill.fill_type, cell.fill.degree, [[s.position, s.color.rgb] for s in cell.fill.stop]],
    "widths": [sheet.column_dimensions["A"].width, sheet.column_dimensions["A"].max],
    "hidden": [[sheet.column_dimensions[c].min, sheet.column_dimensions[c].max] for c in hidden],
    "margins": [sheet.page_margins.header, sheet.page_margins.footer],
    "tables": list(sheet.tables.keys()),
}, sort_keys=True))
)py");
  const std::string output =
      render::testing::runCommand("/usr/bin/python3 " + render::testing::quoted(dir / "read.py") + " " +
                                  render::testing::quoted(dir / "libro.xlsx"))
          .text;
  const auto read = Json::parse(output);
  // Stops here if the script failed, because value() below needs a parsed text; the output is
  // shown to tell why.
  ASSERT_TRUE(read.ok()) << output;
  // Dumping the parsed text again removes the spaces Python puts after commas and colons. The
  // false in "diagonal" is diagonalDown, which the package never sets, and the last one in
  // "sheetProtection" comes from formatColumns="0".
  EXPECT_EQ(read.value().dump(-1),
            R"({"cellProtection":[false,true],"diagonal":[true,false,"thin"],)"
            R"("gradient":["linear",90,[[0,"FFFFFFFF"],[1,"FF4472C4"]]],"hidden":[[11,16384]],)"
            R"("iterate":[true,10,0.01],"lockStructure":true,"margins":[0.5,0.25],"rightToLeft":true,)"
            R"("sheetProtection":[true,"CC3D",true,false],"showZeros":false,"tables":["_T1"],)"
            R"("vertAlign":"superscript","widths":[20,10],"workbookPassword":"83AF"})");
}

}  // namespace
}  // namespace brivane::io
