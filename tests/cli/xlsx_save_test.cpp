// convert and recalc --out writing .xlsx packages, read back by Python's zipfile (entry names and
// dates) and xml.etree (every part must parse); the part texts are then checked here.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <map>

#include "cli_runner.h"

namespace brivane::cli::testing {
namespace {

bool havePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// Unpacks the package into `into`, after Python checked it: every entry dated 2000-01-01 00:00:00,
// every CRC right, every part well-formed XML. Returns the entry names in archive order, or the
// complaint as the one element.
std::vector<std::string> unpack(const std::filesystem::path& package, const std::filesystem::path& into) {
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
  const int status = std::system(command.c_str());
  std::vector<std::string> names;
  std::string text = readBytes(listing);
  if (status != 0) return {"python: " + text};
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

bool contains(const std::string& text, std::string_view piece) { return text.find(piece) != std::string::npos; }

class CliXlsxSave : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!havePython()) GTEST_SKIP() << "python3 is not installed";
  }
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  void write(std::string_view name, std::string_view bytes) { writeBytes(dir / name, bytes); }
  // Converts and unpacks; the part texts by name.
  std::map<std::string, std::string> parts(const std::string& package, std::vector<std::string>* names = nullptr) {
    const std::filesystem::path into = dir / (package + ".parts");
    std::vector<std::string> listed = unpack(dir / package, into);
    std::map<std::string, std::string> texts;
    for (const std::string& name : listed) {
      if (name.starts_with("python: ")) {
        ADD_FAILURE() << name;
        return texts;
      }
      texts[name] = readBytes(into / name);
    }
    if (names != nullptr) *names = listed;
    return texts;
  }
  TempDir dir;
};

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
  EXPECT_EQ(r.err,
            "warning: Un rango combinado se superpone a otro y no se exporta\n"
            "warning: Los gráficos no se exportan a .xlsx\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "y.xlsx.tmp"));

  std::vector<std::string> names;
  std::map<std::string, std::string> p = parts("y.xlsx", &names);
  EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "docProps/core.xml",
                                             "docProps/app.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                             "xl/styles.xml", "xl/sharedStrings.xml", "xl/theme/theme1.xml",
                                             "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                                             "xl/worksheets/sheet3.xml"}));
  for (const auto& [name, text] : p) {
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<")) << name;
    EXPECT_EQ(text.find('\n'), text.find("?>") + 2) << name;
  }

  const std::string& types = p["[Content_Types].xml"];
  EXPECT_TRUE(contains(types, "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                              "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                              "<Override PartName=\"/xl/workbook.xml\""));
  EXPECT_FALSE(contains(types, "vml"));
  const std::vector<std::string> order{"/xl/workbook.xml", "/xl/worksheets/sheet1.xml", "/xl/worksheets/sheet3.xml",
                                       "/xl/styles.xml", "/xl/sharedStrings.xml", "/xl/theme/theme1.xml",
                                       "/docProps/core.xml", "/docProps/app.xml"};
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(types.find(order[i - 1]), types.find(order[i])) << order[i];

  const std::string& rels = p["_rels/.rels"];
  EXPECT_TRUE(contains(rels, "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\""));
  EXPECT_TRUE(contains(rels, "Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\""));
  EXPECT_TRUE(contains(rels, "Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" Target=\"docProps/app.xml\""));
  EXPECT_TRUE(contains(p["docProps/app.xml"],
                       "<Application>Brivane</Application><DocSecurity>0</DocSecurity><AppVersion>16.0300</AppVersion>"));
  const std::string& core = p["docProps/core.xml"];
  EXPECT_TRUE(contains(core, "<dc:title>Ventas &amp; Compras</dc:title>"));
  EXPECT_TRUE(contains(core, "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-01-15T08:30:00Z</dcterms:created>"));

  const std::string& workbook = p["xl/workbook.xml"];
  EXPECT_TRUE(contains(workbook, "<workbookView activeTab=\"0\"/>"));
  EXPECT_TRUE(contains(workbook, "<sheet name=\"Uno\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Dos\" sheetId=\"2\" "
                                 "state=\"hidden\" r:id=\"rId2\"/><sheet name=\"Tres\" sheetId=\"3\" r:id=\"rId3\"/>"));
  EXPECT_TRUE(contains(workbook, "<definedNames><definedName name=\"Total\">SUM(A1:A3)</definedName></definedNames>"
                                 "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"));
  const std::string& workbookRels = p["xl/_rels/workbook.xml.rels"];
  EXPECT_TRUE(contains(workbookRels, "Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\""));
  EXPECT_TRUE(contains(workbookRels, "Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""));
  EXPECT_TRUE(contains(workbookRels, "Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\""));

  const std::string& first = p["xl/worksheets/sheet1.xml"];
  EXPECT_TRUE(contains(first, "<dimension ref=\"A1:K6\"/>"));
  EXPECT_TRUE(contains(first, "<sheetView tabSelected=\"1\" zoomScale=\"150\" workbookViewId=\"0\"><pane xSplit=\"3\" "
                              "ySplit=\"2\" topLeftCell=\"D3\" activePane=\"bottomRight\" state=\"frozen\"/>"
                              "<selection pane=\"bottomRight\""));
  EXPECT_TRUE(contains(first, "<c r=\"A3\"><v>1e+06</v></c>"));
  EXPECT_TRUE(contains(first, "<c r=\"E1\"><v>0</v></c>"));
  EXPECT_TRUE(contains(first, "<c r=\"D1\" t=\"str\"><f>B1</f><v>hola</v></c>"));
  EXPECT_TRUE(contains(first, "<c r=\"C2\" t=\"e\"><v>#N/A</v></c>"));
  EXPECT_TRUE(contains(first, "<c r=\"C3\" t=\"e\"><v>#VALUE!</v></c>"));
  EXPECT_TRUE(contains(first, "<mergeCells count=\"2\"><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"G1:H1048576\"/></mergeCells>"));

  const std::string& third = p["xl/worksheets/sheet3.xml"];
  EXPECT_TRUE(contains(third, "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"><selection "
                              "activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews><sheetFormatPr "
                              "defaultColWidth=\"8.43\" defaultRowHeight=\"15\"/><sheetData></sheetData>"
                              "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                              "footer=\"0.3\"/></worksheet>"));

  // "hola" twice in sheet 1 and once in sheet 2 is one string; the constant cycle error is a text.
  const std::string& strings = p["xl/sharedStrings.xml"];
  EXPECT_TRUE(contains(strings, "count=\"6\" uniqueCount=\"5\">"));
  EXPECT_TRUE(contains(strings, "<si><t>hola</t></si><si><t>#¡CIRCULAR!</t></si>"));
  EXPECT_TRUE(contains(strings, "<si><t>_x005F_x0041_</t></si>"));
  EXPECT_TRUE(contains(strings, "<si><t xml:space=\"preserve\"> hola</t></si>"));
  EXPECT_TRUE(contains(strings, "<si><t>a_x005F_x000D_b</t></si>"));
  EXPECT_TRUE(contains(p["xl/worksheets/sheet2.xml"], "<c r=\"A1\" t=\"s\"><v>0</v></c>"));
}

TEST_F(CliXlsxSave, OneSheetWithoutTextsAndRecalcOut) {
  write("n.json", R"({"sheets":[{"id":"s1","name":"Hoja1","cells":{
    "A1":{"t":"n","v":1},"B1":{"t":"n","f":"=B2"},"B2":{"t":"n","f":"=B1"},"C1":{"t":"n","f":"=A1*2"}}}]})");
  RunResult r = run({"recalc", "n.json", "--out", "n.xlsx"});
  EXPECT_EQ(r.code, 0) << r.err;
  std::vector<std::string> names;
  std::map<std::string, std::string> p = parts("n.xlsx", &names);
  EXPECT_EQ(names.size(), 9u);
  EXPECT_EQ(p.count("xl/sharedStrings.xml"), 0u);
  EXPECT_FALSE(contains(p["[Content_Types].xml"], "sharedStrings"));
  EXPECT_FALSE(contains(p["[Content_Types].xml"], "vml"));
  EXPECT_FALSE(contains(p["xl/_rels/workbook.xml.rels"], "sharedStrings"));
  // The cycle's cells hold an error the file form lacks: formulas alone, recalculated on load.
  const std::string& sheet = p["xl/worksheets/sheet1.xml"];
  EXPECT_TRUE(contains(sheet, "<c r=\"B1\"><f>B2</f></c><c r=\"C1\"><f>A1*2</f><v>2</v></c></row>"
                              "<row r=\"2\"><c r=\"B2\"><f>B1</f></c></row>"));
  // A document without createdAt is stamped when it is opened: created is a time of its own.
  EXPECT_TRUE(contains(p["docProps/core.xml"], "<dcterms:created xsi:type=\"dcterms:W3CDTF\">20"));
}

TEST_F(CliXlsxSave, SameBytesInEveryTimeZone) {
  write("x.json", kThreeSheets);
  std::vector<std::map<std::string, std::string>> packages;
  for (const char* zone : {"UTC", "XST+05", "YST-09"}) {
    ::setenv("TZ", zone, 1);
    const std::string name = std::string("z") + zone[0] + ".xlsx";
    EXPECT_EQ(run({"convert", "x.json", name}).code, 0);
    packages.push_back(parts(name));
  }
  ::unsetenv("TZ");
  for (auto& package : packages) {
    std::string& core = package["docProps/core.xml"];
    core.erase(core.find("<dcterms:modified"));  // the export time
  }
  EXPECT_EQ(packages[0], packages[1]);
  EXPECT_EQ(packages[0], packages[2]);
}

TEST_F(CliXlsxSave, CreatedWhenNotADate) {
  write("d.json", R"({"createdAt":"ayer","sheets":[{"id":"s1","name":"Hoja1","cells":{}}]})");
  EXPECT_EQ(run({"convert", "d.json", "d.xlsx"}).code, 0);
  const std::string core = parts("d.xlsx")["docProps/core.xml"];
  const std::size_t created = core.find("W3CDTF\">") + 8;
  const std::size_t modified = core.find("W3CDTF\">", created) + 8;
  EXPECT_EQ(core.substr(created, 20), core.substr(modified, 20));
  EXPECT_EQ(core.substr(created + 19, 1), "Z");
}

TEST_F(CliXlsxSave, SheetNamesAreMended) {
  write("s.json", R"({"sheets":[{"id":"s1","name":"Ventas:2024","cells":{}},
    {"id":"s2","name":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","cells":{}},{"id":"s3","name":"Datos","cells":{}},
    {"id":"s4","name":"datos","cells":{}},{"id":"s5","name":"'x'","cells":{}}]})");
  RunResult r = run({"convert", "s.json", "s.xlsx"});
  EXPECT_EQ(r.err, "warning: Algunos nombres de hoja no son válidos en .xlsx y se han cambiado\n");
  EXPECT_TRUE(contains(parts("s.xlsx")["xl/workbook.xml"],
                       "<sheet name=\"Ventas_2024\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"" + std::string(31, 'a') +
                           "\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"Datos\" sheetId=\"3\" r:id=\"rId3\"/>"
                           "<sheet name=\"datos_2\" sheetId=\"4\" r:id=\"rId4\"/><sheet name=\"_x_\" sheetId=\"5\" "
                           "r:id=\"rId5\"/>"));
}

TEST_F(CliXlsxSave, TooManyPartsLeavesTheTargetAlone) {
  std::string doc = R"({"sheets":[)";
  for (int i = 1; i <= 65530; ++i) {
    if (i > 1) doc += ',';
    doc += R"({"id":"s)" + std::to_string(i) + R"(","name":"H)" + std::to_string(i) + R"(","cells":{}})";
  }
  doc += "]}";
  write("many.json", doc);
  write("old.xlsx", "antes");
  RunResult r = run({"convert", "many.json", "old.xlsx"});
  EXPECT_EQ(r.err, "error: El archivo .xlsx tendría más de 65.535 partes; no se puede crear\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(readBytes(dir / "old.xlsx"), "antes");
  EXPECT_FALSE(std::filesystem::exists(dir / "old.xlsx.tmp"));
}

}  // namespace
}  // namespace brivane::cli::testing
