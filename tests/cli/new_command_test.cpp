// The new command: blank workbooks, templates built for a date, the outputs it refuses to replace and the
// texts it refuses. Serials of dates come from python3's datetime (days since 1899-12-30).
#include <gtest/gtest.h>

#include <unistd.h>

#include "cli/new_command.h"
#include "cli_runner.h"
#include "render/pdf/pdf_oracle.h"
#include "templates/template_catalogue.h"

namespace brivane::cli::testing {
namespace {

using core::Json;

// Creates workbooks with the new command and checks the message, the exit code and what is left on
// disk. The fixture's run puts the command name before the arguments and works in a temporary
// directory; document and cell then parse the JSON that was written, while info and recalc read
// some outputs back. These runs pin the date wherever a date serial is expected, so the day of the
// run does not matter. The last test calls runNewWithClock in its own process instead, so that it
// can supply the clock.
constexpr const char* kUsageText = "usage: brivane-cli new <out> [--template ID] [--date YYYY-MM-DD]";

class CliNew : public ::testing::Test {
 protected:
  RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), "new");
    return runCli(args, dir.path());
  }
  // Looks at the entry itself without following a link, so a link to nothing counts as existing.
  // With the error code argument, a failed lookup gives false and does not throw.
  bool exists(std::string_view name) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(dir / name, ec));
  }
  Json document(std::string_view name) { return parseJson(readBytes(dir / name)); }
  // The stored value of a cell of the first sheet.
  Json cell(std::string_view file, const char* address, const char* member = "v") {
    // The parsed document is a temporary that ends with this statement, so the member is handed
    // back by value. Each call reads the file again.
    return document(file)["sheets"].at(0)["cells"][address][member];
  }
  TempDir dir;
};

TEST_F(CliNew, BlankWorkbook) {
  RunResult r = run({"blank.json", "--date", "2025-03-15"});
  EXPECT_EQ(r.out, "created blank.json\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  const Json doc = document("blank.json");
  EXPECT_EQ(doc["name"].stringValue(), "Libro1.xlsx");
  ASSERT_EQ(doc["sheets"].size(), 3u);
  EXPECT_EQ(doc["sheets"].at(0)["name"].stringValue(), "Hoja1");
  EXPECT_EQ(doc["sheets"].at(2)["name"].stringValue(), "Hoja3");
  EXPECT_EQ(doc["createdAt"].stringValue(), doc["modifiedAt"].stringValue());

  r = run({"--name", "Mi libro", "named.brivane", "--date=2025-03-15"});
  EXPECT_EQ(r.out, "created named.brivane\n");
  // The file is there from the run before, so this one succeeds only with --force. It also shows
  // that options may follow the output name.
  EXPECT_EQ(run({"named.brivane", "--force", "--name", "Mi libro", "--date", "2025-03-15"}).code, 0);
  EXPECT_EQ(parseJson(runCli({"info", "named.brivane", "--json"}, dir.path()).out)["name"].stringValue(), "Mi libro");

  // A name that is not UTF-8 is repaired, so the document stays readable.
  r = run({"raw.json", "--name", "Caf\xE9", "--date", "2025-03-15"});
  EXPECT_EQ(r.code, 0) << r.err;
  // In UTF-8 the byte E9 opens a three-byte sequence, and nothing follows it here, so it becomes
  // U+FFFD (EF BF BD).
  EXPECT_EQ(document("raw.json")["name"].stringValue(), "Caf\xEF\xBF\xBD");

  r = run({"blank.csv", "--date", "2025-03-15"});
  EXPECT_EQ(r.out, "created blank.csv\n");
  EXPECT_TRUE(exists("blank.csv"));
}

TEST_F(CliNew, Templates) {
  RunResult r = run({"f.json", "--template", "factura", "--date", "2025-03-15"});
  EXPECT_EQ(r.out, "created f.json\n");
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(cell("f.json", "F5", "t").stringValue(), "d");
  // 2025-03-15 is 45731 days after 1899-12-30. The due date in F6 stays a formula on this cell.
  EXPECT_EQ(cell("f.json", "F5").asNumber(0), 45731);
  EXPECT_EQ(cell("f.json", "F6", "f").stringValue(), "=F5+30");
  // The value is read as new stored it, with no recalc in between. The tolerance absorbs binary
  // rounding of decimal amounts.
  EXPECT_NEAR(cell("f.json", "F20").asNumber(0), 1195.95, 1e-9);
  const Json doc = document("f.json");
  EXPECT_EQ(doc["sheets"].at(0)["merged"].dump(-1), R"(["A1:F1","A2:F2"])");
  EXPECT_EQ(doc["name"].stringValue(), "Libro1.xlsx");

  // A date with a time builds the template for that day.
  r = run({"g.json", "--template", "factura", "--date", "2024-03-05T10:30", "--name", "Marzo"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The serial is whole: 10:30 would have added 0.4375 to 45356.
  EXPECT_EQ(cell("g.json", "F5").asNumber(0), 45356);
  EXPECT_EQ(document("g.json")["name"].stringValue(), "Marzo");

  r = run({"i.json", "--template=inventario", "--date", "2025-03-15"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(cell("i.json", "A2").stringValue(), "[Almacén o sede] · actualizado el 15 de marzo de 2025");
  EXPECT_EQ(cell("i.json", "B17").asNumber(0), 2);
  EXPECT_EQ(document("i.json")["sheets"].at(0)["freeze"].dump(-1), R"({"rows":4,"cols":0})");
}

TEST_F(CliNew, EveryTemplateRecalculatesWithoutErrors) {
  // Walking the catalogue itself means that a template added later is tested without a change
  // here.
  for (const templates::TemplateEntry& entry : templates::templateCatalog()) {
    const std::string out = entry.id + ".json";
    const RunResult made = run({out, "--template", entry.id, "--date", "2025-03-15"});
    ASSERT_EQ(made.code, 0) << entry.id << ": " << made.err;
    const RunResult r = runCli({"recalc", out, "--dry-run", "--json"}, dir.path());
    EXPECT_EQ(r.code, 0) << entry.id;
    const Json report = parseJson(r.out);
    // The -1 handed to asNumber fits none of these three checks, so a report that yields it in
    // place of a count fails.
    EXPECT_GE(report["formulas"].asNumber(-1), 0) << entry.id;  // the calendar and the timetable have none
    EXPECT_EQ(report["errors"].asNumber(-1), 0) << entry.id;
    EXPECT_EQ(report["circular"].asNumber(-1), 0) << entry.id;
  }
}

TEST_F(CliNew, EveryTemplatePrintsOnePageWide) {
  // The invoice's columns (710 pixels) pass A4's printable width, so it is fitted; every template's XLSX
  // asks the peers to fit it too.
  for (const templates::TemplateEntry& entry : templates::templateCatalog()) {
    const RunResult pdf = run({entry.id + ".pdf", "--template", entry.id, "--date", "2025-03-15"});
    EXPECT_EQ(pdf.out, entry.id + ".pdf: 1 page\n") << pdf.err;
    ASSERT_EQ(run({entry.id + ".json", "--template", entry.id, "--date", "2025-03-15"}).code, 0);
    ASSERT_EQ(run({entry.id + ".xlsx", "--template", entry.id, "--date", "2025-03-15"}).code, 0);
    EXPECT_TRUE(document(entry.id + ".json")["sheets"].at(0)["pageSetup"]["fitToWidth"].asBool(false)) << entry.id;
    // An XLSX is a zip archive, so the sheet's XML is searched directly. Both marks are needed, as
    // fitToWidth takes effect only when fitToPage is on. The dots in the patterns stand for the
    // attribute quotes, which keeps quote characters out of a script already wrapped in two kinds
    // of them.
    const auto read = render::testing::runCommand(
        "python3 -c \"import sys, zipfile, re; x = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml')."
        "decode(); print(bool(re.search('<pageSetUpPr fitToPage=.1.', x)), bool(re.search('fitToWidth=.1.', x)))\" " +
        render::testing::quoted(dir / (entry.id + ".xlsx")));
    EXPECT_EQ(read.text, "True True\n") << entry.id;
  }
}

TEST_F(CliNew, UnknownTemplateIds) {
  // Ids match exactly: neither a capital letter nor a leading space is forgiven.
  for (const char* id : {"abc", "Factura", " factura", ""}) {
    const RunResult r = run({"x.json", "--template", id, "--date", "2025-03-15"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: Plantilla desconocida: " + std::string(id) + " (see 'brivane-cli templates')\n");
    EXPECT_EQ(r.code, 1);
  }
  // One check after the loop is enough: a file left by an earlier id would have made the next run
  // fail with "already exists" instead of the expected message.
  EXPECT_FALSE(exists("x.json"));
}

TEST_F(CliNew, DatesMustBeRealDays) {
  for (const char* text : {"2025-02-31", "2023-02-29", "2025-04-31", "05/03/2024", "2025-13-01", "2025-03-15T25:00",
                           ""}) {
    const RunResult r = run({"d.json", "--date", text, "--template", "factura"});
    EXPECT_EQ(r.out, "");
    // A bad date is a usage error with exit code 2, unlike an unknown template, which gives 1.
    EXPECT_EQ(r.err, usage("invalid --date '" + std::string(text) + "' (use YYYY-MM-DD)"));
    EXPECT_EQ(r.code, 2);
  }
  EXPECT_FALSE(exists("d.json"));
  RunResult r = run({"leap.json", "--date", "2024-02-29", "--template", "factura"});
  ASSERT_EQ(r.code, 0) << r.err;
  // 2024 is a leap year, so the 29th is a real day, one before 1 March at 45352.
  EXPECT_EQ(cell("leap.json", "F5").asNumber(0), 45351);
  // The clock option of the other commands still takes a day past the month's end.
  r = runCli({"eval", "--now", "2024-02-30", "=1"});
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(r.code, 0);
}

TEST_F(CliNew, ExistingOutputsAreKept) {
  writeBytes(dir / "f.json", "old bytes");
  std::filesystem::create_directory(dir / "sub");
  // The link's target does not exist. A check that followed the link would find the name free, and
  // writing through it would create nowhere.json.
  std::filesystem::create_symlink("nowhere.json", dir / "link.json");
  for (const char* name : {"f.json", "sub", "link.json"}) {
    // Reported before a bad date or template.
    for (std::vector<std::string> args : {std::vector<std::string>{name},
                                          std::vector<std::string>{name, "--date", "2025-02-31"},
                                          std::vector<std::string>{name, "--template", "abc"}}) {
      // The bad date alone would give exit code 2, so getting 1 here shows that the existing
      // output is noticed first.
      const RunResult r = run(args);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "error: '" + std::string(name) + "' already exists (use --force to replace it)\n");
      EXPECT_EQ(r.code, 1);
    }
  }
  EXPECT_EQ(readBytes(dir / "f.json"), "old bytes");
  EXPECT_FALSE(exists("nowhere.json"));

  const RunResult r = run({"f.json", "--force", "--date", "2025-03-15", "--template", "factura"});
  EXPECT_EQ(r.out, "created f.json\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(cell("f.json", "A1").stringValue(), "FACTURA");
}

TEST_F(CliNew, OutputsTheFileLayerRefuses) {
  RunResult r = run({"x.txt", "--date", "2025-03-15"});
  EXPECT_EQ(r.err, "error: Formato no soportado: use .brivane, .json, .xlsx, .xml o .csv\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(exists("x.txt"));

  r = run({"nodir/x.json", "--template", "factura", "--date", "2025-03-15"});
  // Only the start is compared, which leaves any text after the path open. The missing directory
  // must not be created on the way.
  EXPECT_TRUE(r.err.starts_with("error: No se pudo guardar el archivo: nodir/x.json")) << r.err;
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(exists("nodir"));

  // "--force" does not turn a directory into a file.
  std::filesystem::create_directory(dir / "dir.json");
  r = run({"dir.json", "--force", "--date", "2025-03-15"});
  EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "dir.json"));
}

TEST_F(CliNew, OutputsOfOtherWritersAreWholeOrAbsent) {
  // Either the file is written whole, or one error line is printed and nothing appears.
  for (const char* name : {"t.xlsx", "t.PDF", "t.png"}) {
    const RunResult r = run({name, "--template", "factura", "--date", "2025-03-15"});
    // Both outcomes pass, but each has its own duty: success must leave a file, failure must leave
    // none and print a single line.
    if (r.code == 0) {
      EXPECT_TRUE(exists(name)) << name;
      continue;
    }
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(exists(name)) << name;
  }
}

TEST_F(CliNew, UsageErrors) {
  // A wrong number of output names gives the usage line, while a bad option gives a message that
  // names it. The last case ends right after --template, so there is nothing to take as its value.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, kUsageText},
      {{"a.json", "b.json"}, kUsageText},
      {{"a.json", "--fit"}, "unknown option '--fit'"},
      {{"a.json", "--sheet", "Hoja1"}, "unknown option '--sheet'"},
      {{"a.json", "--force=yes"}, "option '--force' takes no value"},
      {{"a.json", "--template"}, "option '--template' needs a value"},
  };
  for (const auto& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, usage(c.message));
    EXPECT_EQ(r.code, 2);
  }
  EXPECT_FALSE(exists("a.json"));
}

// Without "--date" the clock is read once: its instant is the creation time, its local day the
// template's date. 2025-03-15T23:30:00Z is already the 16th two hours east of UTC.
TEST(NewCommandClock, OneReadingServesTheDateAndTheTimestamp) {
  TempDir dir;
  // Ticks of 100 ns since 1970: 20162 days and 84600 seconds make 1742081400 seconds, times ten
  // million.
  constexpr std::int64_t kTicks = 17'420'814'000'000'000;
  const struct {
    core::LocalTime local;
    double issueSerial;
  } zones[] = {
      {core::LocalTime{2025, 3, 16, 0, 1, 30, 0}, 45732},   // UTC+2
      {core::LocalTime{2025, 3, 15, 6, 18, 30, 0}, 45731},  // UTC-5
  };
  // Numbers the outputs z0 to z3, so that no run meets the file of another and is refused.
  int n = 0;
  for (const auto& zone : zones) {
    int reads = 0;
    const auto clock = [&] {
      ++reads;
      return ClockReading{kTicks, zone.local};
    };
    for (const char* templateId : {"factura", ""}) {
      // The call runs inside the test's process and takes no working directory, so the output is
      // named by its path under dir, and the message repeats that path.
      const std::string out = (dir / ("z" + std::to_string(n++) + ".json")).string();
      std::vector<std::string> args{out};
      if (*templateId != '\0') args.insert(args.end(), {"--template", templateId});
      // The counter is shared by both runs of a zone, so it restarts before each call.
      reads = 0;
      ::testing::internal::CaptureStdout();
      const int code = runNewWithClock(args, clock);
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), "created " + out + "\n");
      ASSERT_EQ(code, 0);
      EXPECT_EQ(reads, 1);
      const Json doc = parseJson(readBytes(out));
      // The instant is the same in both zones; only the template's day follows local time.
      EXPECT_EQ(doc["createdAt"].stringValue(), "2025-03-15T23:30:00.000Z");
      EXPECT_EQ(doc["modifiedAt"].stringValue(), "2025-03-15T23:30:00.000Z");
      if (*templateId != '\0') {
        EXPECT_EQ(doc["sheets"].at(0)["cells"]["F5"]["v"].asNumber(0), zone.issueSerial);
      }
    }
  }
}

}  // namespace
}  // namespace brivane::cli::testing
