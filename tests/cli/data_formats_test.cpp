// Delimited text and XML data through the commands, run as a process: imports read by eval, info and
// convert, exports written by convert and recalc, and import failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_runner.h"
#include "core/json.h"
#include "templates/template_catalogue.h"

namespace brivane::cli::testing {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

class CliDataFormats : public ::testing::Test {
 protected:
  CliDataFormats() {
    writeBytes(dir / "x.csv", "Producto;Precio\nPera;30\nUva;25\n");
    writeBytes(dir / "book.json", R"({"name":"Ventas.xlsx","sheets":[{"id":"s1","name":"Hoja1","cells":{
        "A1":{"t":"s","v":"Nombre"},"B1":{"t":"s","v":"Importe"},
        "A2":{"t":"s","v":"Pera"},"B2":{"t":"n","v":1.5},
        "A3":{"t":"s","v":"Uva"},"B3":{"t":"n","v":0,"f":"=B2+0,5"}}}]})");
  }
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  std::string read(std::string_view name) { return readBytes(dir / name); }
  TempDir dir;
};

TEST_F(CliDataFormats, CsvImportReadByEval) {
  const RunResult r = run({"eval", "x.csv", "A1", "B2", "B3", "=B2+B3", "--raw"});
  EXPECT_EQ(r.out, "Producto\n30\n25\n55\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
}

TEST_F(CliDataFormats, CsvImportConvertedToJson) {
  const RunResult r = run({"convert", "x.csv", "out.json"});
  EXPECT_EQ(r.out, "x.csv -> out.json\n");
  EXPECT_EQ(r.code, 0) << r.err;
  auto parsed = core::Json::parse(read("out.json"));
  ASSERT_TRUE(parsed.ok());
  const core::Json& sheet = parsed.value()["sheets"].at(0);
  EXPECT_EQ(sheet["name"].stringValue(), "x");
  EXPECT_EQ(sheet["freeze"].dump(-1), R"({"rows":1,"cols":0})");
  EXPECT_EQ(sheet["cells"]["A1"]["s"].asNumber(-1), 1);
  EXPECT_EQ(sheet["cells"]["B1"]["s"].asNumber(-1), 1);
  EXPECT_EQ(sheet["cells"]["A2"]["s"].asNumber(-1), 0);
  EXPECT_EQ(sheet["cells"]["B2"].dump(-1), R"({"t":"n","v":30,"f":null,"s":0})");
}

TEST_F(CliDataFormats, DelimitedAndXmlExports) {
  for (const char* target : {"out.csv", "out.tsv", "out.xml"}) {
    const RunResult r = run({"convert", "book.json", target});
    EXPECT_EQ(r.out, "book.json -> " + std::string(target) + "\n");
    EXPECT_EQ(r.code, 0) << target;
  }
  EXPECT_EQ(read("out.csv"), std::string(kBom) + "Nombre;Importe\r\nPera;\"1,5\"\r\nUva;2\r\n");
  EXPECT_EQ(read("out.tsv"), std::string(kBom) + "Nombre\tImporte\r\nPera\t\"1,5\"\r\nUva\t2\r\n");
  EXPECT_EQ(read("out.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Ventas>\n"
            "  <Hoja1>\n    <Nombre>Pera</Nombre>\n    <Importe>1.5</Importe>\n  </Hoja1>\n"
            "  <Hoja1>\n    <Nombre>Uva</Nombre>\n    <Importe>2</Importe>\n  </Hoja1>\n"
            "</Ventas>\n");
}

TEST_F(CliDataFormats, ExportWarningsGoToStandardError) {
  const RunResult r = run({"recalc", "book.json", "--out", "valores.csv"});
  EXPECT_EQ(r.out, "recalculated 1 formulas: 0 with errors, 0 circular\nsaved valores.csv\n");
  EXPECT_EQ(r.err, "warning: Las f\xC3\xB3rmulas se exportan como valores: un archivo CSV no guarda f\xC3\xB3rmulas\n");
  EXPECT_EQ(r.code, 0);
}

// Characters a format cannot hold are left out of it with one warning that counts the cells, and what is
// written reads back: NUL marks a delimited file as binary data, XML holds no control character but TAB,
// LF and CR, and neither XML nor .xlsx holds U+FFFE or U+FFFF (.xlsx writes other control characters as
// escapes).
TEST_F(CliDataFormats, CharactersAFormatCannotHoldAreLeftOutWithAWarning) {
  writeBytes(dir / "raros.json", R"({"sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"s","v":"nombre"},
      "A2":{"t":"s","v":"a\u0000b\uffffc"},"A3":{"t":"s","v":"x\ufffe\u0001"},"A4":{"t":"s","v":"y"}}}]})");
  const std::string nonCharFFFF = "\xEF\xBF\xBF";
  const std::string nonCharFFFE = "\xEF\xBF\xBE";
  const std::string nul = "El texto de 1 celda tenía el carácter NUL, que un archivo de texto delimitado no "
                          "admite, y se ha quitado";
  const struct {
    const char* target;
    std::string warning;
    std::string a2;
    std::string a3;
  } cases[] = {
      {"raros.xlsx",
       "Los textos de 2 celdas tenían caracteres que .xlsx no admite (NUL, U+FFFE o U+FFFF), y se han quitado",
       "abc", "x\x01"},
      {"raros.csv", nul, "ab" + nonCharFFFF + "c", "x" + nonCharFFFE + "\x01"},
      {"raros.tsv", nul, "ab" + nonCharFFFF + "c", "x" + nonCharFFFE + "\x01"},
      {"raros.xml",
       "Los textos de 2 celdas tenían caracteres que XML no admite (de control, U+FFFE o U+FFFF), y se han "
       "quitado",
       "abc", "x"},
  };
  for (const auto& c : cases) {
    const RunResult r = run({"convert", "raros.json", c.target});
    EXPECT_EQ(r.code, 0) << c.target << ": " << r.err;
    EXPECT_EQ(r.err, "warning: " + c.warning + "\n") << c.target;
    const RunResult back = run({"eval", c.target, "A2", "A3", "A4", "--raw"});
    EXPECT_EQ(back.code, 0) << c.target << ": " << back.err;
    EXPECT_EQ(back.out, c.a2 + "\n" + c.a3 + "\ny\n") << c.target;
  }
}

TEST_F(CliDataFormats, CsvRoundTrip) {
  ASSERT_EQ(run({"convert", "x.csv", "y.csv"}).code, 0);
  EXPECT_EQ(read("y.csv"), std::string(kBom) + "Producto;Precio\r\nPera;30\r\nUva;25\r\n");
  ASSERT_EQ(run({"convert", "y.csv", "z.tsv"}).code, 0);
  EXPECT_EQ(read("z.tsv"), std::string(kBom) + "Producto\tPrecio\r\nPera\t30\r\nUva\t25\r\n");
}

// Numbers keep their 15 digits and booleans stay booleans through a .csv written and read again.
TEST_F(CliDataFormats, CsvRoundTripKeepsNumbersAndBooleans) {
  writeBytes(dir / "p.csv", "3.14159265358979\n8412345678905\nTRUE\n");
  ASSERT_EQ(run({"convert", "p.csv", "p2.csv"}).code, 0);
  EXPECT_EQ(read("p2.csv"), std::string(kBom) + "\"3,14159265358979\"\r\n8412345678905\r\nVERDADERO\r\n");
  ASSERT_EQ(run({"convert", "p2.csv", "p3.json"}).code, 0);
  auto parsed = core::Json::parse(read("p3.json"));
  ASSERT_TRUE(parsed.ok());
  const core::Json& cells = parsed.value()["sheets"].at(0)["cells"];
  EXPECT_EQ(cells["A1"].dump(-1), R"({"t":"n","v":3.14159265358979,"f":null,"s":0})");
  EXPECT_EQ(cells["A2"].dump(-1), R"({"t":"n","v":8412345678905,"f":null,"s":0})");
  EXPECT_EQ(cells["A3"].dump(-1), R"({"t":"b","v":true,"f":null,"s":0})");
}

TEST_F(CliDataFormats, XmlImport) {
  writeBytes(dir / "d.xml",
             "<?xml version=\"1.0\"?><libro><fila><a>1</a><b>x</b></fila><fila><a>2</a><b>y</b></fila></libro>");
  const RunResult r = run({"eval", "d.xml", "A1", "B3", "=A2+A3"});
  EXPECT_EQ(r.out, "a\ny\n3\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(run({"info", "d.xml"}).out,
            "file:    d.xml\nformat:  .xml\nname:    d.xml\nsheets:  1\n"
            "  fila  [visible]  used A1:B3  cells 6  formulas 0  errors 0\n"
            "names:   0\ntables:  0\ncharts:  0\n");
}

// A date-time read with its seconds, from CSV or XML, is written with them to CSV and TSV, and reads back
// as the same value.
TEST_F(CliDataFormats, SecondsSurviveTheDataFormats) {
  writeBytes(dir / "s.csv", "cuando;n\n2024-01-15 10:30:45;1\n");
  writeBytes(dir / "s.xml", "<r><f><when>2024-01-16T08:30:15</when></f><f><when>2024-01-17T09:00:00</when></f></r>");
  // Python: (datetime(2024, 1, 15, 10, 30, 45) - datetime(1899, 12, 30)) / timedelta(days=1), and the same
  // for 2024-01-16 08:30:15.
  const struct {
    const char* input;
    const char* shown;
    double serial;
  } cases[] = {{"s.csv", "15/01/2024 10:30:45", 45306.43802083333}, {"s.xml", "16/01/2024 08:30:15", 45307.35434027778}};
  for (const auto& c : cases) {
    for (const char* target : {"t.csv", "t.tsv"}) {
      SCOPED_TRACE(std::string(c.input) + " to " + target);
      ASSERT_EQ(run({"convert", c.input, target}).code, 0);
      EXPECT_NE(read(target).find(c.shown), std::string::npos) << read(target);
      ASSERT_EQ(run({"convert", target, "t.json"}).code, 0);
      auto parsed = core::Json::parse(read("t.json"));
      ASSERT_TRUE(parsed.ok());
      EXPECT_NEAR(parsed.value()["sheets"].at(0)["cells"]["A2"]["v"].asNumber(0), c.serial, 1e-9);
    }
  }
}

// Numbers XML data writes with 16 or 17 digits read back as the same numbers: CONTAR counts all five and
// each value is the one the workbook held.
TEST_F(CliDataFormats, XmlKeepsEveryDigitOfANumber) {
  writeBytes(dir / "n.json", R"J({"name":"n.json","sheets":[{"id":"s1","name":"Hoja1","cells":{
      "A1":{"t":"s","v":"n"},"A2":{"t":"n","v":0,"f":"=1/3"},"A3":{"t":"n","v":0,"f":"=0,1+0,2"},
      "A4":{"t":"n","v":0,"f":"=10/3"},"A5":{"t":"n","v":12.34},"A6":{"t":"n","v":0,"f":"=SUMA(A2:A5)"}}}]})J");
  ASSERT_EQ(run({"convert", "n.json", "a.json"}).code, 0);
  ASSERT_EQ(run({"convert", "a.json", "n.xml"}).code, 0);
  ASSERT_EQ(run({"convert", "n.xml", "b.json"}).code, 0);
  const RunResult counted = run({"eval", "b.json", "=CONTAR(A2:A6)"});
  EXPECT_EQ(counted.out, "5\n") << counted.err;
  auto before = core::Json::parse(read("a.json"));
  auto after = core::Json::parse(read("b.json"));
  ASSERT_TRUE(before.ok() && after.ok());
  for (const char* cell : {"A2", "A3", "A4", "A5", "A6"}) {
    const core::Json& was = before.value()["sheets"].at(0)["cells"][cell];
    const core::Json& is = after.value()["sheets"].at(0)["cells"][cell];
    EXPECT_EQ(is["t"].asString(""), "n") << cell << " " << read("n.xml");
    EXPECT_EQ(is["v"].asNumber(-1), was["v"].asNumber(-2)) << cell;
  }
}

// Every template's numbers, computed ones included, come back as numbers from each of its sheets written
// as .csv or .tsv: amounts, percentages, fractions, times and dates in the looks the templates give them.
TEST_F(CliDataFormats, TemplateNumbersReadBackAsNumbers) {
  for (const templates::TemplateEntry& entry : templates::templateCatalog()) {
    const std::string id(entry.id);
    ASSERT_EQ(run({"new", "t.json", "--template", id, "--date", "2025-03-15", "--force"}).code, 0) << id;
    ASSERT_EQ(run({"convert", "t.json", "r.json"}).code, 0) << id;
    auto computed = core::Json::parse(read("r.json"));
    ASSERT_TRUE(computed.ok()) << id;
    const core::Json& sheets = computed.value()["sheets"];
    for (std::size_t s = 0; s < sheets.size(); ++s) {
      const std::string sheet = sheets.at(s)["name"].asString("");
      for (const char* target : {"t.csv", "t.tsv"}) {
        SCOPED_TRACE(id + " " + sheet + " " + target);
        ASSERT_EQ(run({"convert", "r.json", target, "--sheet", sheet}).code, 0);
        ASSERT_EQ(run({"convert", target, "b.json"}).code, 0);
        auto back = core::Json::parse(read("b.json"));
        ASSERT_TRUE(back.ok());
        const core::Json& cells = back.value()["sheets"].at(0)["cells"];
        for (const auto& [address, cell] : sheets.at(s)["cells"].members()) {
          const std::string type = cell["t"].asString("");
          if ((type != "n" && type != "d") || cell["v"].kind() != core::Json::Kind::Number) continue;
          const std::string typeBack = cells[address]["t"].asString("none");
          EXPECT_TRUE(typeBack == "n" || typeBack == "d") << address << " " << cells[address].dump(-1);
        }
      }
    }
  }
}

// The numbers of a document's sheets, computed ones included, in order.
std::vector<double> numbersOf(const core::Json& document) {
  std::vector<double> numbers;
  const core::Json& sheets = document["sheets"];
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    for (const auto& [address, cell] : sheets.at(s)["cells"].members()) {
      const std::string type = cell["t"].asString("");
      if ((type == "n" || type == "d") && cell["v"].kind() == core::Json::Kind::Number) {
        numbers.push_back(cell["v"].asNumber(0));
      }
    }
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Every template through .xml and back keeps every number it held (times of day and 16- and 17-digit
// results among them), each exactly; XML data places them by record, so they are compared as a set.
TEST_F(CliDataFormats, TemplateNumbersComeBackFromXml) {
  for (const templates::TemplateEntry& entry : templates::templateCatalog()) {
    const std::string id(entry.id);
    SCOPED_TRACE(id);
    ASSERT_EQ(run({"new", "t.json", "--template", id, "--date", "2025-03-15", "--force"}).code, 0);
    ASSERT_EQ(run({"convert", "t.json", "r.json"}).code, 0);
    ASSERT_EQ(run({"convert", "r.json", "t.xml"}).code, 0);
    ASSERT_EQ(run({"convert", "t.xml", "b.json"}).code, 0);
    auto sent = core::Json::parse(read("r.json"));
    auto back = core::Json::parse(read("b.json"));
    ASSERT_TRUE(sent.ok() && back.ok());
    EXPECT_EQ(numbersOf(back.value()), numbersOf(sent.value()));
  }
}

TEST_F(CliDataFormats, ImportFailures) {
  writeBytes(dir / "blank.csv", "  \n\n");
  RunResult r = run({"convert", "blank.csv", "out.json"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: No se pudo importar el .csv: El archivo CSV est\xC3\xA1 vac\xC3\xADo\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.json"));

  writeBytes(dir / "roto.xml", "<a><b>");
  r = run({"info", "roto.xml"});
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("error: No se pudo importar el .xml: El archivo no es XML bien formado: ")) << r.err;
  EXPECT_EQ(r.code, 1);
}

}  // namespace
}  // namespace brivane::cli::testing
