// A part read whole that inflates to a flood of empty elements, through the program: notes and tables
// whose tree would take more than twenty times their size are left out with a warning (never saved
// over, saved elsewhere), a workbook part is one clean error, and drawings are answered by a scan.
#include <gtest/gtest.h>

#include <string>

#include "cli_runner.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::typedRelationshipsXml;
using io::fixture::worksheetXml;
using io::fixture::XlsxFixture;

const std::string kSheetRels = "xl/worksheets/_rels/sheet1.xml.rels";
const std::string kMain = std::string(io::fixture::kMainNs);
// 2 MiB of empty elements: over the floor of the bound, and over twenty times the part's size as a tree.
const std::string kFlood = [] {
  std::string flood;
  for (int i = 0; i < (2 << 20) / 4; ++i) flood += "<a/>";
  return flood;
}();
const std::string kTooLarge = " demasiado grande para leerla: sus elementos ocuparían en memoria más de 20 veces su tamaño";

XlsxFixture bookWith(const std::string& sheetTail) {
  XlsxFixture book;
  book.sheets = {{"Hoja1", worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><f>A1*3</f><v>6</v>"
                                        "</c></row></sheetData>" + sheetTail)}};
  return book;
}

// The book whose sheet reaches one part by a relationship of the type (its target from the sheet's
// folder).
XlsxFixture bookWithPart(const std::string& sheetTail, const std::string& type, const std::string& part,
                         const std::string& content) {
  XlsxFixture book = bookWith(sheetTail);
  book.parts[kSheetRels] = typedRelationshipsXml({{"rId1", type, "../" + part.substr(3)}});
  book.parts[part] = content;
  return book;
}

class CliXlsxTreeParts : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& args) { return runCli(args, dir.path()); }
  TempDir dir;
};

TEST_F(CliXlsxTreeParts, NotesOrATableOfAFloodAreLeftOut) {
  const XlsxFixture notes = bookWithPart(
      "", "comments", "xl/comments1.xml",
      "<comments xmlns=\"" + kMain + "\"><authors><author>Ana</author></authors><commentList>" + kFlood +
          "<comment ref=\"A1\" authorId=\"0\"><text><t>nota</t></text></comment></commentList></comments>");
  const XlsxFixture table = bookWithPart(
      "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>", "table", "xl/tables/table1.xml",
      "<table xmlns=\"" + kMain + "\" id=\"1\" name=\"Datos\" displayName=\"Datos\" ref=\"A1:B1\">" + kFlood +
          "<tableColumns count=\"2\"><tableColumn id=\"1\" name=\"Uno\"/><tableColumn id=\"2\" name=\"Dos\"/>"
          "</tableColumns></table>");
  const struct {
    const char* file;
    XlsxFixture book;
    std::string part;
    std::string loss;
  } cases[] = {
      {"notas.xlsx", notes, "xl/comments1.xml", "las notas de la hoja \"Hoja1\" se descartan"},
      {"tabla.xlsx", table, "xl/tables/table1.xml", "la tabla se importa como rango plano en la hoja \"Hoja1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = c.book.zip();
    writeBytes(dir / c.file, bytes);
    const std::string warning = "warning: Parte " + c.part + kTooLarge + "; descartada; " + c.loss + "\n";

    const RunResult refused = run({"recalc", c.file});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, warning + "error: '" + c.file + "' was not loaded whole: its part " + c.part +
                               " was left out; use --out to save the result elsewhere\n");
    EXPECT_EQ(readBytes(dir / c.file), bytes);

    const RunResult elsewhere = run({"recalc", c.file, "--out", std::string("otro_") + c.file});
    EXPECT_EQ(elsewhere.code, 0) << elsewhere.err;
    EXPECT_EQ(elsewhere.err, warning);
    EXPECT_EQ(run({"eval", std::string("otro_") + c.file, "B1"}).out, "6\n");

    const RunResult info = run({"info", c.file});
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("\n  Parte " + c.part + kTooLarge), std::string::npos) << info.out;
  }
}

TEST_F(CliXlsxTreeParts, AWorkbookPartOfAFloodIsOneError) {
  XlsxFixture book = bookWith("");
  book.workbookExtra = kFlood;
  writeBytes(dir / "libro.xlsx", book.zip());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"info", "libro.xlsx"},
                                               std::vector<std::string>{"recalc", "libro.xlsx", "--out", "b.xlsx"}}) {
    const RunResult r = run(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_EQ(r.err, "error: No se pudo importar el .xlsx: La parte xl/workbook.xml es" + kTooLarge + "\n") << args[0];
  }
}

// The account asks of a drawing only whether it anchors anything, and of a VML drawing which shapes it
// holds: a flood of elements in a drawing is a drawing, one in a VML drawing of notes holds no shape.
TEST_F(CliXlsxTreeParts, DrawingsOfAFloodAreAnsweredByAScan) {
  const XlsxFixture drawing = bookWithPart(
      "<drawing r:id=\"rId1\"/>", "drawing", "xl/drawings/drawing1.xml",
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\">" + kFlood +
          "</xdr:wsDr>");
  writeBytes(dir / "dibujo.xlsx", drawing.zip());
  const RunResult drawn = run({"recalc", "dibujo.xlsx"});
  EXPECT_EQ(drawn.code, 1);
  EXPECT_TRUE(drawn.err.ends_with("error: 'dibujo.xlsx' was not loaded whole: its drawings in sheet 'Hoja1' "
                                  "(xl/drawings/drawing1.xml) were left out; use --out to save the result elsewhere\n"))
      << drawn.err;

  const XlsxFixture vml = bookWithPart(
      "<legacyDrawing r:id=\"rId1\"/>", "vmlDrawing", "xl/drawings/vmlDrawing1.vml",
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\">" + kFlood +
          "<v:shape><x:ClientData ObjectType=\"Note\"/></v:shape></xml>");
  writeBytes(dir / "notas.xlsx", vml.zip());
  const RunResult saved = run({"recalc", "notas.xlsx"});
  EXPECT_EQ(saved.code, 0) << saved.err;
  EXPECT_EQ(saved.out, "recalculated 1 formulas: 0 with errors, 0 circular\nsaved notas.xlsx\n");
}

}  // namespace
}  // namespace brivane::cli::testing
