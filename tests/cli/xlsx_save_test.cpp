// convert and recalc --out writing .xlsx packages, read back by Python's zipfile (entry names and
// dates) and xml.etree (every part must parse); the part texts are then checked here.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <map>

#include "cli_runner.h"
#include "core/json.h"

namespace brivane::cli::testing {
namespace {

// Runs the command line on JSON documents and checks the .xlsx packages it writes, down to the
// exact XML of single elements. A test writes its document into the fixture's temporary directory,
// calls run, then gives the package name to parts, which unpacks it through a Python script and
// returns the part texts by name; the package must exist before parts is called. Two tests also
// convert the package back to JSON to see what survives, and one expects a refused export. The
// exit status of a shell lookup for python3 decides whether the fixture skips its tests.
bool havePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// Unpacks the package into `into`, after Python checked it: every entry dated 2000-01-01 00:00:00,
// every CRC right, every part well-formed XML. Returns the entry names in archive order, or the
// complaint as the one element.
std::vector<std::string> unpack(const std::filesystem::path& package, const std::filesystem::path& into) {
  // The script and the listing sit beside the target folder, not in it, so the unpacked tree holds
  // package entries alone. A later call in the same test overwrites both.
  const std::filesystem::path script = into.parent_path() / "unpack.py";
  writeBytes(script,
             "import sys, os, zipfile, xml.etree.ElementTree as ET\n"
             "z = zipfile.ZipFile(sys.argv[1])\n"
             "assert z.testzip() is None, 'crc'\n"
             "for i in z.infolist():\n"
             "    assert i.date_time == (2000, 1, 1, 0, 0, 0), i.filename\n"
             "    data = z.read(i)\n"
             "    ET.fromstring(data)\n"
             "    path = os.path.join(sys.argv[2], i.filename)\n"
             "    os.makedirs(os.path.dirname(path), exist_ok=True)\n"
             "    open(path, 'wb').write(data)\n"
             "    print(i.filename)\n");
  std::filesystem::create_directories(into);
  const std::filesystem::path listing = into.parent_path() / "listing.txt";
  const std::string command = "python3 '" + script.string() + "' '" + package.string() + "' '" + into.string() +
                              "' > '" + listing.string() + "' 2>&1";
  // A failed assert or a parse error gives a nonzero status, and since stderr goes to the listing
  // too, the traceback in it becomes the complaint.
  const int status = std::system(command.c_str());
  std::vector<std::string> names;
  std::string text = readBytes(listing);
  if (status != 0) return {"python: " + text};
  // One name per line. The loop counts on the last line ending in a newline as well, which print
  // provides: without it find gives npos, and npos + 1 wraps to 0.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

bool contains(const std::string& text, std::string_view piece) { return text.find(piece) != std::string::npos; }

// Gives each test a fresh temporary directory, as gtest builds a new fixture object per test, so
// fixed names like x.json can be reused between tests.
class CliXlsxSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running, so the bodies need no check of
    // their own.
    if (!havePython()) GTEST_SKIP() << "python3 is not installed";
  }
  // The directory goes along with the arguments, so tests pass bare file names, the same ones they
  // give to write.
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  void write(std::string_view name, std::string_view bytes) { writeBytes(dir / name, bytes); }
  // Converts and unpacks; the part texts by name.
  std::map<std::string, std::string> parts(const std::string& package, std::vector<std::string>* names = nullptr) {
    // The folder is named after the package, as in y.xlsx.parts, so a test that unpacks several
    // packages does not mix their parts.
    const std::filesystem::path into = dir / (package + ".parts");
    std::vector<std::string> listed = unpack(dir / package, into);
    std::map<std::string, std::string> texts;
    for (const std::string& name : listed) {
      // A complaint is the only element when there is one, so the map goes back empty and names
      // stays untouched. The caller's lookups with [] then yield empty texts, and its checks fail
      // without a crash.
      if (name.starts_with("python: ")) {
        ADD_FAILURE() << name;
        return texts;
      }
      texts[name] = readBytes(into / name);
    }
    // The map sorts by name and loses the archive order, so a test that checks the order has to
    // ask for this list.
    if (names != nullptr) *names = listed;
    return texts;
  }
  TempDir dir;
};

// One document with many edge cases: a repeated and an overlapping merge, a number and an empty
// name among the defined names, an error without a value, a negative zero, a leading space, and
// texts that look like _xHHHH_ escapes.
constexpr std::string_view kThreeSheets = R"j({"name":"Ventas & Compras","createdAt":"2024-01-15T10:30:00+02:00",
  "activeSheetId":"s1","charts":[{"type":"bar"}],
  "definedNames":{"Total":"==SUMA(A1:A3)","Tasa":0.21,"":"=1"},
  "sheets":[
   {"id":"s1","name":"Uno","zoom":1.5,"freeze":{"rows":2,"cols":3},"activeCell":"A1","selections":["A1"],
    "merged":["a1:b2","A1:B2","B2:C3","?","D4","G:H"],
    "cells":{"A1":{"t":"n","v":1},"A2":{"t":"n","v":2},"A3":{"t":"n","v":1000000},"B1":{"t":"s","v":"hola"},
             "K6":{"t":"s","v":"_x0041_"},"C1":{"t":"e","v":"#¡CIRCULAR!"},"C2":{"t":"e","v":"#N/A"},
             "C3":{"t":"e"},"D1":{"t":"s","v":"hola","f":"=B1"},"E1":{"t":"n","v":-0.0},"F1":{"t":"s","v":" hola"}}},
   {"id":"s2","name":"Dos","state":"hidden","cells":{"A1":{"t":"s","v":"hola"},"A2":{"t":"s","v":"a_x000D_b"}}},
   {"id":"s3","name":"Tres","cells":{}}]})j";

TEST_F(CliXlsxSave, ThreeSheetPackage) {
  write("x.json", kThreeSheets);
  RunResult r = run({"convert", "x.json", "y.xlsx"});
  EXPECT_EQ(r.out, "x.json -> y.xlsx\n");
  // The whole of stderr is compared. The repeated A1:B2 and B2:C3 both overlap the first merge,
  // yet one line is expected; the entries "?" and "D4" add none.
  EXPECT_EQ(r.err,
            "warning: Un rango combinado se superpone a otro y no se exporta\n"
            "warning: Los gráficos no se exportan a .xlsx\n");
  EXPECT_EQ(r.code, 0);
  // The export must leave no temporary file of its own next to the result.
  EXPECT_TRUE(io::fixture::temporaryFilesIn(dir.path()).empty());

  std::vector<std::string> names;
  std::map<std::string, std::string> p = parts("y.xlsx", &names);
  // Nine parts that do not depend on the number of sheets, then one per sheet, twelve in all.
  // Later tests count on this layout.
  EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "docProps/core.xml",
                                             "docProps/app.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                             "xl/styles.xml", "xl/sharedStrings.xml", "xl/theme/theme1.xml",
                                             "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                                             "xl/worksheets/sheet3.xml"}));
  for (const auto& [name, text] : p) {
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<")) << name;
    EXPECT_EQ(text.find('\n'), text.find("?>") + 2) << name;
  }

  // References into the map stay valid while later [] lookups insert entries, because std::map
  // never moves its nodes.
  const std::string& types = p["[Content_Types].xml"];
  EXPECT_TRUE(contains(types, "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                              "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                              "<Override PartName=\"/xl/workbook.xml\""));
  EXPECT_FALSE(contains(types, "vml"));
  const std::vector<std::string> order{"/xl/workbook.xml", "/xl/worksheets/sheet1.xml", "/xl/worksheets/sheet3.xml",
                                       "/xl/styles.xml", "/xl/sharedStrings.xml", "/xl/theme/theme1.xml",
                                       "/docProps/core.xml", "/docProps/app.xml"};
  // Compares where neighbouring names first occur, so the overrides must follow the order of the
  // list above.
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(types.find(order[i - 1]), types.find(order[i])) << order[i];

  const std::string& rels = p["_rels/.rels"];
  EXPECT_TRUE(contains(rels, "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\""));
  EXPECT_TRUE(contains(rels, "Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\""));
  EXPECT_TRUE(contains(rels, "Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" Target=\"docProps/app.xml\""));
  EXPECT_TRUE(contains(p["docProps/app.xml"],
                       "<Application>Brivane</Application><DocSecurity>0</DocSecurity><AppVersion>16.0300</AppVersion>"));
  const std::string& core = p["docProps/core.xml"];
  EXPECT_TRUE(contains(core, "<dc:title>Ventas &amp; Compras</dc:title>"));
  // The offset is taken out: 10:30 at +02:00 is written as 08:30 in UTC.
  EXPECT_TRUE(contains(core, "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-01-15T08:30:00Z</dcterms:created>"));

  const std::string& workbook = p["xl/workbook.xml"];
  EXPECT_TRUE(contains(workbook, "<workbookView activeTab=\"0\"/>"));
  EXPECT_TRUE(contains(workbook, "<sheet name=\"Uno\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Dos\" sheetId=\"2\" "
                                 "state=\"hidden\" r:id=\"rId2\"/><sheet name=\"Tres\" sheetId=\"3\" r:id=\"rId3\"/>"));
  // Both leading equals signs go and SUMA becomes SUM. The list closes right after Total, so the
  // numeric Tasa and the entry with an empty name are left out.
  EXPECT_TRUE(contains(workbook, "<definedNames><definedName name=\"Total\">SUM(A1:A3)</definedName></definedNames>"
                                 "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"));
  const std::string& workbookRels = p["xl/_rels/workbook.xml.rels"];
  // The sheets take rId1 to rId3 here, so these ids start at the sheet count plus one and shift
  // with it.
  EXPECT_TRUE(contains(workbookRels, "Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\""));
  EXPECT_TRUE(contains(workbookRels, "Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""));
  EXPECT_TRUE(contains(workbookRels, "Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\""));

  const std::string& first = p["xl/worksheets/sheet1.xml"];
  // K6 is both the rightmost and the lowest cell, so it alone sets the far corner.
  EXPECT_TRUE(contains(first, "<dimension ref=\"A1:K6\"/>"));
  // Three frozen columns and two frozen rows make D3, the fourth column and third row, the first
  // cell that scrolls. Zoom 1.5 becomes 150 percent.
  EXPECT_TRUE(contains(first, "<sheetView tabSelected=\"1\" zoomScale=\"150\" workbookViewId=\"0\"><pane xSplit=\"3\" "
                              "ySplit=\"2\" topLeftCell=\"D3\" activePane=\"bottomRight\" state=\"frozen\"/>"
                              "<selection pane=\"bottomRight\""));
  // One million is written with an exponent, five characters instead of seven; the file form reads
  // it as the same number.
  EXPECT_TRUE(contains(first, "<c r=\"A3\"><v>1e+06</v></c>"));
  // Negative zero loses its sign.
  EXPECT_TRUE(contains(first, "<c r=\"E1\"><v>0</v></c>"));
  // A formula's text result stays in the cell as t="str" and does not go through the shared
  // strings, which matters for the count checked below.
  EXPECT_TRUE(contains(first, "<c r=\"D1\" t=\"str\"><f>B1</f><v>hola</v></c>"));
  EXPECT_TRUE(contains(first, "<c r=\"C2\" t=\"e\"><v>#N/A</v></c>"));
  // C3 is an error cell without a value, and #VALUE! stands in for it.
  EXPECT_TRUE(contains(first, "<c r=\"C3\" t=\"e\"><v>#VALUE!</v></c>"));
  // The lower-case a1:b2 is normalised, and the columns G:H are spelled out down to row 1048576,
  // the last row of a sheet.
  EXPECT_TRUE(contains(first, "<mergeCells count=\"2\"><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"G1:H1048576\"/></mergeCells>"));

  const std::string& third = p["xl/worksheets/sheet3.xml"];
  // An empty sheet still needs a dimension, a selection and an empty sheetData; A1 serves for the
  // first two.
  EXPECT_TRUE(contains(third, "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"><selection "
                              "activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews><sheetFormatPr "
                              "defaultColWidth=\"8.43\" defaultRowHeight=\"15\"/><sheetData></sheetData>"
                              "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                              "footer=\"0.3\"/></worksheet>"));

  // "hola" twice in sheet 1 and once in sheet 2 is one string; the constant cycle error is a text.
  const std::string& strings = p["xl/sharedStrings.xml"];
  // Six cells refer to the table: B1, C1, F1 and K6 of the first sheet, A1 and A2 of the second.
  // B1 and the second sheet's A1 share an entry, which leaves five. D1 is not counted, as its text
  // is a formula result.
  EXPECT_TRUE(contains(strings, "count=\"6\" uniqueCount=\"5\">"));
  EXPECT_TRUE(contains(strings, "<si><t>hola</t></si><si><t>#¡CIRCULAR!</t></si>"));
  // A reader would decode a bare _x0041_ to the letter A, so the first underscore is itself
  // escaped as _x005F_ and the text survives.
  EXPECT_TRUE(contains(strings, "<si><t>_x005F_x0041_</t></si>"));
  // Without xml:space="preserve" a reader may drop the leading space. This also shows that " hola"
  // and "hola" are separate entries.
  EXPECT_TRUE(contains(strings, "<si><t xml:space=\"preserve\"> hola</t></si>"));
  EXPECT_TRUE(contains(strings, "<si><t>a_x005F_x000D_b</t></si>"));
  EXPECT_TRUE(contains(p["xl/worksheets/sheet2.xml"], "<c r=\"A1\" t=\"s\"><v>0</v></c>"));
}

// The small case: recalc writes the package through --out, no cell holds a text, and B1 and B2
// refer to each other.
TEST_F(CliXlsxSave, OneSheetWithoutTextsAndRecalcOut) {
  write("n.json", R"({"sheets":[{"id":"s1","name":"Hoja1","cells":{
    "A1":{"t":"n","v":1},"B1":{"t":"n","f":"=B2"},"B2":{"t":"n","f":"=B1"},"C1":{"t":"n","f":"=A1*2"}}}]})");
  RunResult r = run({"recalc", "n.json", "--out", "n.xlsx"});
  EXPECT_EQ(r.code, 0) << r.err;
  std::vector<std::string> names;
  std::map<std::string, std::string> p = parts("n.xlsx", &names);
  // Eight fixed parts and one sheet: with no texts the shared strings part is gone, and so must be
  // the references to it in the content types and the relationships.
  EXPECT_EQ(names.size(), 9u);
  // Asked with count, since [] would insert the missing entry and hide its absence.
  EXPECT_EQ(p.count("xl/sharedStrings.xml"), 0u);
  EXPECT_FALSE(contains(p["[Content_Types].xml"], "sharedStrings"));
  EXPECT_FALSE(contains(p["[Content_Types].xml"], "vml"));
  EXPECT_FALSE(contains(p["xl/_rels/workbook.xml.rels"], "sharedStrings"));
  // The cycle's cells hold an error the file form lacks: formulas alone, recalculated on load.
  const std::string& sheet = p["xl/worksheets/sheet1.xml"];
  // C1 carries its computed value, 1 * 2 = 2, while B1 and B2 have no v element at all.
  EXPECT_TRUE(contains(sheet, "<c r=\"B1\"><f>B2</f></c><c r=\"C1\"><f>A1*2</f><v>2</v></c></row>"
                              "<row r=\"2\"><c r=\"B2\"><f>B1</f></c></row>"));
  // A document without createdAt is stamped when it is opened: created is a time of its own.
  EXPECT_TRUE(contains(p["docProps/core.xml"], "<dcterms:created xsi:type=\"dcterms:W3CDTF\">20"));
}

// The part texts are compared here; the entry dates inside the archives are checked by unpack for
// each package.
TEST_F(CliXlsxSave, SameBytesInEveryTimeZone) {
  write("x.json", kThreeSheets);
  std::vector<std::map<std::string, std::string>> packages;
  // POSIX zone strings count west of Greenwich as positive, so XST+05 is five hours behind UTC and
  // YST-09 nine hours ahead: one zone on each side.
  for (const char* zone : {"UTC", "XST+05", "YST-09"}) {
    ::setenv("TZ", zone, 1);
    // The first letter of the zone keeps the packages apart: zU.xlsx, zX.xlsx and zY.xlsx.
    const std::string name = std::string("z") + zone[0] + ".xlsx";
    EXPECT_EQ(run({"convert", "x.json", name}).code, 0);
    packages.push_back(parts(name));
  }
  ::unsetenv("TZ");
  for (auto& package : packages) {
    std::string& core = package["docProps/core.xml"];
    // Cuts from the modified element to the end of the part, because two runs may fall in
    // different seconds. The created time stands before it and stays in the comparison.
    core.erase(core.find("<dcterms:modified"));  // the export time
  }
  // Comparing the maps compares the part names as well as the texts.
  EXPECT_EQ(packages[0], packages[1]);
  EXPECT_EQ(packages[0], packages[2]);
}

// A createdAt that cannot be read as a date must not stop the export; created then takes the same
// time as modified.
TEST_F(CliXlsxSave, CreatedWhenNotADate) {
  write("d.json", R"({"createdAt":"ayer","sheets":[{"id":"s1","name":"Hoja1","cells":{}}]})");
  EXPECT_EQ(run({"convert", "d.json", "d.xlsx"}).code, 0);
  const std::string core = parts("d.xlsx")["docProps/core.xml"];
  // The marker is 8 characters long, so this is where the first time begins. The second search
  // starts from there and finds the time in the next element.
  const std::size_t created = core.find("W3CDTF\">") + 8;
  const std::size_t modified = core.find("W3CDTF\">", created) + 8;
  // A time such as 2024-01-15T08:30:00Z has 20 characters, and the Z is at index 19.
  EXPECT_EQ(core.substr(created, 20), core.substr(modified, 20));
  EXPECT_EQ(core.substr(created + 19, 1), "Z");
}

// Sheet names in the file form may not hold a colon, pass 31 characters, begin or end with an
// apostrophe, or differ from another by case alone. One sheet breaks each rule, and Datos, the
// first of its pair, keeps its name.
TEST_F(CliXlsxSave, SheetNamesAreMended) {
  write("s.json", R"({"sheets":[{"id":"s1","name":"Ventas:2024","cells":{}},
    {"id":"s2","name":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","cells":{}},{"id":"s3","name":"Datos","cells":{}},
    {"id":"s4","name":"datos","cells":{}},{"id":"s5","name":"'x'","cells":{}}]})");
  RunResult r = run({"convert", "s.json", "s.xlsx"});
  const auto renamed = [](const std::string& given, const std::string& written) {
    return "warning: La hoja \"" + given + "\" se guarda como \"" + written +
           "\" (su nombre no es válido en .xlsx): las fórmulas la siguen, pero no los textos que lee INDIRECTO\n";
  };
  // One warning per renamed sheet, in sheet order, and nothing else: Datos must not be mentioned.
  EXPECT_EQ(r.err, renamed("Ventas:2024", "Ventas_2024") + renamed(std::string(40, 'a'), std::string(31, 'a')) +
                       renamed("datos", "datos_2") + renamed("'x'", "_x_"));
  EXPECT_TRUE(contains(parts("s.xlsx")["xl/workbook.xml"],
                       "<sheet name=\"Ventas_2024\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"" + std::string(31, 'a') +
                           "\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"Datos\" sheetId=\"3\" r:id=\"rId3\"/>"
                           "<sheet name=\"datos_2\" sheetId=\"4\" r:id=\"rId4\"/><sheet name=\"_x_\" sheetId=\"5\" "
                           "r:id=\"rId5\"/>"));
}

// A plain zip archive counts its entries in 16 bits, hence the limit of 65,535. An export past it
// must fail before the existing target is touched.
TEST_F(CliXlsxSave, TooManyPartsLeavesTheTargetAlone) {
  std::string doc = R"({"sheets":[)";
  // No cell has a text, so eight fixed parts join the 65,530 sheets: 65,538 in all, three over the
  // limit.
  for (int i = 1; i <= 65530; ++i) {
    if (i > 1) doc += ',';
    doc += R"({"id":"s)" + std::to_string(i) + R"(","name":"H)" + std::to_string(i) + R"(","cells":{}})";
  }
  doc += "]}";
  write("many.json", doc);
  // The old content need not be a real package; it only has to come through byte for byte.
  write("old.xlsx", "antes");
  RunResult r = run({"convert", "many.json", "old.xlsx"});
  EXPECT_EQ(r.err, "error: El archivo .xlsx tendría más de 65.535 partes; no se puede crear\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(readBytes(dir / "old.xlsx"), "antes");
  EXPECT_TRUE(io::fixture::temporaryFilesIn(dir.path()).empty());
}

// Sheet rules, notes, tables and print settings of three sheets.
constexpr std::string_view kRulesAndParts = R"j({"name":"Reglas","sheets":[
 {"id":"s1","name":"Datos","cells":{"A4":{"t":"n","v":5},"M1":{"t":"n","v":5}},
  "comments":{"D1":{"author":"Ana","text":"d"},"A2":{"text":"a"},
              "B1":{"text":"b","replies":[{"author":"Eva","text":"Sí"},{"text":"Vale"}]}},
  "conditionalFormatting":[
    {"ranges":["A1:A9"],"type":"cellIs","operator":"gt","values":[1.5],"format":{"bold":true},"priority":2},
    {"ranges":["B2:B9"],"type":"text","operator":"contains","values":["abc"],"format":{"fill":"#FF0000"},"priority":1},
    {"ranges":["A1"],"type":"cellIs","operator":"between","values":[1,10]},
    {"ranges":["F3:F9"],"type":"date","operator":"lastYear"},
    {"ranges":["A1"],"type":"top10","rank":5000},
    {"ranges":["A1"],"type":"top10","rank":-3},
    {"ranges":["A1"],"type":"colorScale"},
    {"ranges":["A1"],"type":"dataBar"},
    {"ranges":["A1"],"type":"iconSet","icons":{"set":"arrows"}},
    {"range":"A1:A5","type":"iconSet","iconSet":{"set":"4Arrows"}},
    {"ranges":["A1"],"type":"colorScale","scale":{"colors":["#000000"]}},
    {"ranges":["A1"],"type":"iconSet","icons":{"set":"stars"}},
    {"ranges":["A1"],"type":"bogus"},
    {"ranges":["A1"],"type":"formula","formula":" = "},
    {"ranges":["nada"],"type":"unique"}],
  "dataValidations":[
    {"ranges":["C1:C9"],"rule":{"type":"list","list":"Sí; No","showDropdown":false}},
    {"ranges":["C1"],"rule":{"type":"list","list":"=$A$1:$A$5"}},
    {"ranges":["C2"],"rule":{"type":"list","list":"=","showDropdown":false}},
    {"ranges":["C3"],"rule":{"type":"whole","operator":"greaterOrEqual","v1":10}},
    {"ranges":["C4"],"rule":{"type":"decimal","v1":1.5}},
    {"ranges":["C5"],"rule":{"type":"foo"}},
    {"ranges":["C6"],"rule":{"type":"any"}},
    {"ranges":["C7"],"rule":{"type":"custom","formula":"=A1>0"}}],
  "autofilter":{"range":"A12:C20","filters":{"0":{"type":"num","op":"between","a":10,"b":5},
                                             "1":{"type":"values","values":["x",""]},
                                             "2":{"type":"text","op":"startsWith","s":"50%*"}}},
  "pageSetup":{"orientation":"landscape","headerFooter":{"header":"page","footer":"sheet"},
               "printArea":"B2:D9","titleRows":"1:2"},
  "tables":[{"name":"Ventas 2024","range":"E1:E3"},{"name":"Ventas_2024","range":"F1:F3"},
            {"name":"2024","range":"G1:G3"},{"name":"A1","range":"H1:H3"},{"name":"Mala","range":"??"},
            {"name":"%&","range":"I1:I3"},
            {"name":"Importes","range":"J1:M3","style":"Medium2","cols":["Importe","","importe"]}]},
 {"id":"s2","name":"Dos","cells":{},"autofilter":"A1:C10",
  "tables":[{"name":"_x0041_","range":"B5:D20"},{"name":"Solapada","range":"D20:E30"}]},
 {"id":"s3","name":"Tres","cells":{},
  "comments":{"A1":{"text":"uno"},"$A$1":{"author":"Eva","text":"dos"}},
  "pageSetup":{"margins":"narrow","paperSize":"letter","scale":85,"fitToWidth":true,"gridlines":true}}]})j";

// Checks one conversion from several sides: its warnings, the numbering of the parts, and the XML
// of rules, filters, tables, notes and print settings.
TEST_F(CliXlsxSave, SheetRulesNotesTablesAndPageSetup) {
  write("x.json", kRulesAndParts);
  RunResult r = run({"convert", "x.json", "y.xlsx"});
  EXPECT_EQ(r.code, 0) << r.err;
  for (const char* warning : {"Escala de color con menos de dos colores: no se exporta",
                              "Conjunto de iconos \"stars\" no soportado: no se exporta",
                              "Regla de formato condicional de tipo \"bogus\" no soportada: no se exporta",
                              "Regla de formato condicional con fórmula vacía: no se exporta",
                              "Regla de formato condicional sin rango válido: no se exporta",
                              "Validación de lista sin valores: no se exporta",
                              "Validación de datos de tipo \"foo\" no soportada: no se exporta",
                              "Las respuestas de los comentarios se exportan dentro del texto de la nota",
                              "Una tabla con un rango no válido no se exporta: Mala",
                              "Los encabezados de una tabla se han ajustado a los nombres de sus columnas",
                              "El autofiltro de la hoja se superpone a una tabla; se exporta solo el de la tabla",
                              "Una tabla se superpone a otra y no se exporta: Solapada",
                              "Varias notas de una celda se exportan como una sola"}) {
    const std::string line = std::string("warning: ") + warning + "\n";
    // Each warning must occur exactly once in the whole run. If it is missing, at + 1 wraps to 0
    // and the second search finds nothing either, so only the first check fails.
    const std::size_t at = r.err.find(line);
    EXPECT_NE(at, std::string::npos) << warning << "\n" << r.err;
    EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << warning;
  }

  std::vector<std::string> names;
  std::map<std::string, std::string> p = parts("y.xlsx", &names);
  // Skips the nine fixed parts and three sheets. The minimum keeps the iterator in range when
  // unpacking failed and the list is short or empty.
  const std::vector<std::string> tail(names.begin() + std::min<std::ptrdiff_t>(12, names.size()), names.end());
  // Parts come sheet by sheet. Table numbers run through the whole workbook, so the second sheet
  // has table7; note numbers count only sheets with notes, so the third sheet has comments2. Mala
  // and Solapada take no number.
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "xl/worksheets/_rels/sheet1.xml.rels", "xl/comments1.xml", "xl/drawings/vmlDrawing1.vml",
                      "xl/tables/table1.xml", "xl/tables/table2.xml", "xl/tables/table3.xml", "xl/tables/table4.xml",
                      "xl/tables/table5.xml", "xl/tables/table6.xml", "xl/worksheets/_rels/sheet2.xml.rels",
                      "xl/tables/table7.xml", "xl/worksheets/_rels/sheet3.xml.rels", "xl/comments2.xml",
                      "xl/drawings/vmlDrawing2.vml"}));

  const std::string& types = p["[Content_Types].xml"];
  EXPECT_TRUE(contains(types, "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"));
  std::size_t last = 0;
  // The overrides follow the same order by sheet, which is why comments2 comes after table7.
  for (const char* part : {"/xl/comments1.xml", "/xl/tables/table1.xml", "/xl/tables/table6.xml", "/xl/tables/table7.xml",
                           "/xl/comments2.xml"}) {
    const std::size_t at = types.find(std::string("<Override PartName=\"") + part + '"');
    EXPECT_NE(at, std::string::npos) << part;
    EXPECT_GT(at, last) << part;
    last = at;
  }

  const std::string& rels = p["xl/worksheets/_rels/sheet1.xml.rels"];
  EXPECT_TRUE(contains(rels, "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" Target=\"../comments1.xml\""));
  EXPECT_TRUE(contains(rels, "Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\""));
  // Notes and their drawing take rId1 and rId2, so six tables run from rId3 to rId8. The
  // worksheet's legacyDrawing must name the same rId2.
  EXPECT_TRUE(contains(rels, "Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table\" Target=\"../tables/table6.xml\""));
  EXPECT_FALSE(p["xl/drawings/vmlDrawing1.vml"].starts_with("<?xml"));
  // Shape numbers go in blocks of 1024 per drawing, so the first shape of the second drawing is 2
  // * 1024 + 1 = 2049.
  EXPECT_TRUE(contains(p["xl/drawings/vmlDrawing2.vml"], "<v:shape id=\"_x0000_s2049\""));
  // Each reply becomes a line of the note, led by its author; a reply without one takes the
  // application's name.
  EXPECT_TRUE(contains(p["xl/comments1.xml"], "<t xml:space=\"preserve\">b\nEva: Sí\nBrivane: Vale</t>"));
  // A1 and $A$1 name the same cell, so their notes are joined into one, the second led by its
  // author's name.
  EXPECT_TRUE(contains(p["xl/comments2.xml"], "<commentList><comment ref=\"A1\" authorId=\"0\"><text><r><rPr><sz val=\"9\"/>"
                                              "<rFont val=\"Tahoma\"/></rPr><t xml:space=\"preserve\">uno\nEva: dos</t>"
                                              "</r></text></comment></commentList>"));

  const std::string& first = p["xl/worksheets/sheet1.xml"];
  // The worksheet's children in the order the file form requires.
  std::size_t previous = 0;
  for (const char* element : {"<dimension", "<sheetViews>", "<sheetFormatPr", "<sheetData>", "<autoFilter",
                              "<conditionalFormatting", "<dataValidations", "<pageMargins", "<pageSetup",
                              "<headerFooter>", "<legacyDrawing r:id=\"rId2\"/>", "<tableParts count=\"6\">"}) {
    const std::size_t at = first.find(element);
    EXPECT_NE(at, std::string::npos) << element;
    EXPECT_GT(at, previous) << element;
    previous = at;
  }
  // Rules are written by priority, not in document order: the text rule is second in the document
  // but has priority 1, and so comes first and takes dxfId 0. Its formula refers to B2, the top
  // left cell of its range.
  EXPECT_TRUE(contains(first, "<conditionalFormatting sqref=\"B2:B9\"><cfRule type=\"containsText\" priority=\"1\" dxfId=\"0\" "
                              "operator=\"containsText\" text=\"abc\"><formula>NOT(ISERROR(SEARCH(&quot;abc&quot;,B2)))"
                              "</formula></cfRule></conditionalFormatting><conditionalFormatting sqref=\"A1:A9\">"
                              "<cfRule type=\"cellIs\" priority=\"2\" dxfId=\"1\" operator=\"greaterThan\"><formula>1.5</formula>"));
  // Fifteen rules go in and five are dropped with a warning, so priorities end at 10 with no gap
  // left by the dropped ones.
  EXPECT_TRUE(contains(first, "priority=\"10\""));
  EXPECT_FALSE(contains(first, "priority=\"11\""));
  // The colour gains FF in front for full opacity.
  EXPECT_TRUE(contains(p["xl/styles.xml"], "bgColor rgb=\"FFFF0000\""));
  // The attribute's sense is reversed in the file form: showDropDown="1" hides the arrow, so it
  // matches showDropdown false. The list separator becomes a comma and the space after it goes.
  EXPECT_TRUE(contains(first, "<dataValidations count=\"5\"><dataValidation type=\"list\" allowBlank=\"1\" showDropDown=\"1\" "
                              "showErrorMessage=\"1\" sqref=\"C1:C9\"><formula1>&quot;Sí,No&quot;</formula1></dataValidation>"));
  // The bounds 10 and 5 are put in order. An empty string among the values becomes blank="1". In
  // 50%~** the tilde makes the first star a literal one, and the last star is the wildcard for
  // "starts with".
  EXPECT_TRUE(contains(first, "<autoFilter ref=\"A12:C20\"><filterColumn colId=\"0\"><customFilters and=\"1\">"
                              "<customFilter operator=\"greaterThanOrEqual\" val=\"5\"/><customFilter "
                              "operator=\"lessThanOrEqual\" val=\"10\"/></customFilters></filterColumn><filterColumn "
                              "colId=\"1\"><filters blank=\"1\"><filter val=\"x\"/></filters></filterColumn><filterColumn "
                              "colId=\"2\"><customFilters><customFilter val=\"50%~**\"/></customFilters></filterColumn></autoFilter>"));
  // Page settings without margins give 0.7008 and 0.752, while a sheet with no page settings at
  // all gets 0.7 and 0.75. In the header codes &C centres, &P is the page number and &A the sheet
  // name.
  EXPECT_TRUE(contains(first, "<pageMargins left=\"0.7008\" right=\"0.7008\" top=\"0.752\" bottom=\"0.752\" header=\"0.3\" "
                              "footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"landscape\"/><headerFooter>"
                              "<oddHeader>&amp;CPágina &amp;P</oddHeader><oddFooter>&amp;C&amp;A</oddFooter></headerFooter>"));
  EXPECT_TRUE(contains(first, "<c r=\"K1\" t=\"s\">"));  // the empty header cell named Columna2
  // Column names must be unique regardless of case, so the second importe becomes importe2. The
  // document names three columns for four, and the last takes its name from the number 5 in M1.
  EXPECT_TRUE(contains(p["xl/tables/table6.xml"], "<tableColumn id=\"1\" name=\"Importe\"/><tableColumn id=\"2\" name=\"Columna2\"/>"
                                                  "<tableColumn id=\"3\" name=\"importe2\"/><tableColumn id=\"4\" name=\"5\"/>"));
  EXPECT_TRUE(contains(p["xl/tables/table6.xml"], "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" "
                                                  "showLastColumn=\"0\" showRowStripes=\"1\" showColumnStripes=\"0\"/>"));
  // "Ventas 2024" is mended to Ventas_2024 first, so the table already called that has to give way
  // with a suffix.
  EXPECT_TRUE(contains(p["xl/tables/table2.xml"], "name=\"Ventas_2024_2\""));
  // Nothing in "%&" can stand in a table name, so a plain default is used.
  EXPECT_TRUE(contains(p["xl/tables/table5.xml"], "name=\"Tabla\""));
  // Unlike a shared string, a table name of this shape is written without an escape.
  EXPECT_TRUE(contains(p["xl/tables/table7.xml"], "id=\"7\" name=\"_x0041_\""));

  const std::string& second = p["xl/worksheets/sheet2.xml"];
  // The filter on A1:C10 meets the table on B5:D20, and a sheet's filter may not overlap a table.
  EXPECT_FALSE(contains(second, "<autoFilter"));
  const std::string& third = p["xl/worksheets/sheet3.xml"];
  // fitToWidth has no effect in the file form unless the sheet also carries this flag, which
  // belongs in sheetPr near the top of the worksheet.
  EXPECT_TRUE(contains(third, "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>"));
  // A fitToHeight of 0 leaves the number of pages downwards open, so only the width is fitted.
  EXPECT_TRUE(contains(third, "<printOptions gridLines=\"1\"/><pageMargins left=\"0.252\" right=\"0.252\" top=\"0.752\" "
                              "bottom=\"0.752\" header=\"0.3\" footer=\"0.3\"/><pageSetup paperSize=\"1\" scale=\"85\" "
                              "fitToWidth=\"1\" fitToHeight=\"0\" orientation=\"portrait\"/><legacyDrawing r:id=\"rId2\"/>"));

  const std::string& workbook = p["xl/workbook.xml"];
  // localSheetId counts sheets from 0, unlike sheetId. Filter range, print area and title rows are
  // also kept as defined names with absolute references.
  EXPECT_TRUE(contains(workbook, "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">&apos;Datos&apos;!$A$12:$C$20</definedName>"));
  EXPECT_TRUE(contains(workbook, "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">&apos;Datos&apos;!$B$2:$D$9</definedName>"));
  EXPECT_TRUE(contains(workbook, "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">&apos;Datos&apos;!$1:$2</definedName>"));
  // The second sheet lost its filter and has no print settings, so no name may be tied to it.
  EXPECT_FALSE(contains(workbook, "localSheetId=\"1\""));
}

// Written, then opened again by our own import: the rules, notes, tables and print settings come back.
TEST_F(CliXlsxSave, SheetRulesNotesTablesAndPageSetupComeBack) {
  // The same document makes the round trip, so the values expected below are the mended ones from
  // the export, not those first given.
  write("x.json", kRulesAndParts);
  // ASSERT ends the test here on failure, since the steps after it would only read a missing file.
  ASSERT_EQ(run({"convert", "x.json", "y.xlsx"}).code, 0);
  RunResult back = run({"convert", "y.xlsx", "z.json"});
  ASSERT_EQ(back.code, 0) << back.err;
  auto parsed = core::Json::parse(readBytes(dir / "z.json"));
  ASSERT_TRUE(parsed.ok());
  // The document is moved into a variable of its own because the references below point into it.
  const core::Json doc = std::move(parsed).value();
  const core::Json& sheets = doc["sheets"];
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets.at(0)["name"].stringValue(), "Datos");
  EXPECT_EQ(sheets.at(1)["name"].stringValue(), "Dos");
  EXPECT_EQ(sheets.at(2)["name"].stringValue(), "Tres");
  const core::Json& first = sheets.at(0);
  // Drops the dollar signs, so the checks hold whether or not the import keeps the absolute form
  // the file uses.
  auto noDollars = [](std::string text) {
    std::erase(text, '$');
    return text;
  };

  const core::Json& rules = first["conditionalFormatting"];
  // The ten exported rules come back in file order, so the text rule of priority 1 is now first.
  ASSERT_EQ(rules.size(), 10u);
  EXPECT_EQ(rules.at(0)["type"].stringValue(), "text");
  EXPECT_EQ(rules.at(0)["operator"].stringValue(), "contains");
  EXPECT_EQ(rules.at(0)["values"].at(0).stringValue(), "abc");
  EXPECT_EQ(rules.at(0)["format"]["fill"].stringValue(), "#FF0000");
  EXPECT_EQ(rules.at(1)["type"].stringValue(), "cellIs");
  EXPECT_EQ(rules.at(1)["operator"].stringValue(), "gt");
  EXPECT_EQ(rules.at(1)["values"].at(0).asNumber(0), 1.5);
  EXPECT_TRUE(rules.at(1)["format"]["bold"].asBool(false));
  EXPECT_EQ(first["dataValidations"].size(), 5u);

  // Documents hold the sheet's autofilter as the one element of "autofilters".
  const core::Json& filters = first["autofilters"].at(0)["filters"];
  EXPECT_EQ(filters["0"]["type"].stringValue(), "num");
  EXPECT_EQ(filters["0"]["op"].stringValue(), "between");
  // The filter was given as 10 to 5 and comes back in order.
  EXPECT_EQ(filters["0"]["a"].asNumber(0), 5);
  EXPECT_EQ(filters["0"]["b"].asNumber(0), 10);
  // The empty string returns from blank="1" and stands after the named values.
  EXPECT_EQ(filters["1"]["values"].dump(-1), "[\"x\",\"\"]");

  // The replies are now plain lines of the note's text, not entries of their own.
  EXPECT_EQ(first["comments"]["B1"]["text"].stringValue(), "b\nEva: Sí\nBrivane: Vale");
  EXPECT_EQ(first["comments"]["D1"]["author"].stringValue(), "Ana");
  EXPECT_EQ(sheets.at(2)["comments"]["A1"]["text"].stringValue(), "uno\nEva: dos");

  const core::Json& setup = first["pageSetup"];
  EXPECT_EQ(setup["orientation"].stringValue(), "landscape");
  EXPECT_EQ(noDollars(setup["printArea"].stringValue()), "B2:D9");
  EXPECT_EQ(noDollars(setup["titleRows"].stringValue()), "1:2");
  EXPECT_EQ(setup["headerFooter"]["header"].stringValue(), "page");
  EXPECT_EQ(setup["headerFooter"]["footer"].stringValue(), "sheet");
  const core::Json& narrow = sheets.at(2)["pageSetup"];
  // The file holds only numbers for the margins and the paper, so the import has to turn them back
  // into these names.
  EXPECT_EQ(narrow["margins"].stringValue(), "narrow");
  EXPECT_EQ(narrow["paperSize"].stringValue(), "letter");
  EXPECT_EQ(narrow["scale"].asNumber(0), 85);
  EXPECT_TRUE(narrow["fitToWidth"].asBool(false));
  EXPECT_TRUE(narrow["gridlines"].asBool(false));

  std::vector<std::string> names;
  for (const core::Json& sheet : sheets.elements()) {
    for (const core::Json& table : sheet["tables"].elements()) names.push_back(table["name"].stringValue());
  }
  // A name that starts with a digit gets Tabla in front, and A1, which reads as a cell reference,
  // gets an underscore. Mala and Solapada were never exported.
  EXPECT_EQ(names, (std::vector<std::string>{"Ventas_2024", "Ventas_2024_2", "Tabla2024", "_A1", "Tabla", "Importes",
                                             "_x0041_"}));
  // The document had no cell K1: the export wrote the made-up column name there, so that the
  // header cell agrees with the table.
  EXPECT_EQ(first["cells"]["K1"]["v"].stringValue(), "Columna2");
}

// What the file form cannot hold as it stands: control characters (escaped), texts past 32,767 UTF-16
// units (cut, with one warning), numbers that are not finite (the #NUM! error) and format texts of
// TEXTO (in the file's form). Our import reads each back.
TEST_F(CliXlsxSave, TextsAndNumbersTheFileCannotHoldAsTheyAre) {
  std::string emoji;
  // This is one unit over the limit of 32,767, and a cut exactly at the limit would split the last
  // pair.
  for (int i = 0; i < 16'384; ++i) emoji += "\xF0\x9F\x98\x80";  // U+1F600, two units each: 32,768 units
  // A3 and A4 are too long, while A5 is exactly at the limit and must stay whole. 1e400 is beyond
  // the range of a double.
  write("x.json", R"j({"sheets":[{"id":"s1","name":"Hoja1","cells":{
      "A1":{"t":"s","v":"a\u0001b\u001Fc\u000bd\te"},"A2":{"t":"s","v":"_x0041_ y"},
      "A3":{"t":"s","v":")j" + std::string(40'000, 'x') + R"j("},"A4":{"t":"s","v":")j" + emoji + R"j("},
      "A5":{"t":"s","v":")j" + std::string(32'767, 'y') + R"j("},"A6":{"t":"n","v":1e400},
      "B1":{"t":"d","v":46096},"B2":{"t":"s","v":"15/03/2026","f":"=TEXTO(B1;\"dd/mm/aaaa\")"},
      "B3":{"t":"s","v":"1.234,50","f":"=TEXTO(1234,5;\"#.##0,00\")"}}}]})j");
  RunResult r = run({"convert", "x.json", "y.xlsx"});
  ASSERT_EQ(r.code, 0) << r.err;
  // One warning counts both shortened cells; A5 is not among them.
  EXPECT_TRUE(contains(r.err,
                       "warning: Los textos de 2 celdas pasaban de 32.767 caracteres, el máximo de .xlsx, y se han "
                       "recortado\n"))
      << r.err;
  std::map<std::string, std::string> p = parts("y.xlsx");
  const std::string& sheet = p["xl/worksheets/sheet1.xml"];
  EXPECT_TRUE(contains(sheet, "<c r=\"A6\" t=\"e\"><v>#NUM!</v></c>")) << sheet.substr(0, 2000);
  // Format texts are translated inside the formula: the Spanish year letters aaaa become yyyy, and
  // on the next line the decimal and thousands separators change places.
  EXPECT_TRUE(contains(sheet, "<f>TEXT(B1,&quot;dd/mm/yyyy&quot;)</f>"));
  EXPECT_TRUE(contains(sheet, "<f>TEXT(1234.5,&quot;#,##0.00&quot;)</f>"));
  // XML 1.0 does not allow these control characters even as references, hence the _xHHHH_ form.
  // The tab is allowed and stays as it is.
  EXPECT_TRUE(contains(p["xl/sharedStrings.xml"], "<t>a_x0001_b_x001F_c_x000B_d\te</t>"));

  RunResult back = run({"convert", "y.xlsx", "z.json"});
  ASSERT_EQ(back.code, 0) << back.err;
  auto parsed = core::Json::parse(readBytes(dir / "z.json"));
  ASSERT_TRUE(parsed.ok());
  const core::Json& cells = std::move(parsed).value()["sheets"].at(0)["cells"];
  // The literal is split because a hex escape takes every hex digit that follows: "\x01b" would be
  // read as one character.
  EXPECT_EQ(cells["A1"]["v"].stringValue(), "a\x01" "b\x1F" "c\x0B" "d\te");
  EXPECT_EQ(cells["A2"]["v"].stringValue(), "_x0041_ y");
  EXPECT_EQ(cells["A3"]["v"].stringValue(), std::string(32'767, 'x'));
  // The cut went back by a whole character of four bytes, leaving 16,383 of them, or 32,766 units.
  EXPECT_EQ(cells["A4"]["v"].stringValue(), emoji.substr(0, emoji.size() - 4));  // no half character
  EXPECT_EQ(cells["A5"]["v"].stringValue(), std::string(32'767, 'y'));
  // The number does not come back: the cell is now an error cell.
  EXPECT_EQ(cells["A6"]["t"].stringValue(), "e");
  EXPECT_EQ(cells["A6"]["v"].stringValue(), "#NUM!");
  // The formulas return in the Spanish form, with semicolons and the local format letters, just as
  // they were given.
  EXPECT_EQ(cells["B2"]["f"].stringValue(), "=TEXTO(B1;\"dd/mm/aaaa\")");
  EXPECT_EQ(cells["B3"]["f"].stringValue(), "=TEXTO(1234,5;\"#.##0,00\")");
}

}  // namespace
}  // namespace brivane::cli::testing
