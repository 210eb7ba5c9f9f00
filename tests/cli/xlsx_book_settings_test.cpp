// What a workbook sets is kept when recalc saves over its file: every relationship, workbook element and
// workbook extension the lists call a setting is written back as the file held it (an outside reader,
// tools/xlsx_kept_oracle.py, compares the parts before and after), and the walk over the lists fails
// for a setting no fixture here brings back and no list names as rebuilt. Precision as displayed keeps
// the file's values; custom document properties and custom XML come back byte for byte, from the
// transitional form and from the strict one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/ascii.h"
#include "io/xlsx/read/content_account.h"
#include "io/xlsx/xlsx_fixture.h"
#include "render/pdf/pdf_oracle.h"

namespace brivane::cli::testing {
namespace {

using core::Json;
using io::ContentEntry;
using io::ContentRole;

// Builds .xlsx packages part by part, lets recalc save over them and has an outside script compare
// each saved file with a copy set aside first. keptRows describes each setting with its XML,
// relationships, parts and check; packageOf folds the rows into one package, recalcOver writes it
// twice and runs the command, and differences passes both files and the checks to the script,
// whose empty list means nothing was lost. The first test also walks the reader's own lists, so a
// setting added there needs a row here. The other two tests write their packages out by hand.
constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Ends in a slash because callers append the short type, as in worksheet or customXml.
constexpr std::string_view kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Spelled out whole because it does not begin with kRelTypes. The strict package below uses the
// same type, unlike its other relationships.
constexpr std::string_view kCoreType = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

// Says which of the reader's three lists a row answers for. It also steers packageOf: the XML of
// WorkbookExtensions rows is gathered into the extLst, and that of other rows goes straight into
// the workbook element.
enum class List { Relationships, WorkbookElements, WorkbookExtensions };

// A relationship a row brings: from the package or from the workbook part.
struct Rel {
  // True puts the relationship in xl/_rels/workbook.xml.rels, false in _rels/.rels.
  bool fromWorkbook;
  std::string type;  // the whole Type
  std::string target;
};

// One setting of the lists with what brings it into the fixture, and the oracle's check that it
// came back. Workbook elements stand in the file form's order, the extension entries in the extLst.
struct KeptRow {
  List list;
  // Must match the name in the reader's list, apart from ASCII case; the walk in the first test
  // looks rows up by it.
  std::string_view name;
  std::string xml;  // the element, or the ext entry
  // Whether the element goes before the sheets element or after it. Within each side packageOf
  // keeps the order of the rows. It has no effect on extension rows.
  bool beforeSheets = false;
  std::vector<Rel> rels;
  // Content by package path, written without a leading slash; packageOf adds the slash where the
  // content types need one.
  std::map<std::string, std::string> parts;
  std::vector<std::pair<std::string, std::string>> contentTypes;  // part name, content type
  // One or more objects separated by commas, without the enclosing brackets: the test joins the
  // rows' checks with commas and differences adds the brackets. An empty check would leave a stray
  // comma and break the JSON.
  std::string check;  // JSON
};

// `more` is pasted in right after the child's closing quote, so it has to start with its own
// comma. For workbookPr with ,"ignore":["defaultThemeVersion"] the result is
// {"part":"xl/workbook.xml","child":"workbookPr","ignore":["defaultThemeVersion"]}.
std::string workbookCheck(std::string_view child, std::string_view more = "") {
  return R"({"part":"xl/workbook.xml","child":")" + std::string(child) + "\"" + std::string(more) + "}";
}

// All rows end up in one workbook, and their order is the order of its elements. A new workbook
// element therefore has to be inserted at the place the schema gives it, not added at the end.
// Relationship rows have no XML, so their place does not affect the workbook.
std::vector<KeptRow> keptRows() {
  // lastModifiedBy and modified are present but are not among the names checked below, so the test
  // says nothing about what a save does with them. The escaped ampersand and the accented letter
  // make the text depend on correct escaping and encoding.
  const std::string coreXml =
      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>Presupuesto 2024</dc:title>"
      "<dc:subject>Cuentas &amp; gastos</dc:subject><dc:creator>Ana Ruiz</dc:creator><cp:keywords>gastos, año</cp:keywords>"
      "<dc:description>Para la junta</dc:description><cp:lastModifiedBy>Luis</cp:lastModifiedBy>"
      "<cp:revision>7</cp:revision><dcterms:created xsi:type=\"dcterms:W3CDTF\">2021-03-04T05:06:07Z</dcterms:created>"
      "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2022-01-02T03:04:05Z</dcterms:modified>"
      "<cp:category>Finanzas</cp:category><cp:contentStatus>Borrador</cp:contentStatus>"
      "<cp:lastPrinted>2021-05-06T07:08:09Z</cp:lastPrinted></cp:coreProperties>";
  // Just Manager, Company and HyperlinkBase are checked; Application, DocSecurity and AppVersion
  // may differ after the save without failing the test.
  const std::string appXml =
      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
      "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><Manager>Marta</Manager>"
      "<Company>Ejemplo S.A.</Company><HyperlinkBase>http://intranet/docs/</HyperlinkBase>"
      "<AppVersion>16.0300</AppVersion></Properties>";
  std::vector<std::string> coreChecks;
  for (const char* name : {"title", "subject", "creator", "keywords", "description", "revision", "created", "category",
                           "contentStatus", "lastPrinted"}) {
    coreChecks.push_back(R"({"part":"docProps/core.xml","child":")" + std::string(name) + "\"}");
  }
  // Joined with a comma before each object but the first, which is recognised by the string still
  // being empty. The core checks are joined in the same way below.
  std::string appChecks;
  for (const char* name : {"Manager", "Company", "HyperlinkBase"}) {
    appChecks += std::string(appChecks.empty() ? "" : ",") + R"({"part":"docProps/app.xml","child":")" + name + "\"}";
  }
  std::string joinedCore;
  for (const std::string& check : coreChecks) joinedCore += (joinedCore.empty() ? "" : ",") + check;
  // Compared as bytes, so it must not be parsed and written again: even adding an XML declaration,
  // which it lacks, would count as a change.
  const std::string customXml =
      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><property "
      "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Clasificación\"><vt:lpwstr>Interna"
      "</vt:lpwstr></property></Properties>";
  // The line break after the declaration is CR LF. An XML parser turns that into LF, so this part
  // can come back byte for byte only if its bytes are carried over and not rebuilt from parsed
  // content.
  const std::string item = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<datos xmlns=\"urn:ejemplo\"><v a=\"1\">á</v></datos>";
  const std::string itemProps =
      "<ds:datastoreItem ds:itemID=\"{6E1B8F2A-1C2D-4E5F-8A9B-0C1D2E3F4A5B}\" "
      "xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\"><ds:schemaRefs/></ds:datastoreItem>";
  // A second step of relationships: the workbook points to item1.xml, and this part, stored as
  // customXml/_rels/item1.xml.rels, points on to itemProps1.xml in the same folder. Keeping just
  // what the workbook names directly would lose the properties.
  const std::string itemRels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXmlProps\" "
      "Target=\"itemProps1.xml\"/></Relationships>";
  // The opening of a check, left unfinished on purpose: each extension row appends its own uri,
  // the closing quote and the brace.
  const std::string ext =
      "{\"part\":\"xl/workbook.xml\",\"ext\":\"";
  // Rows are filled by position, in the order of KeptRow's fields. Sheets are referred to in two
  // ways: localSheetId and activeTab count from 0 by position, while activeSheetId="9" is the
  // sheetId of Resumen, so that check lists it under sheetRefs. The extension with the x: prefix
  // declares its inner namespace on the child, the others on the ext element, so both placements
  // are covered.
  return {
      {List::WorkbookElements, "fileSharing",
       "<fileSharing readOnlyRecommended=\"1\" userName=\"Ana Ruiz\" reservationPassword=\"CC3D\" "
       "algorithmName=\"SHA-512\" hashValue=\"q0vM+/w=\" saltValue=\"c2FsdA==\" spinCount=\"100000\"/>",
       true, {}, {}, {}, workbookCheck("fileSharing")},
      {List::WorkbookElements, "workbookPr",
       "<workbookPr codeName=\"EsteLibro\" filterPrivacy=\"1\" showObjects=\"placeholders\" backupFile=\"1\" "
       "updateLinks=\"never\" defaultThemeVersion=\"164011\"/>",
       true, {}, {}, {}, workbookCheck("workbookPr", R"(,"ignore":["defaultThemeVersion"])")},
      {List::WorkbookElements, "workbookProtection",
       "<workbookProtection workbookPassword=\"CC3D\" lockStructure=\"1\" lockWindows=\"1\"/>", true, {}, {}, {},
       workbookCheck("workbookProtection")},
      {List::WorkbookElements, "bookViews",
       "<bookViews><workbookView xWindow=\"-120\" yWindow=\"-120\" windowWidth=\"29040\" windowHeight=\"15720\" "
       "tabRatio=\"742\" firstSheet=\"1\" activeTab=\"1\" showSheetTabs=\"0\"/><workbookView xWindow=\"100\" "
       "yWindow=\"50\" windowWidth=\"800\" windowHeight=\"600\" activeTab=\"0\" visibility=\"hidden\"/></bookViews>",
       true, {}, {}, {}, workbookCheck("bookViews")},
      // Read, and written back with what each name sets: a hidden flag, a comment, an advanced filter's
      // built-in names on a sheet without an autofilter.
      {List::WorkbookElements, "definedNames",
       "<definedNames><definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">Datos!$A$1:$B$9"
       "</definedName><definedName name=\"_xlnm.Criteria\" localSheetId=\"0\">Datos!$D$1:$D$2</definedName>"
       "<definedName name=\"_xlnm.Extract\" localSheetId=\"0\">Datos!$F$1:$G$1</definedName>"
       "<definedName name=\"Tasa\" hidden=\"1\" comment=\"Interés anual\" description=\"Tipo\">Resumen!$B$1"
       "</definedName><definedName name=\"Local\" localSheetId=\"1\" comment=\"Solo aquí\">Resumen!$C$1"
       "</definedName></definedNames>",
       false, {}, {}, {}, workbookCheck("definedNames", R"(,"unordered":true)")},
      {List::WorkbookElements, "calcPr",
       "<calcPr calcId=\"191029\" calcMode=\"manual\" fullCalcOnLoad=\"1\" refMode=\"R1C1\" iterate=\"1\" "
       "iterateCount=\"7\" iterateDelta=\"0.5\" fullPrecision=\"0\" calcOnSave=\"0\" concurrentCalc=\"0\" "
       "concurrentManualCount=\"2\" forceFullCalc=\"1\"/>",
       false, {}, {}, {}, workbookCheck("calcPr")},
      {List::WorkbookElements, "oleSize", "<oleSize ref=\"A1:D20\"/>", false, {}, {}, {}, workbookCheck("oleSize")},
      {List::WorkbookElements, "customWorkbookViews",
       "<customWorkbookViews><customWorkbookView name=\"Resumen\" guid=\"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}\" "
       "maximized=\"1\" windowWidth=\"1000\" windowHeight=\"600\" activeSheetId=\"9\" showComments=\"commNone\" "
       "includePrintSettings=\"0\"/></customWorkbookViews>",
       false, {}, {}, {}, workbookCheck("customWorkbookViews", R"(,"sheetRefs":["activeSheetId"])")},
      {List::WorkbookElements, "smartTagPr", "<smartTagPr embed=\"1\" show=\"noIndicator\"/>", false, {}, {}, {},
       workbookCheck("smartTagPr")},
      {List::WorkbookElements, "smartTagTypes",
       "<smartTagTypes><smartTagType namespaceUri=\"urn:schemas-microsoft-com:office:smarttags\" name=\"PersonName\" "
       "url=\"http://ejemplo.com/\"/></smartTagTypes>",
       false, {}, {}, {}, workbookCheck("smartTagTypes")},
      {List::WorkbookElements, "webPublishing",
       "<webPublishing css=\"0\" vml=\"1\" targetScreenSize=\"1024x768\" dpi=\"120\" codePage=\"1252\" "
       "characterSet=\"iso-8859-1\"/>",
       false, {}, {}, {}, workbookCheck("webPublishing")},
      {List::WorkbookElements, "fileRecoveryPr", "<fileRecoveryPr autoRecover=\"0\"/><fileRecoveryPr repairLoad=\"1\"/>",
       false, {}, {}, {}, workbookCheck("fileRecoveryPr")},
      {List::WorkbookExtensions, "{140A7094-0E35-4892-8432-C4D2E57EDEB5}",
       "<ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\" "
       "xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\"><x15:workbookPr "
       "chartTrackingRefBase=\"1\"/></ext>",
       false, {}, {}, {}, ext + "{140A7094-0E35-4892-8432-C4D2E57EDEB5}\"}"},
      {List::WorkbookExtensions, "{79F54976-1DA5-4618-B147-4CDE4B953A38}",
       "<x:ext uri=\"{79F54976-1DA5-4618-B147-4CDE4B953A38}\" xmlns:x=\"" + std::string(kMain) +
           "\"><x14:workbookPr defaultImageDpi=\"220\" "
           "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"/></x:ext>",
       false, {}, {}, {}, ext + "{79F54976-1DA5-4618-B147-4CDE4B953A38}\"}"},
      {List::WorkbookExtensions, "{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}",
       "<ext uri=\"{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}\" "
       "xmlns:xcalcf=\"http://schemas.microsoft.com/office/spreadsheetml/2018/calcfeatures\"><xcalcf:calcFeatures>"
       "<xcalcf:feature name=\"microsoft.com:RD\"/><xcalcf:feature name=\"microsoft.com:FV\"/></xcalcf:calcFeatures>"
       "</ext>",
       false, {}, {}, {}, ext + "{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}\"}"},
      {List::WorkbookExtensions, "{7626C862-2A13-11E5-B345-FEFF819CDC9F}",
       "<ext uri=\"{7626C862-2A13-11E5-B345-FEFF819CDC9F}\" xmlns:loext=\"http://schemas.libreoffice.org/\">"
       "<loext:extCalcPr stringRefSyntax=\"CalcA1ExcelA1\"/></ext>",
       false, {}, {}, {}, ext + "{7626C862-2A13-11E5-B345-FEFF819CDC9F}\"}"},
      {List::Relationships, "core-properties", "", false,
       {{false, std::string(kCoreType), "docProps/core.xml"}},
       {{"docProps/core.xml", coreXml}},
       {{"docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"}},
       joinedCore},
      {List::Relationships, "extended-properties", "", false,
       {{false, std::string(kRelTypes) + "extended-properties", "docProps/app.xml"}},
       {{"docProps/app.xml", appXml}},
       {{"docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml"}},
       appChecks},
      {List::Relationships, "custom-properties", "", false,
       {{false, std::string(kRelTypes) + "custom-properties", "docProps/custom.xml"}},
       {{"docProps/custom.xml", customXml}},
       {{"docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml"}},
       R"({"part":"docProps/custom.xml","bytes":true,"from":"_rels/.rels","type":"custom-properties"})"},
      {List::Relationships, "customXml", "", false,
       {{true, std::string(kRelTypes) + "customXml", "../customXml/item1.xml"}},
       {{"customXml/item1.xml", item}, {"customXml/itemProps1.xml", itemProps}, {"customXml/_rels/item1.xml.rels", itemRels}},
       {{"customXml/itemProps1.xml", "application/vnd.openxmlformats-officedocument.customXmlProperties+xml"}},
       R"({"part":"customXml/item1.xml","bytes":true,"from":"xl/_rels/workbook.xml.rels","type":"customXml"},)"
       R"({"part":"customXml/itemProps1.xml","bytes":true},{"part":"customXml/_rels/item1.xml.rels","bytes":true})"},
  };
}

// Ids follow the position, starting at rId1, so the order of the list matters to whoever refers to
// them. Types and targets are inserted as given and must already be fit for an XML attribute.
std::string relationshipsXml(const std::vector<std::pair<std::string, std::string>>& typeAndTarget) {
  std::string xml = std::string(io::fixture::kXmlHead) +
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (std::size_t i = 0; i < typeAndTarget.size(); ++i) {
    xml += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + typeAndTarget[i].first + "\" Target=\"" +
           typeAndTarget[i].second + "\"/>";
  }
  return xml + "</Relationships>";
}

// The stored value agrees with the formula, 2*3 = 6, so recalculating does not change it. The
// single formula is also the one counted in the strict test's output.
const std::string kCells =
    "<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><f>A1*3</f><v>6</v></c></row></sheetData>";

// The rows in one package of two sheets, numbered 5 and 9 as the file has them.
std::string packageOf(const std::vector<KeptRow>& rows) {
  // Elements before the sheets, elements after them and extension entries are collected apart,
  // because the rows come in one list but the workbook needs them in three places.
  std::string head;
  std::string tail;
  std::string extensions;
  std::vector<std::pair<std::string, std::string>> rootRels{{std::string(kRelTypes) + "officeDocument", "xl/workbook.xml"}};
  // The worksheets must stay first: the workbook below names them rId1 and rId2, and
  // relationshipsXml numbers by position. Relationships brought by rows follow, so customXml
  // becomes rId3.
  std::vector<std::pair<std::string, std::string>> workbookRels{{std::string(kRelTypes) + "worksheet", "worksheets/sheet1.xml"},
                                                                {std::string(kRelTypes) + "worksheet", "worksheets/sheet2.xml"}};
  std::string overrides;
  io::fixture::XlsxFixture fixture;
  for (const KeptRow& row : rows) {
    if (row.list == List::WorkbookExtensions) {
      extensions += row.xml;
    } else {
      (row.beforeSheets ? head : tail) += row.xml;
    }
    // The condition picks which list to append to; the relationship itself keeps its type and
    // target unchanged.
    for (const Rel& rel : row.rels) (rel.fromWorkbook ? workbookRels : rootRels).emplace_back(rel.type, rel.target);
    for (const auto& [name, content] : row.parts) fixture.parts[name] = content;
    for (const auto& [name, type] : row.contentTypes) {
      // Part names in the content types start with a slash. A part without an entry, such as
      // customXml/item1.xml, falls under the default for its xml extension.
      overrides += "<Override PartName=\"/" + name + "\" ContentType=\"" + type + "\"/>";
    }
  }
  // All entries share a single extLst, which the schema wants as the last child of the workbook.
  // Without extensions the element is left out.
  if (!extensions.empty()) tail += "<extLst>" + extensions + "</extLst>";
  // Set after the loop, so these parts replace anything a row may have stored under the same name.
  fixture.parts["xl/worksheets/sheet1.xml"] = io::fixture::worksheetXml(kCells);
  fixture.parts["xl/worksheets/sheet2.xml"] = io::fixture::worksheetXml(kCells);
  // The sheetIds 5 and 9 differ from the positions 1 and 2, so a reference by id cannot pass for
  // one by position. If a save renumbers the sheets, activeSheetId has to follow Resumen.
  fixture.parts["xl/workbook.xml"] =
      std::string(io::fixture::kXmlHead) + "<workbook xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" +
      std::string(io::fixture::kRelNs) + "\">" + head +
      "<sheets><sheet name=\"Datos\" sheetId=\"5\" r:id=\"rId1\"/><sheet name=\"Resumen\" sheetId=\"9\" r:id=\"rId2\"/>"
      "</sheets>" + tail + "</workbook>";
  fixture.parts["xl/_rels/workbook.xml.rels"] = relationshipsXml(workbookRels);
  fixture.parts["_rels/.rels"] = relationshipsXml(rootRels);
  fixture.parts["[Content_Types].xml"] =
      std::string(io::fixture::kXmlHead) +
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>" +
      overrides + "</Types>";
  return fixture.zip();
}

// Tries the import with /usr/bin/python3 and goes by the exit status. If that interpreter does not
// exist the command fails too, and the answer is false.
bool haveOpenpyxl() { return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0; }

class CliBookSettings : public CliFolderTest {
 protected:
  // The oracle's failures for the checks, between the original and the file recalc saved over.
  std::string differences(const std::string& original, const std::string& saved, const std::string& checks) {
    // Adds the brackets the rows' checks lack. Each call overwrites the same checks.json.
    writeBytes(dir / "checks.json", "[" + checks + "]");
    // Prefers the interpreter that haveOpenpyxl asks, so --openpyxl is passed only when that same
    // python can import the module. Without the module the comparison still runs, just without
    // that option.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const render::testing::CommandOutput out = render::testing::runCommand(
        python + " " + render::testing::quoted(std::filesystem::path(BRIVANE_SOURCE_DIR) / "tools" / "xlsx_kept_oracle.py") +
        " " + render::testing::quoted(dir / original) + " " + render::testing::quoted(dir / saved) + " " +
        render::testing::quoted(dir / "checks.json") + (haveOpenpyxl() ? " --openpyxl" : ""));
    // EXPECT and not ASSERT, since gtest's ASSERT macros cannot be used in a function that returns
    // a value. The text is returned even after a failure.
    EXPECT_EQ(out.code, 0) << out.text;
    return out.text;
  }

  // Writes the package as `file` (and a copy as the original), runs recalc over it; the run.
  RunResult recalcOver(const std::string& file, const std::string& bytes) {
    // recalc replaces `file`, so this copy is the only record of the state before it. The prefix
    // goes in front of the whole argument, which therefore has to be a plain file name without a
    // folder.
    writeBytes(dir / ("original_" + file), bytes);
    writeBytes(dir / file, bytes);
    return run({"recalc", file});
  }
};

TEST_F(CliBookSettings, EverySettingOfTheWorkbookListsComesBack) {
  const std::vector<KeptRow> rows = keptRows();
  // Goes through one of the reader's lists and demands a row for each entry whose role is Setting;
  // entries with other roles are passed over. It shows only that a row exists. Whether the setting
  // survives is for the comparison further down.
  const auto walk = [&](List list, std::span<const ContentEntry> entries) {
    for (const ContentEntry& entry : entries) {
      if (entry.role.role != ContentRole::Role::Setting) continue;
      // A sheet's printer settings come back through its page setup: CliSheetSettings brings them.
      const bool ofASheet = list == List::Relationships && entry.name == "printerSettings";
      // The list has to match as well as the name, so a workbook element cannot stand in for a
      // relationship of the same name.
      const bool brought = ofASheet || std::any_of(rows.begin(), rows.end(), [&](const KeptRow& row) {
                             return row.list == list && core::equalsIgnoringAsciiCase(row.name, entry.name);
                           });
      // EXPECT lets the walk go on, so one run names all the settings that lack a row.
      EXPECT_TRUE(brought) << entry.name << ": a setting neither written back by a fixture here nor named as rebuilt";
    }
  };
  walk(List::Relationships, io::relationshipEntries());
  walk(List::WorkbookElements, io::workbookElementEntries());
  walk(List::WorkbookExtensions, io::workbookExtensionEntries());

  // The settings are saved together in one package, so one that disturbs another shows up here
  // too.
  const RunResult r = recalcOver("libro.xlsx", packageOf(rows));
  // Has to stop the test: a recalc that failed and left the file alone would leave two equal
  // files, and the comparison would find no difference.
  ASSERT_EQ(r.code, 0) << r.err;
  std::string checks;
  for (const KeptRow& row : rows) checks += (checks.empty() ? "" : ",") + row.check;
  EXPECT_EQ(differences("original_libro.xlsx", "libro.xlsx", checks), "[]\n");
}


// Precision as displayed: A2 = A1/3 is shown 0.00 and kept as 0.33, so A3 = A2*3 holds 0.99 in its file,
// which LibreOffice computes too; a formula without a value is computed.
TEST_F(CliBookSettings, PrecisionAsDisplayedKeepsTheFilesValues) {
  io::fixture::XlsxFixture fixture;
  // A2 uses style 1, the second cellXfs entry, whose number format 2 is 0.00. With full precision
  // A3 would be 1/3*3 = 1, so 0.99 tells the two ways of computing apart. A4 has no stored value
  // to keep.
  fixture.sheets = {{"Hoja1", io::fixture::sheetDataXml(
                                  "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                  "<row r=\"2\"><c r=\"A2\" s=\"1\"><f>A1/3</f><v>0.33</v></c></row>"
                                  "<row r=\"3\"><c r=\"A3\"><f>A2*3</f><v>0.99</v></c></row>"
                                  "<row r=\"4\"><c r=\"A4\"><f>A1*2</f></c></row>")}};
  fixture.workbookExtra = "<calcPr calcId=\"191029\" fullPrecision=\"0\"/>";
  // Ties the style sheet to the workbook; without it, s="1" on A2 would have no format to point
  // to.
  fixture.workbookRels = {{"rId9", "styles", "styles.xml"}};
  fixture.parts["xl/styles.xml"] =
      "<styleSheet xmlns=\"" + std::string(kMain) + "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Aptos\"/>"
      "</font></fonts><fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><borders "
      "count=\"1\"><border/></borders><cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
      "borderId=\"0\"/><xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyNumberFormat=\"1\"/>"
      "</cellXfs></styleSheet>";
  const RunResult r = recalcOver("precision.xlsx", fixture.zip());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("precisión de pantalla"), std::string::npos) << r.err;
  // The output uses a decimal comma. The stored 0.99 must survive the recalc, while A4 is worked
  // out as 1*2.
  EXPECT_EQ(eval("precision.xlsx", "A3"), "0,99\n");
  EXPECT_EQ(eval("precision.xlsx", "A4"), "2\n");
  // A changed fullCalcOnLoad is accepted here, but the other attributes must return,
  // fullPrecision="0" among them: without it the book would be computed with full precision from
  // then on.
  EXPECT_EQ(differences("original_precision.xlsx", "precision.xlsx", workbookCheck("calcPr", R"(,"ignore":["fullCalcOnLoad"])")),
            "[]\n");
}

// A package of the strict form, whose relationship types and namespaces are its own: recalc saves over
// it, and its properties and custom XML come back byte for byte.
TEST_F(CliBookSettings, StrictFormIsSavedWithItsProperties) {
  // Strict type names differ in their last part as well as their base: customProperties here,
  // custom-properties in the transitional form. Swapping the base alone would not recognise them.
  const std::string strict = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
  const std::string customXml =
      "<Properties xmlns=\"http://purl.oclc.org/ooxml/officeDocument/customProperties\" "
      "xmlns:vt=\"http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes\"><property "
      "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Build\"><vt:lpwstr>16.0.1</vt:lpwstr>"
      "</property></Properties>";
  io::fixture::XlsxFixture fixture;
  // Written out whole instead of through packageOf, whose namespaces and types are transitional.
  // The worksheet, core.xml and app.xml have no content type entry of their own and fall under the
  // xml default, so what they are is told by their relationships.
  fixture.parts = {
      {"_rels/.rels", relationshipsXml({{strict + "officeDocument", "xl/workbook.xml"},
                                        {std::string(kCoreType), "docProps/core.xml"},
                                        {strict + "extendedProperties", "docProps/app.xml"},
                                        {strict + "customProperties", "docProps/custom.xml"}})},
      {"xl/workbook.xml",
       std::string(io::fixture::kXmlHead) +
           "<workbook xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\" "
           "xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\" conformance=\"strict\">"
           "<workbookPr/><sheets><sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", relationshipsXml({{strict + "worksheet", "worksheets/sheet1.xml"},
                                                       {strict + "customXml", "../customXml/item1.xml"}})},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\">" + kCells + "</worksheet>"},
      {"docProps/core.xml",
       "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Estricto</dc:title></cp:coreProperties>"},
      {"docProps/app.xml",
       "<Properties xmlns=\"http://purl.oclc.org/ooxml/officeDocument/extendedProperties\"><Company>Ejemplo</Company>"
       "</Properties>"},
      {"docProps/custom.xml", customXml},
      {"customXml/item1.xml", "<b:Sources xmlns:b=\"http://purl.oclc.org/ooxml/officeDocument/bibliography\"/>"},
      {"customXml/_rels/item1.xml.rels", relationshipsXml({{strict + "customXmlProps", "itemProps1.xml"}})},
      {"customXml/itemProps1.xml",
       "<ds:datastoreItem ds:itemID=\"{1}\" xmlns:ds=\"http://purl.oclc.org/ooxml/officeDocument/customXml\"/>"},
      {"[Content_Types].xml",
       std::string(io::fixture::kXmlHead) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/docProps/custom.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>"
           "<Override PartName=\"/customXml/itemProps1.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.customXmlProperties+xml\"/></Types>"},
  };
  const RunResult r = recalcOver("estricto.xlsx", fixture.zip());
  ASSERT_EQ(r.code, 0) << r.err;
  // The exact text shows that the strict sheet was really read: its one formula, B1, was found and
  // computed without errors.
  EXPECT_EQ(r.out, "recalculated 1 formulas: 0 with errors, 0 circular\nsaved estricto.xlsx\n");
  EXPECT_EQ(eval("estricto.xlsx", "B1"), "6\n");
  // The custom properties and the three custom XML parts are compared as bytes, while the core and
  // extended properties are compared by one child each, title and Company. Checks with from and
  // type also name the relationships part and the short type that lead to the part.
  EXPECT_EQ(differences("original_estricto.xlsx", "estricto.xlsx",
                        R"({"part":"docProps/custom.xml","bytes":true,"from":"_rels/.rels","type":"custom-properties"},)"
                        R"({"part":"customXml/item1.xml","bytes":true,"from":"xl/_rels/workbook.xml.rels","type":"customXml"},)"
                        R"({"part":"customXml/itemProps1.xml","bytes":true},)"
                        R"({"part":"customXml/_rels/item1.xml.rels","bytes":true},)"
                        R"({"part":"docProps/core.xml","child":"title"},{"part":"docProps/app.xml","child":"Company"})"),
            "[]\n");
}

}  // namespace
}  // namespace brivane::cli::testing
