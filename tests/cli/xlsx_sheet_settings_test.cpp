// A save over the input keeps every setting and look of a worksheet as the file held it: each element and
// extension entry that the lists take for a setting or a look is in a workbook here, `recalc FILE`
// saves over it, and python's own XML reader finds the saved element equal to the original (ids of
// printer settings, fonts and differential styles compared by what they name). A row of the lists with
// no such fixture fails, unless it is data the program makes anew on every save. Workbooks as openpyxl
// writes them keep what openpyxl reads of their settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "io/xlsx/read/content_account.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::FixtureRel;
using io::fixture::typedRelationshipsXml;
using io::fixture::worksheetXml;
using io::fixture::XlsxFixture;

// Serves both as the XML namespace bound to the mx prefix and, in the older entry, as the ext uri
// and so as the name looked up in the lists. Changing it changes the fixture's XML and its lookup
// key together.
constexpr std::string_view kMacNamespace = "http://schemas.microsoft.com/office/mac/excel/2008/main";

// One element of a worksheet as a file holds it, by the name the lists give it.
struct Setting {
  // The local element name, or the uri attribute for an extension entry. It has to match both the
  // entry name in the io lists and the key the compare script builds, since the test joins all
  // three by this text.
  std::string name;
  // Inserted into the worksheet unparsed. An extension entry brings its own extLst wrapper, so a
  // sheet has room for one such entry, placed last.
  std::string xml;
};

// Sheet 1 holds one of each element, in the file form's order (the cells between sheetFormatPr and
// sheetCalcPr); each extension entry is in the sheet its form names.
std::vector<Setting> firstSheetSettings() {
  // The order here is the order in the saved sheet, because the strings are simply concatenated.
  // The ids inside point at other parts built by settingsBook: pageSetup uses rId1 and the custom
  // view rId2 for printer settings, phoneticPr uses font 1, and the colour sort condition uses
  // differential style 0. Renumbering any of those means changing both places.
  return {
      {"sheetPr",
       "<sheetPr codeName=\"HojaVentas\" filterMode=\"0\" published=\"0\"><tabColor theme=\"4\" tint=\"0.3999\"/>"
       "<outlinePr summaryBelow=\"0\" summaryRight=\"0\" showOutlineSymbols=\"0\"/>"
       "<pageSetUpPr autoPageBreaks=\"0\" fitToPage=\"1\"/></sheetPr>"},
      {"sheetViews",
       "<sheetViews><sheetView showFormulas=\"1\" showGridLines=\"0\" showRowColHeaders=\"0\" showZeros=\"0\" "
       "tabSelected=\"1\" showRuler=\"0\" showOutlineSymbols=\"0\" showWhiteSpace=\"0\" view=\"pageLayout\" "
       "topLeftCell=\"A1\" zoomScale=\"85\" zoomScaleNormal=\"90\" zoomScalePageLayoutView=\"85\" workbookViewId=\"0\">"
       "<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" activePane=\"bottomRight\" state=\"frozen\"/>"
       "<selection pane=\"topRight\" activeCell=\"B1\" sqref=\"B1\"/><selection pane=\"bottomLeft\" activeCell=\"A3\" "
       "sqref=\"A3\"/><selection pane=\"bottomRight\" activeCell=\"C4\" sqref=\"F6 C4:D5\"/></sheetView></sheetViews>"},
      {"sheetFormatPr",
       "<sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"16\" customHeight=\"1\" thickTop=\"1\" "
       "outlineLevelCol=\"1\"/>"},
      {"sheetCalcPr", "<sheetCalcPr fullCalcOnLoad=\"1\"/>"},
      {"sheetProtection",
       "<sheetProtection password=\"CC3D\" sheet=\"1\" objects=\"1\" scenarios=\"1\" formatCells=\"0\" "
       "selectLockedCells=\"1\"/>"},
      {"sortState",
       "<sortState ref=\"A2:B5\" caseSensitive=\"1\"><sortCondition descending=\"1\" ref=\"B2:B5\"/>"
       "<sortCondition sortBy=\"cellColor\" ref=\"A2:A5\" dxfId=\"0\"/></sortState>"},
      {"customSheetViews",
       "<customSheetViews><customSheetView guid=\"{8F0C2B4A-5D3E-4C2B-9A1E-2B3C4D5E6F70}\" scale=\"90\" "
       "showGridLines=\"0\" fitToPage=\"1\" hiddenRows=\"1\" topLeftCell=\"A2\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
       "activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" activeCell=\"B3\" sqref=\"B3\"/>"
       "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"4\" max=\"16383\" man=\"1\"/></rowBreaks>"
       "<pageMargins left=\"0.5\" right=\"0.5\" top=\"0.5\" bottom=\"0.5\" header=\"0.3\" footer=\"0.3\"/>"
       "<pageSetup orientation=\"landscape\" r:id=\"rId2\"/><headerFooter><oddHeader>&amp;CVista</oddHeader>"
       "</headerFooter></customSheetView></customSheetViews>"},
      {"phoneticPr", "<phoneticPr fontId=\"1\" type=\"noConversion\"/>"},
      {"printOptions", "<printOptions headings=\"1\" gridLines=\"1\" horizontalCentered=\"1\" verticalCentered=\"1\"/>"},
      {"pageMargins", "<pageMargins left=\"0.25\" right=\"0.3\" top=\"1.1\" bottom=\"0.9\" header=\"0.2\" footer=\"0.25\"/>"},
      {"pageSetup",
       "<pageSetup paperSize=\"8\" scale=\"85\" firstPageNumber=\"3\" fitToHeight=\"2\" pageOrder=\"overThenDown\" "
       "orientation=\"landscape\" blackAndWhite=\"1\" draft=\"1\" cellComments=\"atEnd\" useFirstPageNumber=\"1\" "
       "errors=\"dash\" horizontalDpi=\"600\" verticalDpi=\"600\" copies=\"2\" r:id=\"rId1\"/>"},
      {"headerFooter",
       "<headerFooter differentOddEven=\"1\" differentFirst=\"1\" scaleWithDoc=\"0\" alignWithMargins=\"0\">"
       "<oddHeader>&amp;L&amp;\"Arial,Negrita\"Informe &amp;D&amp;RPágina &amp;P de &amp;N</oddHeader>"
       "<oddFooter>&amp;C Confidencial </oddFooter><evenHeader>&amp;RPar</evenHeader><evenFooter>&amp;LPie par"
       "</evenFooter><firstHeader>&amp;CPortada</firstHeader><firstFooter>&amp;C&amp;F</firstFooter></headerFooter>"},
      {"rowBreaks",
       "<rowBreaks count=\"2\" manualBreakCount=\"1\"><brk id=\"3\" max=\"16383\" man=\"1\"/><brk id=\"20\" "
       "max=\"16383\"/></rowBreaks>"},
      {"colBreaks", "<colBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"1\" max=\"1048575\" man=\"1\"/></colBreaks>"},
      {"cellWatches", "<cellWatches><cellWatch r=\"B1\"/><cellWatch r=\"B5\"/></cellWatches>"},
      {"ignoredErrors",
       "<ignoredErrors><ignoredError sqref=\"A1:A5\" numberStoredAsText=\"1\"/><ignoredError sqref=\"B2\" "
       "formula=\"1\"/></ignoredErrors>"},
      {"{64002731-A6B0-56B0-2670-7721B7C09600}",
       "<extLst><ext uri=\"{64002731-A6B0-56B0-2670-7721B7C09600}\" xmlns:mx=\"" + std::string(kMacNamespace) +
           "\"><mx:PLV Mode=\"1\" OnePage=\"0\" WScale=\"0\"/></ext></extLst>"},
  };
}

// B1 carries a stale cached 0 and B5 has no cached value at all, so the book holds formulas that
// still need computing. With A5 at 5, A5*3 gives the 15 that the test reads at its end.
constexpr std::string_view kCells =
    "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>A1*3</f><v>0</v></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"5\"><c r=\"A5\"><v>5</v></c><c r=\"B5\"><f>A5*3</f></c></row>"
    "</sheetData>";

// The older form of Excel for Mac's entry, its prefix declared on the worksheet.
const Setting kOlderMacEntry{
    std::string(kMacNamespace),
    "<extLst><ext uri=\"" + std::string(kMacNamespace) + "\"><mx:PLV Mode=\"0\" OnePage=\"1\" WScale=\"75\"/></ext>"
    "</extLst>"};

// The explicit length 9 (two control bytes plus the seven letters of "printer") is needed because
// the literal starts with a NUL; without it the string would be built empty. With the tag and 200
// filler bytes each blob is 210 bytes, and the tag alone tells one from the other.
std::string printerBytes(char tag) { return std::string("\x00\x01printer", 9) + tag + std::string(200, '\x7f'); }

// Builds the same book on each call, which lets the test write one copy to be saved over and
// another to compare with. Sheet 1 is joined from the settings list; sheet 2 is written out by
// hand because its mx prefix must sit on the worksheet element itself.
XlsxFixture settingsBook() {
  std::string first;
  for (const Setting& setting : firstSheetSettings()) {
    // The cells go in just ahead of sheetCalcPr, which puts them after sheetFormatPr. That entry
    // is the marker: if it were renamed or removed from the list, sheet 1 would have no cells.
    if (setting.name == "sheetCalcPr") first += kCells;
    first += setting.xml;
  }
  XlsxFixture book;
  book.sheets = {{"Ventas", worksheetXml(first)},
                 {"Otra", std::string(io::fixture::kXmlHead) + "<worksheet xmlns=\"" + std::string(io::fixture::kMainNs) +
                              "\" xmlns:mx=\"" + std::string(kMacNamespace) + "\"><sheetData/>" + kOlderMacEntry.xml +
                              "</worksheet>"}};
  // Excel for Mac's stamp of the saving program, in both forms: the workbook's own.
  book.workbookExtra = "<extLst><ext uri=\"{7523E5D3-25F3-A5E0-1632-64F254C22452}\" xmlns:mx=\"" +
                       std::string(kMacNamespace) + "\"><mx:ArchID Flags=\"2\"/></ext><ext uri=\"" +
                       std::string(kMacNamespace) + "\" xmlns:mx=\"" + std::string(kMacNamespace) +
                       "\"><mx:ArchID Flags=\"2\"/></ext></extLst>";
  book.workbookRels = {{"rId9", "styles", "styles.xml"}};
  // Font 1 differs from the default font 0 in both name and size, so a phoneticPr whose fontId was
  // lost or reset to 0 compares as Calibri 11 instead of MS PGothic 9. The single differential
  // style is recognised by its colour, FFFFC7CE.
  book.parts["xl/styles.xml"] =
      "<styleSheet xmlns=\"" + std::string(io::fixture::kMainNs) + "\"><fonts count=\"2\"><font><sz val=\"11\"/>"
      "<name val=\"Calibri\"/></font><font><sz val=\"9\"/><name val=\"MS PGothic\"/></font></fonts><fills count=\"1\">"
      "<fill><patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders>"
      "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellXfs><dxfs count=\"1\">"
      "<dxf><fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill></dxf></dxfs></styleSheet>";
  // Targets are relative to xl/worksheets, so ../printerSettings/printerSettings1.bin leads to the
  // part stored below under xl/printerSettings. The ids must be the ones the sheet's r:id
  // attributes use.
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      typedRelationshipsXml({{"rId1", "printerSettings", "../printerSettings/printerSettings1.bin"},
                             {"rId2", "printerSettings", "../printerSettings/printerSettings2.bin"}});
  // The two parts must differ in content: the compare script replaces each r:id by the bytes it
  // leads to, so a save may renumber the ids, but swapping or dropping a part shows up as a
  // difference.
  book.parts["xl/printerSettings/printerSettings1.bin"] = printerBytes('1');
  book.parts["xl/printerSettings/printerSettings2.bin"] = printerBytes('2');
  return book;
}

// Prints, for each element of each sheet of the first workbook (extension entries by URI), "kept" when
// the second holds it equal, else what the second holds.
constexpr const char* kCompare = R"py(
import json, posixpath, sys, zipfile
import xml.etree.ElementTree as ET
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"

def styles(z):
    if "xl/styles.xml" not in z.namelist():
        return [], []
    root = ET.fromstring(z.read("xl/styles.xml"))
    fonts = [[f.find(MAIN + "name").get("val"), float(f.find(MAIN + "sz").get("val"))] for f in root.iter(MAIN + "font")
             if f.find(MAIN + "name") is not None]
    dxfs = [sorted({c.get("rgb") for c in d.iter() if c.get("rgb")}) for d in root.iter(MAIN + "dxf")]
    return fonts, dxfs

def book(path):
    z = zipfile.ZipFile(path)
    fonts, dxfs = styles(z)
    sheets = []
    for n in (1, 2):
        rels = {}
        relpart = "xl/worksheets/_rels/sheet%d.xml.rels" % n
        if relpart in z.namelist():
            for r in ET.fromstring(z.read(relpart)):
                target = posixpath.normpath(posixpath.join("xl/worksheets", r.get("Target")))
                rels[r.get("Id")] = z.read(target).hex() if target in z.namelist() else "missing"
        def canon(e):
            attrs = {}
            for k, v in e.attrib.items():
                if k == REL:
                    v = rels.get(v, "missing")
                elif k == "dxfId":
                    v = dxfs[int(v)]
                elif k == "fontId" and e.tag == MAIN + "phoneticPr":
                    v = fonts[int(v)]
                attrs[k] = v
            text = (e.text or "") if len(e) == 0 else ""
            return [e.tag, sorted(attrs.items()), text, [canon(c) for c in e]]
        out = {}
        for child in ET.fromstring(z.read("xl/worksheets/sheet%d.xml" % n)):
            name = child.tag.replace(MAIN, "")
            if name in ("sheetData", "dimension"):
                continue
            if name == "extLst":
                for ext in child:
                    out[ext.get("uri")] = canon(ext)
            elif name not in out:
                out[name] = canon(child)
        sheets.append(out)
    return sheets

before, after = book(sys.argv[1]), book(sys.argv[2])
result = {}
for n, (b, a) in enumerate(zip(before, after), 1):
    for name, value in b.items():
        result["%d %s" % (n, name)] = "kept" if a.get(name) == value else json.dumps(a.get(name), ensure_ascii=False)
print(json.dumps(result, sort_keys=True, ensure_ascii=False))
)py";

// Both helpers work in the same temporary folder, so a bare file name such as libro.xlsx means the
// same file to the program, to the Python scripts and to writeBytes.
class CliSheetSettings : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) { return runCli(args, dir.path()); }
  // Returns what the script printed, with standard error mixed in. The exit status is not
  // reported, so callers learn of a failed script only from the text: a traceback appears where
  // JSON or an empty string was expected.
  std::string python(const std::string& script, const std::vector<std::string>& args) {
    // Each call overwrites script.py, so scripts run one after another and none relies on an
    // earlier one being there.
    writeBytes(dir / "script.py", script);
    // The cd makes relative arguments resolve in the test's folder. Paths and arguments are
    // wrapped in single quotes for the shell, so they may hold spaces but must not contain a
    // single quote.
    std::string command = "cd '" + dir.path().string() + "' && /usr/bin/python3 script.py";
    for (const std::string& arg : args) command += " '" + arg + "'";
    std::string out;
    // The redirection applies to the python3 command, the last one in the line, which is how its
    // tracebacks reach the pipe.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return "(popen failed)";
    char buffer[4096];
    // Reads until fread returns 0, so output longer than the 4096-byte buffer is gathered whole.
    // Appending by count rather than as a C string keeps any NUL bytes.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
  }
  TempDir dir;
};

// Works in three steps: every setting or look in the lists must have a fixture, every element of
// the original must come back equal, and every fixture must really have been compared. The last
// step closes the loop, since a fixture name that never reaches the XML would otherwise satisfy
// the first step without testing anything.
TEST_F(CliSheetSettings, EverySettingAndLookOfTheListsIsWrittenBackOrRebuilt) {
  std::set<std::string> fixtures;
  for (const Setting& setting : firstSheetSettings()) fixtures.insert(setting.name);
  // Added separately because this entry lives in sheet 2 and so is not among the first sheet's
  // settings.
  fixtures.insert(kOlderMacEntry.name);
  using Role = io::ContentRole::Role;
  // Elements and extension entries are checked alike, since the fixture set mixes element names
  // and extension URIs.
  for (const auto& list : {io::worksheetElementEntries(), io::worksheetExtensionEntries()}) {
    for (const io::ContentEntry& entry : list) {
      const Role role = entry.role.role;
      // Rows with any other role are passed over. A new row in the lists with one of these two
      // roles fails here until a matching fixture is added.
      if ((role == Role::Setting || role == Role::Look) && !fixtures.contains(std::string(entry.name))) {
        // Not fatal, so one run names all the uncovered rows and still goes on to the save and
        // comparison.
        ADD_FAILURE() << entry.name << " is a setting or a look no fixture saves: add one, or name it rebuilt";
      }
    }
  }

  writeBytes(dir / "libro.xlsx", settingsBook().zip());
  // A second copy is needed because recalc writes over libro.xlsx; this one stays as the
  // reference.
  writeBytes(dir / "original.xlsx", settingsBook().zip());
  const RunResult r = run({"recalc", "libro.xlsx"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Checked apart from the exit code, so an error line fails the test even when the command
  // returns 0, while other messages on standard error are tolerated.
  EXPECT_EQ(r.err.find("error:"), std::string::npos) << r.err;
  // The original goes first because the script walks the first book's elements; something present
  // only in the saved file is not reported. Attributes are sorted before comparing, so their order
  // is free, but the order of child elements counts. Text is compared only in elements without
  // children, spaces included, as in the footer " Confidencial ". Cells and the dimension element
  // are left out.
  const core::Json compared = parseJson(python(kCompare, {"original.xlsx", "libro.xlsx"}));
  std::set<std::string> checked;
  for (const auto& [key, verdict] : compared.members()) {
    // On a mismatch the verdict is the saved element as JSON, or "null" when the saved sheet lacks
    // it, so the failure message shows what was written instead.
    EXPECT_EQ(verdict.asString(""), "kept") << key;
    // Drops the sheet number and the space, turning "1 pageSetup" into "pageSetup", the form the
    // fixture names have. Two characters are enough while sheet numbers have one digit.
    checked.insert(key.substr(2));
  }
  // Catches a fixture whose name and XML disagree, for example a mistyped uri, which the loop
  // above would never visit under that name.
  for (const std::string& name : fixtures) EXPECT_TRUE(checked.contains(name)) << name << " was not compared";
  // The formulas were computed and saved: the file is ours now.
  EXPECT_EQ(run({"eval", "libro.xlsx", "B5"}).out, "15\n");
}

// A workbook as openpyxl writes it with the settings a user sets (properties, a view shown with formulas
// in page layout without headings, default sizes, print options, margins, paper, fitting, page order,
// first page number, headers and footers of first and even pages, breaks, protection), and a second
// sheet of a few; `dump` prints what openpyxl reads of each sheet's settings.
constexpr const char* kOpenpyxlBook = R"py(import json, sys
import xml.etree.ElementTree as ET
import openpyxl
from openpyxl.worksheet.pagebreak import Break
from openpyxl.worksheet.page import PageMargins
from openpyxl.worksheet.properties import Outline, PageSetupProperties

def make(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Informe"
    for i in range(1, 6):
        sheet.append([i, "=A%d*2" % i])
    props = sheet.sheet_properties
    props.tabColor = "1072BA"
    props.codeName = "HojaInforme"
    props.outlinePr = Outline(summaryBelow=False, summaryRight=False)
    props.pageSetUpPr = PageSetupProperties(fitToPage=True, autoPageBreaks=False)
    view = sheet.sheet_view
    view.showFormulas = True
    view.showRowColHeaders = False
    view.view = "pageLayout"
    view.zoomScale = 85
    view.zoomScalePageLayoutView = 70
    view.showRuler = False
    view.showWhiteSpace = False
    sheet.freeze_panes = "B2"
    sheet.sheet_format.baseColWidth = 12
    sheet.sheet_format.defaultRowHeight = 18
    sheet.sheet_format.customHeight = True
    sheet.print_options.headings = True
    sheet.print_options.horizontalCentered = True
    sheet.print_options.gridLines = True
    sheet.page_margins = PageMargins(left=0.25, right=0.3, top=1.1, bottom=0.9, header=0.2, footer=0.25)
    setup = sheet.page_setup
    setup.paperSize = 8
    setup.orientation = "landscape"
    setup.fitToWidth = 1
    setup.fitToHeight = 2
    setup.pageOrder = "overThenDown"
    setup.blackAndWhite = True
    setup.firstPageNumber = 3
    setup.useFirstPageNumber = True
    setup.errors = "dash"
    setup.cellComments = "atEnd"
    sheet.oddHeader.left.text = "Informe &D"
    sheet.oddHeader.right.text = "Página &P de &N"
    sheet.oddFooter.center.text = "Confidencial"
    sheet.HeaderFooter.differentFirst = True
    sheet.firstHeader.center.text = "Portada"
    sheet.HeaderFooter.differentOddEven = True
    sheet.evenHeader.right.text = "Par"
    sheet.HeaderFooter.scaleWithDoc = False
    sheet.HeaderFooter.alignWithMargins = False
    sheet.row_breaks.append(Break(id=3))
    sheet.col_breaks.append(Break(id=1))
    sheet.protection.sheet = True
    sheet.protection.password = "clave"
    sheet.protection.formatCells = False
    other = book.create_sheet("Otra")
    other["A1"] = 1
    other.sheet_view.showGridLines = False
    other.sheet_view.rightToLeft = True
    other.sheet_view.selection[0].activeCell = "C3"
    other.sheet_view.selection[0].sqref = "C3:D4"
    other.page_setup.orientation = "portrait"
    other.page_setup.paperSize = 9
    book.save(path)

def dump(path):
    book = openpyxl.load_workbook(path)
    out = {}
    for sheet in book.worksheets:
        for name, value in [("properties", sheet.sheet_properties), ("format", sheet.sheet_format),
                            ("views", sheet.views), ("printOptions", sheet.print_options),
                            ("margins", sheet.page_margins), ("pageSetup", sheet.page_setup),
                            ("headerFooter", sheet.HeaderFooter), ("rowBreaks", sheet.row_breaks),
                            ("colBreaks", sheet.col_breaks), ("protection", sheet.protection)]:
            tree = value.to_tree()
            out[sheet.title + " " + name] = ET.tostring(tree).decode() if tree is not None else None
    print(json.dumps(out, sort_keys=True, ensure_ascii=False))

make(sys.argv[2]) if sys.argv[1] == "make" else dump(sys.argv[2])
)py";

// Compares what openpyxl reads before and after the save rather than the XML itself. The same
// reader makes both dumps, so the defaults it fills in are equal on each side and only a changed
// setting makes a difference.
TEST_F(CliSheetSettings, OpenpyxlReadsBackEverySettingItWrote) {
  // A machine without openpyxl skips the test instead of failing it; the import is tried with the
  // same interpreter that the python helper runs.
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openpyxl";
  // Making the book prints nothing when it works, so any text at all is an error message and stops
  // the test.
  ASSERT_EQ(python(kOpenpyxlBook, {"make", "ajustes.xlsx"}), "");
  // Must be taken before recalc, which replaces the file under the same name.
  const core::Json before = parseJson(python(kOpenpyxlBook, {"dump", "ajustes.xlsx"}));
  const RunResult r = run({"recalc", "ajustes.xlsx"});
  ASSERT_EQ(r.code, 0) << r.err;
  const core::Json after = parseJson(python(kOpenpyxlBook, {"dump", "ajustes.xlsx"}));
  // The loop below walks only the keys read before the save, so a key that appeared afterwards
  // would go unnoticed without this. Keys join sheet title and setting group, as in "Otra
  // pageSetup": ten groups for each of two sheets, 20 in all.
  ASSERT_EQ(memberKeys(after), memberKeys(before));
  // Each value is the group's XML as a string, or null when openpyxl gives no element for it; a
  // null must stay null after the save.
  for (const auto& [key, value] : before.members()) EXPECT_EQ(after[key].dump(-1), value.dump(-1)) << key;
  // Makes sure the book really held a setting other than the default. Two dumps that both lacked
  // it would be equal and prove nothing.
  EXPECT_NE(before["Informe views"].asString("").find("view=\"pageLayout\""), std::string::npos);
  // Row 5 holds 5 and the formula =A5*2, so 10 shows that the cells came through the save along
  // with the settings.
  EXPECT_EQ(run({"eval", "ajustes.xlsx", "B5"}).out, "10\n");
}

}  // namespace
}  // namespace brivane::cli::testing
