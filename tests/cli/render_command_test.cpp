// The render command and the PDF output of convert, run as a process; every PDF written is read back by
// qpdf and the Python reader. Page counts follow from the print layout at 100 % on A4 with normal margins:
// 10 default columns and 48 default rows a page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli_runner.h"
#include "render/pdf/pdf_oracle.h"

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
  const RunResult n = run({"new", "n.pdf"});  // three empty sheets
  EXPECT_EQ(n.out, "n.pdf: 3 pages\n");
  EXPECT_EQ(n.code, 0);
  checkPdf(dir / "n.pdf");
}

TEST_F(CliRender, VisibleSheetsOrTheOneNamed) {
  RunResult r = run({"render", "b.json", "b.pdf"});
  EXPECT_EQ(r.out, "b.pdf: 2 pages\n");
  EXPECT_EQ(checkPdf(dir / "b.pdf")["pages"].size(), 2u);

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
      {"two column bands, three row bands", R"("A1":{"t":"n","v":1},"O100":{"t":"s","v":"fin"})", "null", {},
       "6 pages", "[0,0,595.2756,841.8897]"},
      {"fit: one column band at 494.36/720", R"("A1":{"t":"n","v":1},"O100":{"t":"s","v":"fin"})", "null",
       {"--fit"}, "2 pages", "[0,0,595.2756,841.8897]"},
      {"whole columns on an empty sheet", "", R"({"printArea":"A:C"})", {}, "209 pages", "[0,0,595.2756,841.8897]"},
      {"title rows above the area", R"("B7":{"f":"=1+2"})", R"({"printArea":"A5:D200","titleRows":"1:2"})", {},
       "5 pages", "[0,0,595.2756,841.8897]"},
      {"letter landscape", R"("A1":{"t":"b","v":true})", R"({"paperSize":"letter","orientation":"landscape"})", {},
       "1 page", "[0,0,792,612]"},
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
  EXPECT_FALSE(exists("carpeta.pdf.tmp"));
}

TEST_F(CliRender, TooManyPagesAreRefusedBeforeWriting) {
  book("m.json", "", R"({"printArea":"A1:IV10000","margins":{"top":100,"right":100,"bottom":100,"left":100}})");
  const RunResult r = run({"render", "m.json", "m.pdf"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "error: El PDF tendría 2560000 páginas; el máximo es 100.000. Reduzca el área de impresión o la escala.\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(exists("m.pdf"));

  // The total counts every sheet printed so far: 50,000 pages, then 60,000 more pass the limit.
  const std::string margins = R"("margins":{"top":100,"right":100,"bottom":100,"left":100})";
  write("dos.json", bookJson(sheetJson("s1", "A", R"(,"cells":{},"pageSetup":{"printArea":"A1:E10000",)" + margins + "}") + "," +
                             sheetJson("s2", "B", R"(,"cells":{},"pageSetup":{"printArea":"A1:F10000",)" + margins + "}")));
  const RunResult two = run({"render", "dos.json", "dos.pdf"});
  EXPECT_EQ(two.err,
            "error: El PDF tendría 110000 páginas; el máximo es 100.000. Reduzca el área de impresión o la escala.\n");
  EXPECT_FALSE(exists("dos.pdf"));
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
