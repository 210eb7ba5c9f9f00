// A save over the input and what the readers read: a part is found however its relationship writes
// the path (`./`, `..\`, `//`, escapes, ".." past the root, another letter case), so that it is read as
// under its usual name, or the save is refused naming it; a drawing is a drawing whatever relationship
// names it; what alternate content holds is read by the branch a reader takes; a second element read
// once, unusable root relationships and a note's picture fill keep the save off the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::FixtureRel;
using io::fixture::typedRelationshipsXml;
using io::fixture::worksheetXml;
using io::fixture::XlsxFixture;

const std::string kMain = std::string(io::fixture::kMainNs);
const std::string kSheetRels = "xl/worksheets/_rels/sheet1.xml.rels";
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
const std::string kMc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
const std::string kX14 = "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"";
const std::string kRefusalEnd = " left out; use --out to save the result elsewhere\n";

bool haveOpenpyxl() { return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0; }

std::string drawingWithPicture() {
  return "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" +
         std::string(io::fixture::kRelNs) + "\"><xdr:oneCellAnchor><xdr:from><xdr:col>2</xdr:col><xdr:colOff>0"
         "</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"9525\" cy=\"9525\"/>"
         "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"1\" name=\"Imagen 1\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>"
         "<a:blip r:embed=\"rId1\"/></xdr:blipFill><xdr:spPr/></xdr:pic><xdr:clientData/></xdr:oneCellAnchor>"
         "</xdr:wsDr>";
}

// The relationships part of a part, as the package rules place it.
std::string relsOf(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

// One way of writing a relationship's Target: the entry the part is stored under and the Target, given
// the part's path from the root `path`, the folder of the part naming it `from` and the usual Target.
struct Placed {
  std::string entry;
  std::string target;
};
using Form = Placed (*)(const std::string& path, const std::string& from, const std::string& usual);

std::string up(const std::string& from) {
  std::string out;
  for (const char c : from) {
    if (c == '/') out += "../";
  }
  return out;
}
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }
std::string fileOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }
std::string replaced(std::string text, char from, const std::string& to) {
  std::string out;
  for (const char c : text) out += c == from ? to : std::string(1, c);
  return out;
}

const struct {
  const char* name;
  Form form;
} kForms[] = {
    {"./", [](const std::string& p, const std::string&, const std::string& usual) { return Placed{p, "./" + usual}; }},
    {"./../", [](const std::string& p, const std::string& f, const std::string&) { return Placed{p, "./" + up(f) + p}; }},
    {"..\\", [](const std::string& p, const std::string& f, const std::string&) {
       return Placed{p, replaced(up(f) + p, '/', "\\")};
     }},
    {"excess ../", [](const std::string& p, const std::string&, const std::string&) {
       return Placed{p, "../../../../../" + p};
     }},
    {"//", [](const std::string& p, const std::string& f, const std::string&) {
       return Placed{p, up(f) + replaced(p, '/', "//")};
     }},
    {"%20", [](const std::string& p, const std::string& f, const std::string&) {
       return Placed{folderOf(p) + "mi " + fileOf(p), up(f) + folderOf(p) + "mi%20" + fileOf(p)};
     }},
    {"./../xl/../", [](const std::string& p, const std::string& f, const std::string&) {
       return Placed{p, "./" + up(f) + "xl/../" + folderOf(p) + "./" + fileOf(p)};
     }},
    {"other case", [](const std::string& p, const std::string& f, const std::string&) {
       std::string upper = p;
       for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
       return Placed{p, up(f) + upper};
     }},
    {"from the root", [](const std::string& p, const std::string&, const std::string&) { return Placed{p, "/" + p}; }},
};

const std::string kCustomXml = "<datos>valor propio</datos>";

// A workbook whose one part of a kind is named by `target` and stored as `entry`.
std::string bookWith(const std::string& kind, const Placed& placed) {
  XlsxFixture book;
  std::string cells = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Nombre</t></is></c><c r=\"B1\" "
                      "t=\"inlineStr\"><is><t>Valor</t></is></c></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is>"
                      "<t>x</t></is></c><c r=\"B2\"><v>2</v></c><c r=\"C2\"><f>B2*3</f><v>6</v></c></row></sheetData>";
  std::string inner;
  if (kind == "shared strings") {
    cells = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2</v></c><c r=\"C1\"><f>B1*3</f>"
            "<v>6</v></c></row></sheetData>";
    book.workbookRels = {{"rId9", "sharedStrings", placed.target}};
    book.parts[placed.entry] = "<sst xmlns=\"" + kMain + "\" count=\"1\" uniqueCount=\"1\"><si><t>hola</t></si></sst>";
  } else if (kind == "table") {
    inner = "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>";
    book.parts[kSheetRels] = typedRelationshipsXml({{"rId1", "table", placed.target}});
    book.parts[placed.entry] = "<table xmlns=\"" + kMain + "\" id=\"1\" name=\"Ventas\" displayName=\"Ventas\" "
                               "ref=\"A1:B2\"><tableColumns count=\"2\"><tableColumn id=\"1\" name=\"Nombre\"/>"
                               "<tableColumn id=\"2\" name=\"Valor\"/></tableColumns><tableStyleInfo "
                               "name=\"TableStyleMedium2\" showRowStripes=\"1\"/></table>";
  } else if (kind == "note") {
    book.parts[kSheetRels] = typedRelationshipsXml({{"rId1", "comments", placed.target}});
    book.parts[placed.entry] = "<comments xmlns=\"" + kMain + "\"><authors><author>Ana</author></authors>"
                               "<commentList><comment ref=\"A1\" authorId=\"0\"><text><t>Revisar</t></text></comment>"
                               "</commentList></comments>";
  } else if (kind == "drawing") {
    inner = "<drawing r:id=\"rId1\"/>";
    book.parts[kSheetRels] = typedRelationshipsXml({{"rId1", "drawing", placed.target}});
    book.parts[placed.entry] = drawingWithPicture();
    book.parts[relsOf(placed.entry)] = typedRelationshipsXml({{"rId1", "image", "../media/image1.png"}});
    book.parts["xl/media/image1.png"] = kPng;
  } else {
    book.workbookRels = {{"rId9", "customXml", placed.target}};
    book.parts[placed.entry] = kCustomXml;
  }
  book.sheets = {{"Hoja1", worksheetXml(cells + inner)}};
  return book.zip();
}

class CliSaveOverPartsRead : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) { return runCli(args, dir.path()); }
  // recalc over the file refuses with an error that names `named`, and leaves it byte for byte.
  void expectRefused(const std::string& file, const std::string& bytes, const std::string& named) {
    writeBytes(dir / file, bytes);
    const RunResult r = run({"recalc", file});
    EXPECT_EQ(r.code, 1) << file;
    EXPECT_EQ(r.out, "") << file;
    EXPECT_TRUE(r.err.ends_with("error: '" + file + "' was not loaded whole: " + named + kRefusalEnd)) << r.err;
    EXPECT_EQ(readBytes(dir / file), bytes) << file;
  }
  TempDir dir;
};

// What openpyxl and zipfile find in each saved file: the first sheet's A1 value and note, its tables,
// the defined names, the data validations, and whether a part holds the custom XML.
constexpr const char* kReadBack = R"py(
import json, sys, zipfile, openpyxl
out = {}
for path in sys.argv[2:]:
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    with zipfile.ZipFile(path) as package:
        xml = any(package.read(name) == sys.argv[1].encode() for name in package.namelist())
    out[path] = {
        "A1": sheet["A1"].value,
        "note": sheet["A1"].comment.text if sheet["A1"].comment else None,
        "tables": dict(sheet.tables.items()),  # each table's name and range
        "names": {name.name: name.attr_text for name in book.defined_names.definedName},
        "validations": [[str(v.sqref), v.formula1] for v in sheet.data_validations.dataValidation],
        "customXml": xml,
        "calcMode": book.calculation.calcMode,
    }
print(json.dumps(out))
)py";

// Each kind of part under each way of writing its Target: shared strings, a table and a note are read
// as under their usual Target, so recalc saves them; a drawing with a picture is refused as it is under
// its usual Target; the custom XML is refused, or saved with the part.
TEST_F(CliSaveOverPartsRead, EveryFormOfATargetFindsThePart) {
  if (!haveOpenpyxl()) GTEST_SKIP() << "openpyxl missing";
  const struct {
    const char* kind;
    const char* path;
    const char* from;
    const char* usual;
  } kinds[] = {
      {"shared strings", "xl/sharedStrings.xml", "xl/", "sharedStrings.xml"},
      {"table", "xl/tables/table1.xml", "xl/worksheets/", "../tables/table1.xml"},
      {"note", "xl/comments1.xml", "xl/worksheets/", "../comments1.xml"},
      {"drawing", "xl/drawings/drawing1.xml", "xl/worksheets/", "../drawings/drawing1.xml"},
      {"custom XML", "customXml/item1.xml", "xl/", "../customXml/item1.xml"},
  };
  std::vector<std::string> saved;
  std::map<std::string, std::string> kindOf;
  int n = 0;
  for (const auto& kind : kinds) {
    for (const auto& form : kForms) {
      const Placed placed = form.form(kind.path, kind.from, kind.usual);
      const std::string file = "f" + std::to_string(++n) + ".xlsx";
      const std::string bytes = bookWith(kind.kind, placed);
      SCOPED_TRACE(std::string(kind.kind) + ", " + form.name + ": " + placed.target);
      writeBytes(dir / file, bytes);
      const RunResult r = run({"recalc", file});
      if (std::string(kind.kind) == "drawing") {
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.ends_with(kRefusalEnd)) << r.err;
        EXPECT_NE(r.err.find("was not loaded whole: its drawings in sheet 'Hoja1' ("), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(") and its images in sheet 'Hoja1' ("), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(dir / file), bytes);
      } else if (r.code == 0) {
        saved.push_back(file);
        kindOf[file] = kind.kind;
      } else {
        EXPECT_EQ(std::string(kind.kind), "custom XML") << r.err;
        EXPECT_TRUE(r.err.ends_with(kRefusalEnd)) << r.err;
        EXPECT_NE(r.err.find("was not loaded whole: its custom XML data ("), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(dir / file), bytes);
      }
    }
  }
  std::vector<std::string> args{kCustomXml};
  args.insert(args.end(), saved.begin(), saved.end());
  const core::Json read = parseJson(runPython(dir.path(), kReadBack, args));
  for (const std::string& file : saved) {
    SCOPED_TRACE(file + ", " + kindOf[file]);
    const core::Json& book = read[file];
    if (kindOf[file] == "shared strings") {
      EXPECT_EQ(book["A1"].asString(""), "hola");
    } else if (kindOf[file] == "table") {
      EXPECT_EQ(book["tables"].dump(-1), "{\"Ventas\":\"A1:B2\"}");
    } else if (kindOf[file] == "note") {
      EXPECT_NE(book["note"].asString("").find("Revisar"), std::string::npos) << book.dump(-1);
    } else {
      EXPECT_TRUE(book["customXml"].asBool(false)) << book.dump(-1);
    }
  }
}

// A sheet's drawing named through a relationship of another type is taken for what it holds: refused
// as it is under its own type.
TEST_F(CliSaveOverPartsRead, ADrawingNamedAsAnotherKindIsStillADrawing) {
  for (const char* type : {"styles", "table", "vmlDrawing", "comments", "hyperlink"}) {
    SCOPED_TRACE(type);
    XlsxFixture book;
    book.sheets = {{"Hoja1", worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></sheetData>"
                                          "<drawing r:id=\"rId1\"/>")}};
    book.parts = {{kSheetRels, typedRelationshipsXml({{"rId1", type, "../drawings/drawing1.xml"}})},
                  {"xl/drawings/drawing1.xml", drawingWithPicture()},
                  {"xl/drawings/_rels/drawing1.xml.rels", typedRelationshipsXml({{"rId1", "image", "../media/image1.png"}})},
                  {"xl/media/image1.png", kPng}};
    expectRefused(std::string(type) + ".xlsx", book.zip(),
                  "its drawings in sheet 'Hoja1' (xl/drawings/drawing1.xml) and its images in sheet 'Hoja1' "
                  "(xl/media/image1.png) were");
  }
}

// Defined names and data validations inside alternate content are read from the branch taken: a choice
// of a namespace known here, or else the fallback.
TEST_F(CliSaveOverPartsRead, AlternateContentIsReadByTheBranchTaken) {
  if (!haveOpenpyxl()) GTEST_SKIP() << "openpyxl missing";
  // The names and a setting, which the workbook's settings reader takes from the branch too.
  const std::string names = "<definedNames><definedName name=\"Tasa\">Hoja1!$A$1</definedName></definedNames>"
                            "<calcPr calcId=\"191029\" calcMode=\"manual\"/>";
  const std::string validations =
      "<dataValidations count=\"1\"><dataValidation type=\"whole\" operator=\"between\" sqref=\"A1\">"
      "<formula1>1</formula1><formula2>10</formula2></dataValidation></dataValidations>";
  const std::string cells = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>Tasa*2</f><v>2</v></c>"
                            "</row></sheetData>";
  const auto alternate = [&](const std::string& needs, const std::string& choice, const std::string& fallback) {
    return "<mc:AlternateContent " + kMc + "><mc:Choice Requires=\"" + needs + "\">" + choice + "</mc:Choice>" +
           (fallback.empty() ? "" : "<mc:Fallback>" + fallback + "</mc:Fallback>") + "</mc:AlternateContent>";
  };
  const struct {
    const char* file;
    std::string workbook;
    std::string sheet;
  } cases[] = {
      {"eleccion.xlsx", alternate("x14", names, ""), alternate("x14", validations, "")},
      // A choice of a namespace not known here gives way to the fallback, whatever it holds.
      {"alternativa.xlsx", alternate("zz", "<zz:nombres/>", names),
       alternate("zz", "<zz:validaciones/>", validations)},
  };
  std::vector<std::string> files{kCustomXml};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    XlsxFixture book;
    book.sheets = {{"Hoja1", "<worksheet xmlns=\"" + kMain + "\" " + kX14 + " xmlns:zz=\"urn:otro\">" + cells +
                                 c.sheet + "</worksheet>"}};
    // The prefixes are declared on the workbook element.
    book.parts["xl/workbook.xml"] = "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + std::string(io::fixture::kRelNs) +
                                    "\" " + kX14 + " xmlns:zz=\"urn:otro\"><sheets><sheet name=\"Hoja1\" sheetId=\"1\" "
                                    "r:id=\"rId1\"/></sheets>" + c.workbook + "</workbook>";
    writeBytes(dir / c.file, book.zip());
    EXPECT_EQ(run({"eval", c.file, "B1"}).out, "2\n");
    const RunResult r = run({"recalc", c.file});
    EXPECT_EQ(r.code, 0) << r.err;
    files.push_back(c.file);
  }
  const core::Json read = parseJson(runPython(dir.path(), kReadBack, files));
  for (const auto& c : cases) {
    EXPECT_EQ(read[c.file]["names"].dump(-1), "{\"Tasa\":\"Hoja1!$A$1\"}") << c.file;
    EXPECT_EQ(read[c.file]["validations"].dump(-1), "[[\"A1\",\"1\"]]") << c.file;
    EXPECT_EQ(read[c.file]["calcMode"].asString(""), "manual") << c.file;
  }
}

// What no reader takes keeps recalc off the file: a second sheetData or mergeCells, what alternate
// content with no branch to take holds, root relationships that cannot be read (with parts they would
// name), and a note whose box is filled with a picture.
TEST_F(CliSaveOverPartsRead, WhatNoReaderTookIsRefused) {
  const std::string cells = "<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></sheetData>";
  const std::string notRead = "its content of kinds not read in sheet 'Hoja1' were";
  const std::string vmlNote =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><v:shapetype id=\"_x0000_t202\" o:spt=\"202\"/>"
      "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\"><v:fill o:relid=\"rId1\" type=\"frame\"/><x:ClientData "
      "ObjectType=\"Note\"><x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData></v:shape></xml>";
  const std::string rootRels =
      std::string(io::fixture::kXmlHead) + "<!DOCTYPE Relationships []>" +
      typedRelationshipsXml({{"rId1", "officeDocument", "xl/workbook.xml"},
                             {"rId2", "custom-properties", "docProps/custom.xml"}})
          .substr(io::fixture::kXmlHead.size());
  const struct {
    const char* file;
    std::string inner;
    std::map<std::string, std::string> parts;
    std::string workbook;
    std::string named;
  } cases[] = {
      {"datos2.xlsx", "<sheetData><row r=\"5\"><c r=\"A5\"><v>9</v></c></row></sheetData>", {}, "", notRead},
      {"combinadas2.xlsx",
       "<mergeCells count=\"1\"><mergeCell ref=\"C1:D1\"/></mergeCells><mergeCells count=\"1\"><mergeCell "
       "ref=\"C3:D3\"/></mergeCells>",
       {}, "", notRead},
      {"sinrama.xlsx", "<mc:AlternateContent " + kMc + "><mc:Choice Requires=\"zz\" xmlns:zz=\"urn:otro\">"
                       "<dataValidations count=\"1\"><dataValidation type=\"whole\" sqref=\"A1\"><formula1>1"
                       "</formula1></dataValidation></dataValidations></mc:Choice></mc:AlternateContent>",
       {}, "", notRead},
      {"nombres.xlsx", "", {},
       "<mc:AlternateContent " + kMc + "><mc:Choice Requires=\"zz\" xmlns:zz=\"urn:otro\"><definedNames>"
       "<definedName name=\"Tasa\">Hoja1!$A$1</definedName></definedNames></mc:Choice></mc:AlternateContent>",
       "its content of kinds not read were"},
      {"raiz.xlsx", "", {{"_rels/.rels", rootRels}, {"docProps/custom.xml", "<Properties><property "
                                                                          "name=\"Clasificacion\"/></Properties>"}},
       "", "its part _rels/.rels was"},
      {"nota.xlsx", "<legacyDrawing r:id=\"rId2\"/>",
       {{kSheetRels, typedRelationshipsXml({{"rId1", "comments", "../comments1.xml"},
                                            {"rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml"}})},
        {"xl/comments1.xml", "<comments xmlns=\"" + kMain + "\"><authors><author>Ana</author></authors><commentList>"
                             "<comment ref=\"A1\" authorId=\"0\"><text><t>Mira</t></text></comment></commentList>"
                             "</comments>"},
        {"xl/drawings/vmlDrawing1.vml", vmlNote},
        {"xl/drawings/_rels/vmlDrawing1.vml.rels", typedRelationshipsXml({{"rId1", "image", "../media/image1.png"}})},
        {"xl/media/image1.png", kPng}},
       "", "its images in sheet 'Hoja1' (xl/media/image1.png) were"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    XlsxFixture book;
    book.sheets = {{"Hoja1", worksheetXml(cells + c.inner)}};
    book.parts = c.parts;
    book.workbookExtra = c.workbook;
    expectRefused(c.file, book.zip(), c.named);
  }
}

}  // namespace
}  // namespace brivane::cli::testing
