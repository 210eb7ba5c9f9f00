/*
 * Checks the workbook part of an export: the sheet names, the workbook XML with its defined names,
 * and the relationships. A model built by workbookWith goes through xlsxSheetNames, which picks
 * names the file can hold; xlsxSheetRenames compares the two sets so that formulas can follow, and
 * writeWorkbookXml puts it together. Names, filter ranges and sheet parts are lists matched to the
 * sheets by position. Entries left out of the file show up, where a warning is due, in the warning
 * list passed in.
 */
#include "io/xlsx/write/workbook.h"
#include "io/xlsx/export_test_util.h"

#include <gtest/gtest.h>

#include "io/xml/escape.h"

namespace brivane::io {
namespace {

using test::contains;

// Ids follow the position (s1, s2 and so on), so sheets with repeated or empty names, which the
// tests below need, still have ids of their own.
model::Workbook workbookWith(const std::vector<std::string>& names) {
  model::Workbook workbook("Libro");
  std::vector<std::unique_ptr<model::Sheet>> sheets;
  for (std::size_t i = 0; i < names.size(); ++i) {
    sheets.push_back(std::make_unique<model::Sheet>("s" + std::to_string(i + 1), names[i]));
  }
  workbook.adoptSheets(std::move(sheets));
  return workbook;
}

// The first 31 characters end with the blank after "de", so cutting to the limit must also drop
// that blank and leaves 30.
constexpr const char* kLong = "Otra hoja muy larga con m\xC3\xA1s de treinta y un caracteres";

// A name the file can hold is never changed; a sheet given a new name takes one no other sheet keeps.
TEST(XlsxWorkbookPart, SheetNamesTheFileCanHold) {
  // Nine characters past the limit of 31, so its cut form equals thirtyOne.
  const std::string forty(40, 'a');
  const std::string thirtyOne(31, 'a');
  using Positions = std::vector<std::size_t>;
  // Forbidden characters and apostrophes at the ends become underscores, and control characters
  // vanish. Names are compared without regard to case, accented letters included. A clash adds _2,
  // _3 and so on, shortening the base to stay within 31: 29 letters plus "_2". For x, X, x_2, x,
  // the second finds X_2 held by the third and takes X_3, so the last one gets x_4.
  const struct {
    std::vector<std::string> given;
    std::vector<std::string> written;
    // Zero-based positions of the changed sheets. An empty name that becomes Hoja plus its
    // position is not listed, unless that name is held too and needs a suffix.
    Positions renamed;
  } cases[] = {
      {{"Ventas:2024", forty, "Datos", "datos", "'x'"}, {"Ventas_2024", thirtyOne, "Datos", "datos_2", "_x_"}, {0, 1, 3, 4}},
      {{"Hoja1", "Datos"}, {"Hoja1", "Datos"}, {}},
      {{"", "B"}, {"Hoja1", "B"}, {}},
      {{"a\x01\tb", "[x]*?/\\"}, {"ab", "_x_____"}, {0, 1}},
      // The valid names keep theirs even when a sheet before them would be cleaned into them.
      {{"A/B", "A_B"}, {"A_B_2", "A_B"}, {0}},
      {{"A/B", "A:B", "A_B_2", "a_b"}, {"A_B_3", "A_B_4", "A_B_2", "a_b"}, {0, 1}},
      {{"\x01", "Hoja1"}, {"Hoja1_2", "Hoja1"}, {0}},
      {{"", "Hoja1"}, {"Hoja1_2", "Hoja1"}, {0}},
      {{thirtyOne, thirtyOne, thirtyOne}, {thirtyOne, std::string(29, 'a') + "_2", std::string(29, 'a') + "_3"}, {1, 2}},
      // 30 units and a character of two: the character does not fit and is not cut in half.
      {{std::string(30, 'a') + "\xF0\x9F\x98\x80"}, {std::string(30, 'a')}, {0}},
      {{"\xC3\xA1rbol", "\xC3\x81RBOL"}, {"\xC3\xA1rbol", "\xC3\x81RBOL_2"}, {1}},
      {{"x", "X", "x_2", "x"}, {"x", "X_3", "x_2", "x_4"}, {1, 3}},
      // A close name has no blank at either end, and stays apart from every other name; a name the file
      // holds with blanks at its ends keeps them.
      {{kLong}, {"Otra hoja muy larga con m\xC3\xA1s de"}, {0}},
      {{kLong, "Otra hoja muy larga con m\xC3\xA1s de"},
       {"Otra hoja muy larga con m\xC3\xA1s d_2", "Otra hoja muy larga con m\xC3\xA1s de"},
       {0}},
      {{"Datos ", " Otra", "   "}, {"Datos ", " Otra", "   "}, {}},
      {{" Ventas/1 ", "\tA:B\xC2\xA0", "Datos\x01 ", "Datos ", " / "},
       {"Ventas_1", "A_B", "Datos", "Datos ", "_"},
       {0, 1, 2, 4}},
      {{std::string(29, 'a') + " \xE3\x80\x80" "b"}, {std::string(29, 'a')}, {0}},
  };
  for (const auto& c : cases) {
    const model::Workbook workbook = workbookWith(c.given);
    Positions renamed;
    EXPECT_EQ(xlsxSheetNames(workbook, &renamed), c.written) << c.given.front();
    EXPECT_EQ(renamed, c.renamed) << c.given.front();
  }
}

TEST(XlsxWorkbookPart, SheetsStatesAndRelationships) {
  model::Workbook workbook = workbookWith({"Uno", "Dos & más", "Tres"});
  workbook.sheetAt(1)->state = model::SheetState::Hidden;
  const std::vector<std::string> names{"Uno", "Dos & más", "Tres"};
  // The active sheet is a zero-based position, so 2 selects Tres, while sheetId and the
  // relationship ids count from 1.
  const std::string xml = writeWorkbookXml(workbook, 2, names, {}, {}, nullptr);
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<workbookPr defaultThemeVersion=\"166925\"/><bookViews><workbookView activeTab=\"2\"/></bookViews>"
            "<sheets><sheet name=\"Uno\" sheetId=\"1\" r:id=\"rId1\"/>"
            "<sheet name=\"Dos &amp; más\" sheetId=\"2\" state=\"hidden\" r:id=\"rId2\"/>"
            "<sheet name=\"Tres\" sheetId=\"3\" r:id=\"rId3\"/></sheets>"
            "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/></workbook>");
  // The sheets take rId1 to rId3, the same ids that the workbook XML refers to, and the theme,
  // styles and shared strings are numbered after them. A different order here would point the
  // sheets at the wrong parts.
  const std::string rels = writeWorkbookRelsXml(3, true);
  const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  EXPECT_TRUE(contains(rels, "<Relationship Id=\"rId3\" Type=\"" + type + "worksheet\" Target=\"worksheets/sheet3.xml\"/>"));
  EXPECT_TRUE(contains(rels, "<Relationship Id=\"rId4\" Type=\"" + type + "theme\" Target=\"theme/theme1.xml\"/>"));
  EXPECT_TRUE(contains(rels, "<Relationship Id=\"rId5\" Type=\"" + type + "styles\" Target=\"styles.xml\"/>"));
  EXPECT_TRUE(contains(rels, "<Relationship Id=\"rId6\" Type=\"" + type + "sharedStrings\" Target=\"sharedStrings.xml\"/>"));
  // With three sheets rId6 belongs to the shared strings, so it must be gone when the export has
  // none.
  EXPECT_FALSE(contains(writeWorkbookRelsXml(3, false), "rId6"));
}

TEST(XlsxWorkbookPart, DefinedNames) {
  model::Workbook workbook = workbookWith({"Datos", "Otra"});
  // Tasa holds a number, not formula text, and one entry has an empty name. Both are dropped
  // without a warning.
  auto parsed = core::Json::parse(R"j({"Total":"==SUMA(A1:A3)","Tasa":0.21,"":"=1","Cifra":"1,5"})j");
  ASSERT_TRUE(parsed.ok());
  workbook.definedNames = parsed.value();
  // 255 characters is the longest name written. The two longer ones below share a single warning.
  workbook.definedNames.set(std::string(255, 'n'), "=1");
  workbook.definedNames.set(std::string(256, 'm'), "=2");
  workbook.definedNames.set(std::string(300, 'p'), "=3");
  workbook.sheetAt(1)->definedNames.set("Local", "=Otra!$A$1");
  XlsxWarningList warnings;
  const std::string xml = writeWorkbookXml(workbook, 0, {"Datos", "Otra"}, {}, {}, &warnings);
  // The expected text runs from the opening to the closing tag, so it also proves that nothing
  // else was written. Names of a sheet come before those of the workbook, and localSheetId is
  // zero-based.
  EXPECT_TRUE(contains(xml, "<definedNames><definedName name=\"Local\" localSheetId=\"1\">Otra!$A$1</definedName>"
                            "<definedName name=\"Total\">SUM(A1:A3)</definedName>"
                            "<definedName name=\"Cifra\">1.5</definedName>"
                            "<definedName name=\"" + std::string(255, 'n') + "\">1</definedName></definedNames>"));
  EXPECT_FALSE(contains(xml, "mmm"));
  EXPECT_EQ(warnings.texts(), std::vector<std::string>{"Un nombre definido de más de 255 caracteres no se exporta"});

  model::Workbook plain = workbookWith({"Hoja1"});
  // With no names the element itself is left out, not written empty.
  EXPECT_FALSE(contains(writeWorkbookXml(plain, 0, {"Hoja1"}, {}, {}, nullptr), "definedNames"));
}

// Names a reader would refuse, or take for a reference or a value, are left out, each with a warning.
TEST(XlsxWorkbookPart, DefinedNamesTheFileForbids) {
  // XFE1 is allowed because the last column is XFD, which makes xfd1048576 a real cell and so
  // forbidden. Row and column forms such as R1C1, rc or a lone R are refused in either case, but
  // R1C1x is no reference and passes. A question mark may follow a first letter but not start the
  // name.
  const struct {
    const char* name;
    bool written;
  } cases[] = {
      {"Total", true},   {"_xlnm.Print_Area", true}, {"\\ruta", true}, {"A\xC3\xB1o.2024", true}, {"ok?", true},
      {"XFE1", true},    {"R1C1x", true},            {"A1", false},     {"xfd1048576", false},     {"R1C1", false},
      {"rc", false},     {"R", false},               {"c", false},      {"r2", false},             {"RC[1]", false},
      {"TRUE", false},   {"false", false},           {"a b", false},    {"1x", false},             {".a", false},
      {"a-b", false},    {"?a", false},
  };
  model::Workbook workbook = workbookWith({"Datos"});
  for (const auto& c : cases) {
    EXPECT_EQ(isXlsxDefinedName(c.name), c.written) << c.name;
    workbook.definedNames.set(c.name, "=1");
  }
  XlsxWarningList warnings;
  const std::string xml = writeWorkbookXml(workbook, 0, {"Datos"}, {}, {}, &warnings);
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    const std::string element = "<definedName name=\"" + xmlAttribute(c.name) + "\">1</definedName>";
    EXPECT_EQ(contains(xml, element), c.written) << c.name;
    if (!c.written) expected.push_back(std::string("Un nombre definido no válido en .xlsx no se exporta: ") + c.name);
  }
  // One warning per refused name, in the order the names were set.
  EXPECT_EQ(warnings.texts(), expected);
}

// A sheet saved under another name is named so in every defined name; a sheet whose name only a
// case-blind lookup shares with an earlier one is never reached by name.
TEST(XlsxWorkbookPart, DefinedNamesFollowRenamedSheets) {
  model::Workbook workbook = workbookWith({"Ventas 1/2", "Datos", "datos", ""});
  const std::vector<std::string> names = xlsxSheetNames(workbook);
  ASSERT_EQ(names, (std::vector<std::string>{"Ventas 1_2", "Datos", "datos_2", "Hoja4"}));
  const formula::SheetRenames renames = xlsxSheetRenames(workbook, names);
  ASSERT_NE(renames.find("ventas 1/2"), nullptr);
  EXPECT_EQ(*renames.find("ventas 1/2"), "Ventas 1_2");
  // The lookup ignores case, so this name belongs to Datos, which kept its own. An entry leading
  // to datos_2 would send references meant for the second sheet to the third.
  EXPECT_EQ(renames.find("datos"), nullptr);
  EXPECT_EQ(renames.find(""), nullptr);

  // The old sheet name appears again inside a text literal, which must stay as it is while the
  // reference before it changes.
  workbook.definedNames.set("Total", "=SUMA('Ventas 1/2'!$A$1:$A$3;Datos!B1)&\"'Ventas 1/2'!\"");
  // Written in capitals to check that a reference finds its renamed sheet whatever its case.
  workbook.sheetAt(1)->definedNames.set("Local", "='VENTAS 1/2'!A:A");
  const formula::ReferenceRenames references{renames, {}};
  const std::string xml = writeWorkbookXml(workbook, 0, names, {}, {}, nullptr, &references);
  EXPECT_TRUE(contains(xml, "<definedName name=\"Local\" localSheetId=\"1\">&apos;Ventas 1_2&apos;!A:A</definedName>"))
      << xml;
  EXPECT_TRUE(contains(xml, "<definedName name=\"Total\">SUM(&apos;Ventas 1_2&apos;!$A$1:$A$3,Datos!B1)&amp;"
                            "&quot;&apos;Ventas 1/2&apos;!&quot;</definedName>"))
      << xml;
}

TEST(XlsxWorkbookPart, GeneratedNames) {
  model::Workbook workbook = workbookWith({"Datos", "O'Brien"});
  // The sheet already stores a filter name of its own, in another case. It is written as stored,
  // and the name that the range A1:B2 would generate for this sheet is not added beside it.
  workbook.sheetAt(1)->definedNames.set("_xlnm._filterdatabase", "=O'Brien!$A$1");
  std::vector<XlsxSheetParts> parts(2);
  parts[0].printArea = "$A$1:$D$20";
  parts[1].printTitles = "$1:$3";
  const std::string xml = writeWorkbookXml(workbook, 0, {"Datos", "O'Brien"}, {"B2:D10", "A1:B2"}, parts, nullptr);
  // Generated references quote the sheet name and double its apostrophe, which is then escaped for
  // XML, so O'Brien turns into two entities between the quoting ones. The stored formula keeps its
  // single apostrophe. Names are grouped by sheet.
  EXPECT_TRUE(contains(xml,
                       "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">"
                       "&apos;Datos&apos;!$B$2:$D$10</definedName>"
                       "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">&apos;Datos&apos;!$A$1:$D$20</definedName>"
                       "<definedName name=\"_xlnm._filterdatabase\" localSheetId=\"1\">O&apos;Brien!$A$1</definedName>"
                       "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">"
                       "&apos;O&apos;&apos;Brien&apos;!$1:$3</definedName>"));
  // A single cell stays a single cell and is not widened to a range. Text that is no range gives
  // an empty result.
  EXPECT_EQ(absoluteRangeRef("b2"), "$B$2");
  EXPECT_EQ(absoluteRangeRef("x"), "");
}

}  // namespace
}  // namespace brivane::io
