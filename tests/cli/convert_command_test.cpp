// The convert command, run as a process: formats chosen by extension and content, the size at which a
// native file is compressed, the sheet made active, and the outputs it cannot write.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_runner.h"
#include "core/json.h"

namespace brivane::cli::testing {
namespace {

bool hasGzipMagic(const std::string& bytes) {
  return bytes.size() >= 2 && bytes[0] == '\x1F' && bytes[1] == '\x8B';
}

class CliConvert : public ::testing::Test {
 protected:
  CliConvert() {
    write("a.json", R"({"sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"n","v":1}}},
                                  {"id":"s2","name":"Hoja2","cells":{"B2":{"t":"s","v":"dos"}}}]})");
  }
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  void write(std::string_view name, std::string_view bytes) { writeBytes(dir / name, bytes); }
  std::string read(std::string_view name) { return readBytes(dir / name); }
  TempDir dir;
};

TEST_F(CliConvert, NativeAndJsonOutputs) {
  RunResult r = run({"convert", "a.json", "b.brivane"});
  EXPECT_EQ(r.out, "a.json -> b.brivane\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  const std::string native = read("b.brivane");
  EXPECT_FALSE(hasGzipMagic(native));
  EXPECT_EQ(parseJson(native)["sheets"].at(1)["cells"]["B2"]["v"].stringValue(), "dos");

  r = run({"convert", "./b.brivane", "SALIDA.JSON"});
  EXPECT_EQ(r.out, "./b.brivane -> SALIDA.JSON\n");
  EXPECT_EQ(read("SALIDA.JSON"), native);
}

TEST_F(CliConvert, UnsupportedOutputs) {
  RunResult r = run({"convert", "a.json", "salida.txt"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: Formato no soportado: use .brivane, .json, .xlsx, .xml o .csv\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "salida.txt"));
}

TEST_F(CliConvert, UsageErrors) {
  EXPECT_EQ(run({"convert", "a.json"}).err, usage("usage: brivane-cli convert <in> <out>"));
  EXPECT_EQ(run({"convert", "a.json", "b.json", "c.json"}).err, usage("usage: brivane-cli convert <in> <out>"));
  EXPECT_EQ(run({"convert", "a.json", "b.json", "--json"}).err, usage("unknown option '--json'"));
  EXPECT_EQ(run({"convert", "a.json", "b.json", "--fit=1"}).err, usage("option '--fit' takes no value"));
}

TEST_F(CliConvert, SheetOptionChoosesTheActiveSheet) {
  RunResult r = run({"convert", "a.json", "b.json", "--sheet", " hoja2", "--range", "A1:B2", "--fit"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(parseJson(read("b.json"))["activeSheetId"].stringValue(), "s2");

  r = run({"convert", "a.json", "c.json", "--sheet", "Hoja9"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: no sheet called 'Hoja9'\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "c.json"));
}

// An XML data file holds every sheet, or the one --sheet names alone, as CSV does.
TEST_F(CliConvert, SheetOptionPicksTheSheetOfAnXmlFile) {
  write("dos.json", R"({"name":"dos.xlsx","sheets":[{"id":"s1","name":"Uno","cells":{"A1":{"t":"s","v":"x"},"A2":{"t":"n","v":1}}},
                                  {"id":"s2","name":"Dos","cells":{"A1":{"t":"s","v":"y"},"A2":{"t":"n","v":2}}}]})");
  RunResult r = run({"convert", "dos.json", "todas.xml"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read("todas.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dos>\n  <Uno>\n    <x>1</x>\n  </Uno>\n"
            "  <Dos>\n    <y>2</y>\n  </Dos>\n</dos>\n");
  r = run({"convert", "dos.json", "una.xml", "--sheet", "Dos"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read("una.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dos>\n  <Dos>\n    <y>2</y>\n  </Dos>\n</dos>\n");
}

TEST_F(CliConvert, NowFixesToday) {
  write("hoy.json", R"j({"sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"f":"=HOY()"}}}]})j");
  const RunResult r = run({"convert", "hoy.json", "out.json", "--now", "2024-03-01"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(parseJson(read("out.json"))["sheets"].at(0)["cells"]["A1"]["v"].asNumber(0), 45352);
}

// The format comes from the content where the extension cannot be right: a zip is a spreadsheet
// package whatever its name, and a JSON document or a gzip member named .xlsx is a workbook document.
TEST_F(CliConvert, FormatDetection) {
  write("libro.json", std::string("PK\x03\x04", 4) + std::string(40, '\0'));
  RunResult r = run({"convert", "libro.json", "x.json"});
  EXPECT_TRUE(r.err.starts_with("error: No se pudo importar el .xlsx: ")) << r.err;
  EXPECT_EQ(r.code, 1);

  write("LIBRO.XLSX", read("a.json"));
  r = run({"convert", "LIBRO.XLSX", "x.json"});
  EXPECT_EQ(r.out, "LIBRO.XLSX -> x.json\n");
  EXPECT_EQ(r.code, 0) << r.err;

  ASSERT_EQ(std::system(("gzip -c " + (dir / "x.json").string() + " > " + (dir / "comprimido.xlsx").string()).c_str()),
            0);
  r = run({"convert", "comprimido.xlsx", "y.json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read("y.json"), read("x.json"));
}

// A native file is one gzip member only when its text is longer than 4,194,304 bytes; a JSON document
// is never compressed.
TEST_F(CliConvert, NativeCompressionThreshold) {
  const auto document = [](std::size_t textLength) {
    return R"({"createdAt":"2024-01-01T00:00:00.000Z","modifiedAt":"2024-01-01T00:00:00.000Z",)"
           R"("sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"s","v":")" +
           std::string(textLength, 'x') + R"("}}}]})";
  };
  // The document's text around one long cell: its written size grows one for one with the cell's text.
  write("probe.json", document(1000));
  ASSERT_EQ(run({"convert", "probe.json", "probe-out.json"}).code, 0);
  const std::size_t overhead = read("probe-out.json").size() - 1000;
  constexpr std::size_t kLimit = 4'194'304;

  write("at.json", document(kLimit - overhead));
  write("over.json", document(kLimit + 1 - overhead));
  ASSERT_EQ(run({"convert", "at.json", "at.brivane"}).code, 0);
  ASSERT_EQ(run({"convert", "over.json", "over.brivane"}).code, 0);
  ASSERT_EQ(run({"convert", "over.json", "over-plain.json"}).code, 0);

  const std::string at = read("at.brivane");
  EXPECT_EQ(at.size(), kLimit);
  EXPECT_FALSE(hasGzipMagic(at));

  const std::string plain = read("over-plain.json");
  EXPECT_EQ(plain.size(), kLimit + 1);
  EXPECT_FALSE(hasGzipMagic(plain));
  EXPECT_TRUE(hasGzipMagic(read("over.brivane")));
  const std::string over = (dir / "over.brivane").string();
  EXPECT_EQ(std::system(("gzip -t < " + over).c_str()), 0);
  ASSERT_EQ(std::system(("gzip -dc < " + over + " > " + (dir / "over.txt").string()).c_str()), 0);
  EXPECT_TRUE(read("over.txt") == plain);

  // Read back, the compressed file is the same workbook.
  ASSERT_EQ(run({"convert", "over.brivane", "again.json"}).code, 0);
  EXPECT_TRUE(read("again.json") == plain);
}

// A save writes beside its target under a name of its own and never removes a file it did not make: an
// input named like the output with ".tmp" appended is read, converted and left as it was.
TEST_F(CliConvert, AFileNamedLikeTheTemporaryOneIsLeftAlone) {
  write("libro.json.tmp", read("a.json"));
  const RunResult r = run({"convert", "libro.json.tmp", "libro.json"});
  EXPECT_EQ(r.out, "libro.json.tmp -> libro.json\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read("libro.json.tmp"), read("a.json"));

  const RunResult recalc = run({"recalc", "./libro.json.tmp", "--out", "libro.csv"});
  EXPECT_EQ(recalc.code, 0) << recalc.err;
  EXPECT_EQ(read("libro.json.tmp"), read("a.json"));
  EXPECT_EQ(io::fixture::namesIn(dir.path()), (std::vector<std::string>{"a.json", "libro.csv", "libro.json",
                                                                           "libro.json.tmp"}));
}

// A file that an import limit cut short is not converted over itself, which would drop the rest of it.
TEST_F(CliConvert, WorkbookCutShortIsNotWrittenOverItsInput) {
  std::string wide = "a";
  for (int i = 2; i <= 1030; ++i) wide += ";" + std::to_string(i);
  wide += "\n";
  write("ancho.csv", wide);
  const std::string warning = "warning: El archivo tiene m\xC3\xA1s de 1024 columnas: las sobrantes se han descartado\n";
  const RunResult r = run({"convert", "ancho.csv", "./ancho.csv"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, warning +
                       "error: 'ancho.csv' was not loaded whole: its columns past the limit in sheet 'ancho' were "
                       "left out; choose another output file\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(read("ancho.csv"), wide);

  const RunResult elsewhere = run({"convert", "ancho.csv", "recortado.csv"});
  EXPECT_EQ(elsewhere.out, "ancho.csv -> recortado.csv\n");
  EXPECT_EQ(elsewhere.err, warning);
  EXPECT_EQ(elsewhere.code, 0);
}

}  // namespace
}  // namespace brivane::cli::testing
