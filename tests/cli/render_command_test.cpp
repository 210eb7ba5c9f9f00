// The render command and the PDF output of convert, run as a process; every PDF written is read back by
// qpdf and the Python reader. Page counts follow from the print layout at 100 % on A4 with normal margins:
// 10 default columns and 48 default rows a page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "cli_runner.h"
#include "io/xlsx/xlsx_fixture.h"
#include "render/pdf/pdf_oracle.h"
#include "render/png_oracle.h"

namespace brivane::cli::testing {
namespace {

using render::testing::checkPdf;

std::string sheetJson(const std::string& id, const std::string& name, const std::string& extra) {
  return R"({"id":")" + id + R"(","name":")" + name + R"(")" + extra + "}";
}

std::string bookJson(const std::string& sheets) { return R"({"version":1,"name":"Cuentas 2025","sheets":[)" + sheets + "]}"; }

class CliRender : public ::testing::Test {
 protected:
  CliRender() {
    write("e.json", bookJson(sheetJson("s1", "Hoja1", R"(,"cells":{})")));
    write("b.json", bookJson(sheetJson("s1", "Uno", R"(,"cells":{"A1":{"t":"n","v":1}})") + "," +
                             sheetJson("s2", "Oculta", R"(,"state":"hidden","cells":{"A1":{"t":"s","v":"x"}})") + "," +
                             sheetJson("s3", "Tres", R"(,"cells":{})")));
  }
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  void write(std::string_view name, std::string_view bytes) { writeBytes(dir / name, bytes); }
  // A one-sheet book with these cells and this page setup.
  void book(std::string_view name, const std::string& cells, const std::string& pageSetup) {
    write(name, bookJson(sheetJson("s1", "Hoja1", R"(,"cells":{)" + cells + R"(},"pageSetup":)" + pageSetup)));
  }
  bool exists(std::string_view name) { return std::filesystem::exists(dir / name); }
  TempDir dir;
};

TEST_F(CliRender, UsageBeforeAnythingIsRead) {
  EXPECT_EQ(run({"render", "nada.json", "out.txt"}).err, usage("render writes .pdf or .png"));
  EXPECT_EQ(run({"render", "nada.json", "out.txt"}).code, 2);
  EXPECT_EQ(run({"render", "nada.json"}).err, usage("usage: brivane-cli render <file> <out.pdf|out.png>"));
  EXPECT_EQ(run({"render", "a", "b.pdf", "c"}).code, 2);
  EXPECT_EQ(run({"render", "e.json", "e.pdf", "--fit=1"}).err, usage("option '--fit' takes no value"));
  EXPECT_EQ(run({"render", "e.json", "e.pdf", "--now", "ayer"}).code, 2);
  EXPECT_FALSE(exists("e.pdf"));

  const RunResult missing = run({"render", "nada.json", "out.pdf"});
  EXPECT_EQ(missing.err, "error: file not found: nada.json\n");
  EXPECT_EQ(missing.code, 1);

}

TEST_F(CliRender, EmptySheetIsOneBlankPage) {
  const RunResult r = run({"render", "e.json", "e.pdf"});
  EXPECT_EQ(r.out, "e.pdf: 1 page\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  const core::Json pdf = checkPdf(dir / "e.pdf");
  EXPECT_EQ(pdf["pageTree"].stringValue(), "<< /Type /Pages /Kids [5 0 R ] /Count 1 >>");
  ASSERT_EQ(pdf["pages"].size(), 1u);
  EXPECT_EQ(pdf["pages"].at(0)["content"].stringValue(), "0.75 0 0 -0.75 0 841.8897 cm\n");
  EXPECT_EQ(pdf["pages"].at(0)["mediaBox"].dump(-1), "[0,0,595.2756,841.8897]");
  EXPECT_EQ(pdf["info"].dump(-1),
            R"({"Title":"Cuentas 2025","Author":"Brivane","Creator":"Brivane","Producer":"Brivane 0.1.0"})");
  EXPECT_NE(pdf["catalog"].stringValue().find("/Lang (es-ES)"), std::string::npos);

  // convert and new take the same path, with the render path's report.
  const RunResult c = run({"convert", "e.json", "c.PDF"});
  EXPECT_EQ(c.out, "c.PDF: 1 page\n");
  EXPECT_EQ(c.code, 0);
  checkPdf(dir / "c.PDF");
  const RunResult n = run({"new", "n.pdf"});  // three empty sheets: still one page in all
  EXPECT_EQ(n.out, "n.pdf: 1 page\n");
  EXPECT_EQ(n.code, 0);
  EXPECT_EQ(checkPdf(dir / "n.pdf")["pages"].size(), 1u);
}

TEST_F(CliRender, EmptySheetsAmongOthersAddNoPage) {
  // A landscape empty sheet first, an empty one between two with text: two pages, the texts' own.
  const std::string landscape = R"(,"cells":{},"pageSetup":{"orientation":"landscape"})";
  write("m.json", bookJson(sheetJson("s1", "Vacia", landscape) + "," +
                           sheetJson("s2", "Dos", R"(,"cells":{"A1":{"t":"s","v":"segunda"}})") + "," +
                           sheetJson("s3", "Tres", R"(,"cells":{})") + "," +
                           sheetJson("s4", "Cuatro", R"(,"cells":{"B2":{"t":"s","v":"cuarta"}})")));
  RunResult r = run({"render", "m.json", "m.pdf"});
  EXPECT_EQ(r.out, "m.pdf: 2 pages\n");
  EXPECT_EQ(r.code, 0);
  ASSERT_EQ(checkPdf(dir / "m.pdf")["pages"].size(), 2u);
  EXPECT_EQ(render::testing::pdfText(dir / "m.pdf", 1, 1), "segunda\n\f");
  EXPECT_EQ(render::testing::pdfText(dir / "m.pdf", 2, 2), "cuarta\n\f");

  // All empty: one blank page, of the first sheet's paper.
  write("v.json", bookJson(sheetJson("s1", "Vacia", landscape) + "," + sheetJson("s2", "Otra", R"(,"cells":{})")));
  r = run({"render", "v.json", "v.pdf"});
  EXPECT_EQ(r.out, "v.pdf: 1 page\n");
  const core::Json pdf = checkPdf(dir / "v.pdf");
  ASSERT_EQ(pdf["pages"].size(), 1u);
  EXPECT_EQ(pdf["pages"].at(0)["mediaBox"].dump(-1), "[0,0,841.8897,595.2756]");
}

TEST_F(CliRender, VisibleSheetsOrTheOneNamed) {
  RunResult r = run({"render", "b.json", "b.pdf"});  // the empty third sheet adds no page
  EXPECT_EQ(r.out, "b.pdf: 1 page\n");
  EXPECT_EQ(checkPdf(dir / "b.pdf")["pages"].size(), 1u);

  r = run({"render", "b.json", "h.pdf", "--sheet", " OCULTA ", "--headers", "--now", "2024-01-01"});
  EXPECT_EQ(r.out, "h.pdf: 1 page\n");
  EXPECT_EQ(r.code, 0);
  checkPdf(dir / "h.pdf");

  r = run({"convert", "b.json", "n.pdf", "--sheet", "nope"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: no sheet called 'nope'\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(exists("n.pdf"));
}

TEST_F(CliRender, TheRunsClockReachesConditionalFormats) {
  // A "today" rule over 15/03/2026 (46096), =HOY() and 16/03/2026 (46097), whatever the machine's date.
  write("hoy.json", bookJson(sheetJson(
                        "s1", "Hoja1",
                        R"j(,"cells":{"A1":{"t":"d","v":46096},"A2":{"t":"n","f":"=HOY()"},"A3":{"t":"d","v":46097}},)j"
                        R"("conditionalFormatting":[{"type":"date","operator":"today","ranges":["A1:A3"],)"
                        R"("format":{"fill":"#00FF00"}}])")));
  ASSERT_EQ(run({"render", "hoy.json", "a.pdf", "--now", "2026-03-15"}).code, 0);
  const std::string content = checkPdf(dir / "a.pdf")["pages"].at(0)["content"].stringValue();
  for (const char* cell : {"0 0 64 20", "0 20 64 20"}) {
    EXPECT_NE(content.find(std::string(cell) + " re W n\n0 1 0 rg\n" + cell + " re f\n"), std::string::npos)
        << cell << "\n" << content;
  }
  EXPECT_EQ(content.find("0 40 64 20 re f"), std::string::npos) << content;
  // Nothing else in the file reads the clock.
  ASSERT_EQ(run({"render", "hoy.json", "b.pdf", "--now", "2026-03-15"}).code, 0);
  EXPECT_EQ(readBytes(dir / "a.pdf"), readBytes(dir / "b.pdf"));

  // The PNG's cells agree: A1 and A2 green, A3 white, now with the next day the other way round for A1.
  ASSERT_EQ(run({"render", "hoy.json", "a.png", "--now", "2026-03-15", "--range", "A1:A3"}).code, 0);
  core::Json png = render::testing::checkPng(dir / "a.png", {"p:2,5", "p:2,25", "p:2,45"});
  EXPECT_EQ(png["p:2,5"].stringValue(), "00ff00");
  EXPECT_EQ(png["p:2,25"].stringValue(), "00ff00");
  EXPECT_EQ(png["p:2,45"].stringValue(), "ffffff");
  ASSERT_EQ(run({"render", "hoy.json", "b.png", "--now", "2026-03-16", "--range", "A1:A3"}).code, 0);
  png = render::testing::checkPng(dir / "b.png", {"p:2,5", "p:2,25", "p:2,45"});
  EXPECT_EQ(png["p:2,5"].stringValue(), "ffffff");
  EXPECT_EQ(png["p:2,25"].stringValue(), "00ff00");
  EXPECT_EQ(png["p:2,45"].stringValue(), "00ff00");
}

TEST_F(CliRender, TitleRowUnderAReportTitle) {
  // Row 2 repeats on every page; row 1 above it prints once, first, as the sheet has it.
  book("t.json",
       R"("A1":{"t":"s","v":"Informe"},"A2":{"t":"s","v":"Mes"},"A3":{"t":"n","v":1},"A60":{"t":"n","v":2})",
       R"({"titleRows":"2:2"})");
  const RunResult r = run({"render", "t.json", "t.pdf"});
  EXPECT_EQ(r.out, "t.pdf: 2 pages\n");
  ASSERT_EQ(r.code, 0);
  checkPdf(dir / "t.pdf");
  EXPECT_EQ(render::testing::pdfText(dir / "t.pdf", 1, 1), "Informe\nMes\n1\n\f");
  EXPECT_EQ(render::testing::pdfText(dir / "t.pdf", 2, 2), "Mes\n2\n\f");
}

TEST_F(CliRender, TextsSpillAndNumbersThatDoNotFitShowSigns) {
  // Default columns of 64 pixels, ten to a page; A2 and J2 make the print area ten columns wide. What a reader
  // finds is what the page shows: a cut text holds the glyphs up to its cut, a number too wide only "#"
  // signs.
  const std::string words = "Datos del cliente y de la factura emitida con todas sus condiciones FINAL";
  const std::string styles = R"("styles":[{},{"numFmt":"#.##0,00"},{"numFmt":"dd/mm/yyyy"},{"align":{"h":"right"}},)"
                             R"({"align":{"h":"center"}},{"align":{"rotate":90}}])";
  const struct {
    const char* name;
    std::string cells;
    std::string extra;  // more members of the sheet
    std::vector<std::string> found;
    std::vector<std::string> absent;
  } cases[] = {
      {"over empty neighbours to the band's end", R"("A1":{"t":"s","v":")" + words + "\"}", "", {words}, {}},
      {"up to the next cell that holds something", R"("A1":{"t":"s","v":")" + words + R"("},"D1":{"t":"s","v":"x"})",
       "", {"Datos del cliente"}, {"FINAL"}},
      {"a formula that shows nothing stops it", R"("A1":{"t":"s","v":")" + words + R"("},"C1":{"f":"=\"\""})", "",
       {"Datos del"}, {"condiciones", "FINAL"}},
      {"a merged neighbour stops it", R"("A1":{"t":"s","v":")" + words + "\"}", R"("merged":["B1:C1"],)",
       {"Datos"}, {"cliente y", "FINAL"}},
      {"right-aligned text spills to the left", R"("D1":{"t":"s","v":"alineado a la derecha y largo","s":3})", "",
       {"alineado a la derecha y largo"}, {}},
      {"centred text both ways", R"("C1":{"t":"s","v":"centrado de verdad y largo","s":4})", "",
       {"centrado de verdad y largo"}, {}},
      // Turned upwards in a row 20 pixels high, only its first letters show.
      {"turned text does not spill", R"("A1":{"t":"s","v":")" + words + R"(","s":5})", "", {"Dat"},
       {"Datos del", "cliente y", "FINAL"}},
      {"cut at the page's column band", R"("J1":{"t":"s","v":")" + words + R"("},"Z1":{"t":"n","v":1})", "",
       {"Datos"}, {"cliente y", "FINAL"}},
      {"a number too wide: signs", R"("A1":{"t":"n","v":1234567.89,"s":1},"B1":{"t":"n","v":98765432.1})",
       R"("colWidths":{"A":40,"B":40},)", {"####"}, {"34.567", "567", "765", "432"}},
      {"a date too wide: signs", R"("A1":{"t":"d","v":46096,"s":2})", R"("colWidths":{"A":30},)", {"###"},
       {"2026", "03/"}},
      {"a number beside empty cells does not spill", R"("A1":{"t":"n","v":1234567.89,"s":1})",
       R"("colWidths":{"A":40},)", {"###"}, {"34.567"}},
  };
  for (const auto& c : cases) {
    const std::string area = R"("A2":{"t":"s","v":"x"},"J2":{"t":"s","v":"x"},)";
    write("s.json", bookJson(sheetJson("s1", "Hoja1", "," + c.extra + styles + R"(,"cells":{)" + area + c.cells + "}")));
    const RunResult r = run({"render", "s.json", "s.pdf"});
    ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
    checkPdf(dir / "s.pdf");
    const std::string text = render::testing::pdfText(dir / "s.pdf", 1, 1);
    for (const std::string& piece : c.found) EXPECT_NE(text.find(piece), std::string::npos) << c.name << "\n" << text;
    for (const std::string& piece : c.absent) EXPECT_EQ(text.find(piece), std::string::npos) << c.name << "\n" << text;
  }
}

// Without a print area the pages cover what the texts of the last columns run into, and merged ranges
// that start in the used range whole: files from many writers store none of a merge's covered cells.
TEST_F(CliRender, NotesLabelsAndMergedTitlesPrintWhole) {
  const std::string note1 = "Informe anual de ventas del ejercicio completo";
  const std::string note2 = "Notas: los importes no incluyen impuestos";
  const std::string comment = "Revisar con el equipo";
  const std::string label = "Etiqueta que sigue en la hoja siguiente FIN";
  const std::string title = "Informe trimestral de ventas por región";
  const struct {
    const char* name;
    std::string members;
    int pages;
    std::vector<std::string> page1;
    std::vector<std::string> page2;
  } cases[] = {
      {"two notes in A1:A2",
       R"("cells":{"A1":{"t":"s","v":")" + note1 + R"("},"A2":{"t":"s","v":")" + note2 + R"("}})", 1, {note1, note2}, {}},
      {"a comments column H",
       R"("cells":{"A1":{"t":"n","v":1},"G1":{"t":"n","v":7},"H1":{"t":"s","v":")" + comment + R"("}})", 1, {comment}, {}},
      {"a label in J2 with K2:P2 empty",
       R"("cells":{"A1":{"t":"n","v":1},"J2":{"t":"s","v":")" + label + R"("}})", 2, {"Etiqueta"}, {"FIN"}},
      // In columns of 60 pixels, bold ends the text in F and the regular face in E: the area reaches F.
      {"a text made bold by a rule, alone in A1",
       R"("colWidths":{"A":60,"B":60,"C":60,"D":60,"E":60,"F":60,"G":60,"H":60},)"
       R"("cells":{"A1":{"t":"s","v":"Regla en negrita que pasa a la columna siguiente"}},)"
       R"("conditionalFormatting":[{"type":"formula","formula":"=VERDADERO","ranges":["A1"],"format":{"bold":true}}])",
       1, {"Regla en negrita que pasa a la columna siguiente"}, {}},
      // A text whose lines lie at no finite place draws nothing, and widens nothing.
      {"a text at 1e308 points", R"("cells":{"A1":{"t":"s","v":"Enorme","s":1}},"styles":[{},{"font":{"size":1e308}}])",
       1, {}, {}},
      {"a centred title merged over A1:H1 above data in A3:D8",
       R"("cells":{"A1":{"t":"s","v":")" + title + R"(","s":1},"A3":{"t":"s","v":"Región"},"D8":{"t":"n","v":220}},)"
       R"("merged":["A1:H1"],"styles":[{},{"font":{"bold":true},"align":{"h":"center"}}])",
       1, {title}, {}},
  };
  for (const auto& c : cases) {
    write("n.json", bookJson(sheetJson("s1", "Hoja1", "," + c.members)));
    const RunResult r = run({"render", "n.json", "n.pdf"});
    ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "n.pdf: " + std::to_string(c.pages) + (c.pages == 1 ? " page\n" : " pages\n")) << c.name;
    checkPdf(dir / "n.pdf");
    const std::string first = render::testing::pdfText(dir / "n.pdf", 1, 1);
    for (const std::string& piece : c.page1) EXPECT_NE(first.find(piece), std::string::npos) << c.name << "\n" << first;
    if (c.pages < 2) continue;
    const std::string second = render::testing::pdfText(dir / "n.pdf", 2, 2);
    for (const std::string& piece : c.page2) EXPECT_NE(second.find(piece), std::string::npos) << c.name << "\n" << second;
  }
  // The image of the same title: the used range widened to the merge, the title centred on its 512 pixels.
  const RunResult image = run({"render", "n.json", "n.png"});
  EXPECT_EQ(image.out, "n.png: A1:H8, 512x160 px\n");
  const core::Json pixels = render::testing::checkPng(dir / "n.png", {"row:12"});
  const core::Json& row = pixels["row:12"];
  ASSERT_EQ(row.kind(), core::Json::Kind::Array);
  std::size_t left = row.size();
  std::size_t right = 0;
  for (std::size_t x = 0; x < row.size(); ++x) {
    const std::string& rgb = row.at(x).stringValue();
    if (std::stoul(rgb.substr(0, 2), nullptr, 16) < 0x80) {
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  ASSERT_LT(left, right);
  EXPECT_NEAR((left + right) / 2.0, 256, 3);
  EXPECT_GT(right - left, 200u);  // the whole title, not the 64 pixels of its stored cell
}

// A title merged over A1:D1 whose column A is hidden (in a workbook document, or stored with width 0 in an
// .xlsx) prints centred over B:D, as the image of the sheet draws it; so does one over A1:F2 whose row 1
// is hidden, over A:F of row 2. Where poppler finds the words, from the left margin of 0.7 inches
// (50.4 points), and where the image's dark pixels lie, both in sheet pixels.
TEST_F(CliRender, MergedTitlesOverHiddenFirstColumnsAndRows) {
  const std::string cells = R"("cells":{"A1":{"t":"s","v":"Informe anual","s":1},"B3":{"t":"n","v":1}},)";
  const std::string styles = R"("styles":[{},{"align":{"h":"center"}}],)";
  const std::string margins = R"("pageSetup":{"margins":{"left":1.778,"right":1.778,"top":1.905,"bottom":1.905}})";
  io::fixture::XlsxFixture zeroWidth;
  zeroWidth.sheets = {{"Hoja1", io::fixture::worksheetXml(
                                    "<cols><col min=\"1\" max=\"1\" width=\"0\" customWidth=\"1\"/></cols><sheetData>"
                                    "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Informe anual</t></is></c></row>"
                                    "<row r=\"3\"><c r=\"B3\"><v>1</v></c></row></sheetData>"
                                    "<mergeCells count=\"1\"><mergeCell ref=\"A1:D1\"/></mergeCells>"
                                    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                                    "footer=\"0.3\"/>")}};
  zeroWidth.parts["xl/styles.xml"] =
      "<styleSheet xmlns=\"" + std::string(io::fixture::kMainNs) +
      "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders>"
      "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"0\" applyAlignment=\"1\"><alignment horizontal=\"center\"/>"
      "</xf></cellXfs></styleSheet>";
  const struct {
    const char* name;
    std::string bytes;
    double centre;  // sheet pixels from the left of the first printed column
  } cases[] = {
      {"columna.json", bookJson(sheetJson("s1", "Hoja1", R"(,"hiddenCols":[1],"merged":["A1:D1"],)" + cells + styles + margins)), 96},
      {"ancho0.xlsx", zeroWidth.zip(), 96},
      {"fila.json", bookJson(sheetJson("s1", "Hoja1", R"(,"hiddenRows":[1],"merged":["A1:F2"],)" + cells + styles + margins)), 192},
  };
  const std::regex word("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">(Informe|anual)<");
  for (const auto& c : cases) {
    write(c.name, c.bytes);
    const RunResult pdf = run({"render", c.name, "t.pdf"});
    ASSERT_EQ(pdf.code, 0) << c.name << ": " << pdf.err;
    EXPECT_EQ(pdf.out, "t.pdf: 1 page\n") << c.name;
    checkPdf(dir / "t.pdf");
    const std::string boxes = render::testing::runCommand("pdftotext -bbox " + render::testing::quoted(dir / "t.pdf") + " -").text;
    double left = 1e9;
    double right = -1e9;
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
      left = std::min(left, std::stod((*it)[1].str()));
      right = std::max(right, std::stod((*it)[2].str()));
    }
    ASSERT_LT(left, right) << c.name << "\n" << boxes;
    const double printed = ((left + right) / 2 - 50.4) / 0.75;
    EXPECT_NEAR(printed, c.centre, 2) << c.name;

    const RunResult png = run({"render", c.name, "t.png"});
    ASSERT_EQ(png.code, 0) << c.name << ": " << png.err;
    const core::Json pixels = render::testing::checkPng(dir / "t.png", {"row:10"});
    const core::Json& row = pixels["row:10"];
    ASSERT_EQ(row.kind(), core::Json::Kind::Array) << c.name;
    double inkLeft = 1e9;
    double inkRight = -1e9;
    for (std::size_t x = 0; x < row.size(); ++x) {
      if (std::stoul(row.at(x).stringValue().substr(0, 2), nullptr, 16) < 0x80) {
        inkLeft = std::min(inkLeft, static_cast<double>(x));
        inkRight = std::max(inkRight, static_cast<double>(x));
      }
    }
    ASSERT_LT(inkLeft, inkRight) << c.name;
    EXPECT_NEAR((inkLeft + inkRight) / 2, printed, 2) << c.name;
  }
}

// A merged cell whose box crosses several pages prints on those its text lies on, not on those it only
// crosses: a short text in A3:Z3 with column A hidden (B:Z are three column bands) lies in B; a label in
// A1:A200 (five row bands of 48 rows) centred both ways lies at the box's middle, 2,000 pixels down, in
// the band of rows 97 to 144, which starts 1,920 pixels down. Where poppler finds the words, from the
// margins of 0.7 and 0.75 inches (50.4 and 54 points), and where the image of the sheet has ink.
TEST_F(CliRender, MergedTextsPrintOnlyOnThePagesTheyLieOn) {
  const std::string margins = R"("pageSetup":{"margins":{"left":1.778,"right":1.778,"top":1.905,"bottom":1.905}})";
  const struct {
    const char* name;
    std::string sheet;
    const char* word;
    double x;  // the word's centre across, points: nan when only its left edge is known (in B)
    double y;  // its centre down, points
    std::int32_t inkTop, inkBottom;  // the rows of the image its ink lies between
  } cases[] = {
      {"oculta.json",
       R"(,"hiddenCols":[1],"merged":["A3:Z3"],"cells":{"A3":{"t":"s","v":"Resumen"}},)" + margins, "Resumen",
       std::nan(""), 54 + 7.5, 0, 20},
      {"etiqueta.json",
       R"(,"merged":["A1:A200"],"cells":{"A1":{"t":"s","v":"Etiqueta","s":1}},"styles":[{},{"align":{"h":"center","v":"center"}}],)" +
           margins,
       "Etiqueta", 50.4 + 32 * 0.75, 54 + 80 * 0.75, 1985, 2015},
  };
  const std::regex box("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<");
  for (const auto& c : cases) {
    write(c.name, bookJson(sheetJson("s1", "Hoja1", c.sheet)));
    const RunResult pdf = run({"render", c.name, "t.pdf"});
    ASSERT_EQ(pdf.code, 0) << c.name << ": " << pdf.err;
    EXPECT_EQ(pdf.out, "t.pdf: 1 page\n") << c.name;
    checkPdf(dir / "t.pdf");
    const std::string boxes = render::testing::runCommand("pdftotext -bbox " + render::testing::quoted(dir / "t.pdf") + " -").text;
    std::smatch word;
    ASSERT_TRUE(std::regex_search(boxes, word, box)) << c.name << "\n" << boxes;
    EXPECT_EQ(word[5].str(), c.word) << c.name;
    const double left = std::stod(word[1].str());
    const double right = std::stod(word[3].str());
    if (std::isnan(c.x)) {
      EXPECT_GT(left, 50.4) << c.name;
      EXPECT_LT(right, 50.4 + 64 * 0.75) << c.name;
    } else {
      EXPECT_NEAR((left + right) / 2, c.x, 2) << c.name;
    }
    EXPECT_NEAR((std::stod(word[2].str()) + std::stod(word[4].str())) / 2, c.y, 4) << c.name;

    const RunResult png = run({"render", c.name, "t.png"});
    ASSERT_EQ(png.code, 0) << c.name << ": " << png.err;
    const core::Json size = render::testing::checkPng(dir / "t.png");
    const auto width = static_cast<std::int64_t>(size["width"].asNumber(0));
    const auto height = static_cast<std::int64_t>(size["height"].asNumber(0));
    const std::string all = "dark:0,0," + std::to_string(width) + "," + std::to_string(height);
    const std::string there = "dark:0," + std::to_string(c.inkTop) + "," + std::to_string(width) + "," + std::to_string(c.inkBottom);
    const core::Json ink = render::testing::checkPng(dir / "t.png", {all, there});
    EXPECT_GT(ink[there].asNumber(-1), 20) << c.name;
    EXPECT_EQ(ink[all].asNumber(-2), ink[there].asNumber(-1)) << c.name;
  }
}

// A text of two million characters prints what its page shows, and the file holds glyphs for those
// characters only: letters found only far beyond the page are in none of its fonts.
TEST_F(CliRender, ALongTextEmbedsOnlyTheGlyphsItShows) {
  std::string text;
  while (text.size() < 2'000'000) text += "palabra ";
  text += "QZXJK";
  // J1 ends the run, so that the text shows on one page and does not go on in the next columns' band.
  book("l.json", R"("A1":{"t":"s","v":")" + text + R"("},"J1":{"t":"s","v":"x"})", "{}");
  const RunResult r = run({"render", "l.json", "l.pdf"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "l.pdf: 1 page\n");
  checkPdf(dir / "l.pdf");
  const std::string shown = render::testing::pdfText(dir / "l.pdf", 1, 1);
  EXPECT_NE(shown.find("palabra palabra"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('Q'), std::string::npos) << shown;
  // The fonts' ToUnicode maps, uncompressed by qpdf: "<code> <UTF-16>" a glyph.
  const auto plain = render::testing::runCommand("qpdf --qdf --object-streams=disable " +
                                                 render::testing::quoted(dir / "l.pdf") + " -");
  ASSERT_EQ(plain.code, 0);
  EXPECT_NE(plain.text.find("> <0070>"), std::string::npos);  // p
  for (const char* unit : {"> <0051>", "> <005A>", "> <0058>", "> <004A>", "> <004B>"}) {
    EXPECT_EQ(plain.text.find(unit), std::string::npos) << unit;
  }
}

TEST_F(CliRender, PagesFollowTheLayout) {
  struct Case {
    const char* name;
    std::string cells;
    std::string pageSetup;
    std::vector<std::string> options;
    const char* report;
    const char* mediaBox;
  };
  const Case cases[] = {
      {"two column bands, three row bands: the pages of A1 and O100", R"("A1":{"t":"n","v":1},"O100":{"t":"s","v":"fin"})",
       "null", {}, "2 pages", "[0,0,595.2756,841.8897]"},
      {"six pages with something on each",
       R"("A1":{"t":"n","v":1},"A50":{"t":"n","v":1},"A100":{"t":"n","v":1},"K1":{"t":"n","v":1},)"
       R"("K50":{"t":"n","v":1},"O100":{"t":"s","v":"fin"})",
       "null", {}, "6 pages", "[0,0,595.2756,841.8897]"},
      {"fit: one column band at 494.36/720", R"("A1":{"t":"n","v":1},"O100":{"t":"s","v":"fin"})", "null",
       {"--fit"}, "2 pages", "[0,0,595.2756,841.8897]"},
      {"whole columns on an empty sheet: one blank page", "", R"({"printArea":"A:C"})", {}, "1 page",
       "[0,0,595.2756,841.8897]"},
      {"title rows above the area", R"("B7":{"f":"=1+2"},"C200":{"t":"n","v":1})",
       R"({"printArea":"A5:D200","titleRows":"1:2"})", {}, "2 pages", "[0,0,595.2756,841.8897]"},
      {"letter landscape", R"("A1":{"t":"b","v":true})", R"({"paperSize":"letter","orientation":"landscape"})", {},
       "1 page", "[0,0,792,612]"},
      {"two far cells: two pages", R"("A1":{"t":"n","v":1},"XFD1048576":{"t":"n","v":2})", "null", {}, "2 pages",
       "[0,0,595.2756,841.8897]"},
  };
  for (const auto& c : cases) {
    book("l.json", c.cells, c.pageSetup);
    std::vector<std::string> args = {"render", "l.json", "l.pdf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = run(args);
    EXPECT_EQ(r.out, std::string("l.pdf: ") + c.report + "\n") << c.name << r.err;
    EXPECT_EQ(r.code, 0) << c.name;
    const core::Json pdf = checkPdf(dir / "l.pdf");
    for (const core::Json& page : pdf["pages"].elements()) {
      EXPECT_EQ(page["mediaBox"].dump(-1), c.mediaBox) << c.name;
    }
  }
}

// A print area that names its own sheet prints it; one that names another sheet prints the whole used
// range, with one warning that says so.
TEST_F(CliRender, PrintAreasThatNameTheirSheet) {
  std::string cells = R"("A1":{"t":"s","v":"fuera"},"E8":{"t":"s","v":"lejos"})";
  for (const int row : {2, 3, 4, 5}) {
    for (const char* column : {"B", "C"}) {
      cells += ",\"" + std::string(column) + std::to_string(row) + R"(":{"t":"n","v":)" +
               std::to_string(row * 10 + (*column - 'A' + 1)) + "}";
    }
  }
  const auto printed = [&](const std::string& area) {
    write("area.json", bookJson(sheetJson("s1", "Datos", R"(,"cells":{)" + cells + R"(},"pageSetup":{"printArea":")" +
                                                             area + R"("})")));
    const RunResult r = run({"render", "area.json", "area.pdf"});
    EXPECT_EQ(r.out, "area.pdf: 1 page\n") << area;
    checkPdf(dir / "area.pdf");
    return std::pair{r.err, render::testing::pdfText(dir / "area.pdf", 1, 1)};
  };
  const auto [ownWarnings, own] = printed("Datos!B2:C5");
  EXPECT_EQ(ownWarnings, "");
  EXPECT_EQ(own, "22 23\n32 33\n42 43\n52 53\n\f");
  const auto [otherWarnings, other] = printed("Otra!B2:C5");
  EXPECT_EQ(otherWarnings,
            "warning: El área de impresión «Otra!B2:C5» de la hoja «Datos» es de otra hoja: se imprime el rango usado\n");
  EXPECT_NE(other.find("fuera"), std::string::npos) << other;
  EXPECT_NE(other.find("lejos"), std::string::npos) << other;

  // The same from an .xlsx, whose print area is a defined name local to Datos.
  io::fixture::XlsxFixture book;
  std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>fuera</t></is></c></row>";
  for (const int row : {2, 3, 4, 5}) {
    rows += "<row r=\"" + std::to_string(row) + "\">";
    for (const char* column : {"B", "C"}) {
      rows += "<c r=\"" + std::string(column) + std::to_string(row) + "\"><v>" +
              std::to_string(row * 10 + (*column - 'A' + 1)) + "</v></c>";
    }
    rows += "</row>";
  }
  rows += "<row r=\"8\"><c r=\"E8\" t=\"inlineStr\"><is><t>lejos</t></is></c></row>";
  book.sheets = {{"Datos", io::fixture::sheetDataXml(rows)}, {"Otra", io::fixture::sheetDataXml("")}};
  book.workbookExtra =
      "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Otra!$B$2:$C$5</definedName></definedNames>";
  write("area.xlsx", book.zip());
  const RunResult r = run({"render", "area.xlsx", "area.pdf"});
  EXPECT_EQ(r.out, "area.pdf: 1 page\n");
  EXPECT_EQ(r.err,
            "warning: El área de impresión «Otra!$B$2:$C$5» de la hoja «Datos» es de otra hoja: se imprime el rango usado\n");
  checkPdf(dir / "area.pdf");
  const std::string fromXlsx = render::testing::pdfText(dir / "area.pdf", 1, 1);
  EXPECT_NE(fromXlsx.find("fuera"), std::string::npos) << fromXlsx;
  EXPECT_NE(fromXlsx.find("lejos"), std::string::npos) << fromXlsx;
}

TEST_F(CliRender, EveryRowPrints) {
  // 20,000 rows of a number each: 417 pages of 48 rows (the last of 32), the last row on the last page.
  std::string cells;
  for (int r = 1; r <= 20000; ++r) {
    cells += std::string(r > 1 ? "," : "") + "\"A" + std::to_string(r) + R"(":{"t":"n","v":)" + std::to_string(r * 7) + "}";
  }
  book("rows.json", cells, "null");
  const RunResult r = run({"render", "rows.json", "rows.pdf"});
  EXPECT_EQ(r.out, "rows.pdf: 417 pages\n");
  checkPdf(dir / "rows.pdf");
  const std::string last = render::testing::pdfText(dir / "rows.pdf", 417, 417);
  EXPECT_NE(last.find("140000"), std::string::npos) << last;
  EXPECT_NE(last.find("139783"), std::string::npos) << last;  // row 19,969, the first of the last page
}

TEST_F(CliRender, FilesThatCannotBeWritten) {
  std::filesystem::create_directory(dir / "carpeta.pdf");
  const struct {
    const char* target;
    std::string reason;
  } cases[] = {{"falta/e.pdf", std::strerror(ENOENT)}, {"carpeta.pdf", std::strerror(EISDIR)}};
  for (const auto& c : cases) {
    const RunResult r = run({"render", "e.json", c.target});
    EXPECT_EQ(r.out, "") << c.target;
    EXPECT_EQ(r.err, "error: No se pudo escribir el archivo «" + std::string(c.target) + "»: " + c.reason + "\n");
    EXPECT_EQ(r.code, 1) << c.target;
  }
  EXPECT_FALSE(exists("falta"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "carpeta.pdf"));
  EXPECT_TRUE(io::fixture::temporaryFilesIn(dir.path()).empty());
}

TEST_F(CliRender, TooManyPagesAreRefusedBeforeWriting) {
  // A filled merged cell prints over its whole span, and margins that leave no room make every cell a
  // page.
  const std::string margins = R"("margins":{"top":100,"right":100,"bottom":100,"left":100})";
  const auto merged = [&](const std::string& id, const std::string& area) {
    return sheetJson(id, "H" + id,
                     R"(,"cells":{"A1":{"t":"s","v":"x","s":1}},"styles":[{},{"fill":{"type":"solid","color":"#FFC000"}}],)"
                     R"("merged":[")" + area + R"("],"pageSetup":{"printArea":")" + area + "\"," + margins + "}");
  };
  write("m.json", bookJson(merged("s1", "A1:IV10000")));
  const RunResult r = run({"render", "m.json", "m.pdf"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "error: El PDF tendría 2560000 páginas; el máximo es 100.000. Reduzca el área de impresión o la escala.\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(exists("m.pdf"));

  // The total counts every sheet printed so far: 50,000 pages, then 60,000 more pass the limit.
  write("dos.json", bookJson(merged("s1", "A1:E10000") + "," + merged("s2", "A1:F10000")));
  const RunResult two = run({"render", "dos.json", "dos.pdf"});
  EXPECT_EQ(two.err,
            "error: El PDF tendría 110000 páginas; el máximo es 100.000. Reduzca el área de impresión o la escala.\n");
  EXPECT_FALSE(exists("dos.pdf"));
}

TEST_F(CliRender, TooManyCellsAreRefusedBeforeWriting) {
  // Rows and columns of a tenth of a pixel: A1:ZZ9000 is one page of 702 x 9000 = 6,318,000 cells, which
  // prints (only A1 holds anything); two such sheets pass the 10,000,000 cells a document may hold.
  const auto tiny = [](const std::string& id, const std::string& name) {
    return sheetJson(id, name, R"(,"defaults":{"colWidth":0.1,"rowHeight":0.1},"cells":{"A1":{"t":"n","v":1}},)"
                               R"("pageSetup":{"printArea":"A1:ZZ9000"})");
  };
  write("t.json", bookJson(tiny("s1", "Uno") + "," + tiny("s2", "Dos")));
  const RunResult one = run({"render", "t.json", "uno.pdf", "--sheet", "Uno"});
  EXPECT_EQ(one.err, "");
  EXPECT_EQ(one.out, "uno.pdf: 1 page\n");
  EXPECT_TRUE(exists("uno.pdf"));

  const RunResult both = run({"render", "t.json", "t.pdf"});
  EXPECT_EQ(both.out, "");
  EXPECT_EQ(both.err,
            "error: Con la hoja «Dos» las páginas del PDF tendrían 12636000 celdas; el máximo es 10.000.000. "
            "Reduzca el área de impresión o aumente el alto de las filas y el ancho de las columnas.\n");
  EXPECT_EQ(both.code, 1);
  EXPECT_FALSE(exists("t.pdf"));
}

TEST_F(CliRender, HostileSetupsGiveValidFiles) {
  const std::string longArea(5 * 1024 * 1024, 'A');
  struct Case {
    const char* name;
    std::string sheetExtra;
  };
  const Case cases[] = {
      {"huge sizes and scale",
       R"(,"cells":{"B2":{"t":"n","v":1}},"colWidths":{"A":1e308,"B":1e308},"rowHeights":{"1":1e308},)"
       R"("pageSetup":{"scale":1e308})"},
      {"print area true", R"(,"cells":{"A1":{"t":"n","v":1}},"pageSetup":{"printArea":true,"titleRows":["x"]})"},
      {"a 5 MB print area", R"(,"cells":{"A1":{"t":"n","v":1}},"pageSetup":{"printArea":")" + longArea + R"("})"},
      {"merges of every shape", R"(,"cells":{"A1":{"t":"n","v":1}},"merged":["A1:A1048576","B2:A1","Z9:C3","x"],)"
                                R"("pageSetup":{"titleRows":"1:2"})"},
  };
  for (const auto& c : cases) {
    write("h.json", bookJson(sheetJson("s1", "Hoja1", c.sheetExtra)));
    const RunResult r = run({"render", "h.json", "h.pdf"});
    EXPECT_EQ(r.code, 0) << c.name << r.err;
    EXPECT_TRUE(r.out.starts_with("h.pdf: ")) << c.name;
    checkPdf(dir / "h.pdf");
  }
}

TEST_F(CliRender, HostileFontsAndTextGiveValidFiles) {
  // A 1e308-point font lays its text far off the paper; the file stays valid.
  const std::string longName(5000, 'n');
  write("big.json", bookJson(sheetJson("s1", "Hoja1",
                                       R"(,"cells":{"A1":{"t":"s","v":"enorme","s":1},"B1":{"t":"s","v":"largo","s":2}},)"
                                       R"("styles":[{},{"font":{"size":1e308}},{"font":{"name":")" + longName + R"("}}])")));
  RunResult r = run({"render", "big.json", "big.pdf"});
  EXPECT_EQ(r.out, "big.pdf: 1 page\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  checkPdf(dir / "big.pdf");

  // A 200,000-character cell, CJK and emoji text, and 5,000 distinct font names of 10,000 characters.
  std::string cells = R"("A1":{"t":"s","v":")" + std::string(200000, 'w') + R"("},"A2":{"t":"s","v":"漢字かな 😀 ☃"})";
  std::string styles = "{}";
  for (int i = 1; i <= 5000; ++i) {
    styles += R"(,{"font":{"name":")" + std::string(i == 1 ? 10000 : 8, 'f') + std::to_string(i) + R"("}})";
    cells += R"(,"B)" + std::to_string(i) + R"(":{"t":"s","v":"x","s":)" + std::to_string(i) + "}";
  }
  write("bad.json", bookJson(sheetJson("s1", "Hoja1", R"(,"cells":{)" + cells + R"(},"styles":[)" + styles + "]")));
  r = run({"render", "bad.json", "bad.pdf"});
  EXPECT_EQ(r.out, "bad.pdf: 105 pages\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  checkPdf(dir / "bad.pdf");
  EXPECT_NE(render::testing::pdfText(dir / "bad.pdf", 1, 1).find("漢字かな 😀 ☃"), std::string::npos);
}

TEST_F(CliRender, WithoutFontsTheTextIsMissingButTheFileIsWritten) {
  book("nf.json", R"("A1":{"t":"s","v":"Hola"})", "null");
  TempDir noFonts;
  const char* before = std::getenv("JUCE_FONT_PATH");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("JUCE_FONT_PATH", noFonts.path().c_str(), 1);
  const RunResult r = run({"render", "nf.json", "nf.pdf"});
  const RunResult empty = run({"render", "e.json", "e.pdf"});
  if (before != nullptr) {
    ::setenv("JUCE_FONT_PATH", saved.c_str(), 1);
  } else {
    ::unsetenv("JUCE_FONT_PATH");
  }
  EXPECT_EQ(r.out, "nf.pdf: 1 page\n");
  EXPECT_EQ(r.err, "warning: No hay ninguna fuente instalada para dibujar el texto.\n");
  EXPECT_EQ(r.code, 0);
  checkPdf(dir / "nf.pdf");
  // Nothing to print, nothing to warn about.
  EXPECT_EQ(empty.err, "");
  EXPECT_EQ(empty.code, 0);
}

}  // namespace
}  // namespace brivane::cli::testing
