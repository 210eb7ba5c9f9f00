// Slash forms in CSV files passed through as a user does (.csv to .csv, and through .xlsx): days and
// months, expiry dates, scores and unreduced fractions keep their text, and a fraction written by one of
// the program's fraction looks writes the same text on every later save. Python's csv module splits the
// files, so a field is compared as any reader would see it.
#include <gtest/gtest.h>

#include <algorithm>

#include "csv_fields.h"

namespace brivane::cli::testing {
namespace {

class CliCsvSlashForms : public CsvFieldsTest {};

// Dates of day and month, expiry dates and marks in columns of their own, in a file of each delimiter.
TEST_F(CliCsvSlashForms, DateExpiryAndScoreColumnsKeepTheirFields) {
  for (const char delimiter : {';', ','}) {
    SCOPED_TRACE(std::string(1, delimiter));
    std::string text = "fecha;caducidad;nota\n10/12;06/26;6/8\n2/4;01/02;4/10\n15/12;12/25;3/4\n";
    std::replace(text.begin(), text.end(), ';', delimiter);
    writeBytes(dir / "in.csv", text);
    expectFieldsKept(delimiter);
  }
}

// One slash form a row: each comes back as its text, and those a fraction look writes are numbers.
TEST_F(CliCsvSlashForms, EachSlashFormComesBackAsItsText) {
  struct Form {
    const char* field;
    bool number;
  };
  const Form forms[] = {
      {"10/12", false},   {"31/12", false},    {"01/02", false},    {"3/2025", false},  {"12/2024", false},
      {"06/26", false},   {"12/30", false},    {"6/8", false},      {"4/10", false},    {"24/7", false},
      {"2/4", false},     {"1 2/4", false},    {"-2 6/8", false},   {"-2/4", false},    {"0 1/2", false},
      {"1 05/16", false}, {"1/100", false},    {"+3/4", false},     {"3/4", true},      {"1/2", true},
      {"12/25", true},    {"1 5/16", true},    {"-1 1/2", true},    {"- 3/4", true},    {"-3/4", true},
      {"-12/25", true},   {"99 98/99", true},
  };
  std::string text = "forma\n";
  for (const Form& form : forms) text += std::string(form.field) + "\n";
  writeBytes(dir / "in.csv", text);
  expectFieldsKept(';');

  convert("in.csv", "in.json");
  const core::Json cells = parseJson(readBytes(dir / "in.json"))["sheets"].at(0)["cells"];
  for (std::size_t i = 0; i < std::size(forms); ++i) {
    const std::string address = "A" + std::to_string(i + 2);
    EXPECT_EQ(cells[address]["t"].asString("none"), forms[i].number ? "n" : "s") << forms[i].field;
  }
}

// Looks of a fixed denominator write a fraction no "# ?/?" look writes ("10/12", "2 2/4"): read back as
// the text they show, the next save writes the same file.
TEST_F(CliCsvSlashForms, FixedDenominatorsWriteTheSameFileTwice) {
  writeBytes(dir / "book.json", R"({"version":1,"activeSheetId":"s1","sheets":[
      {"id":"s1","name":"Hoja1","cells":{
        "A1":{"t":"n","v":0.8333333333333334,"s":1},
        "B1":{"t":"n","v":2.5,"s":2}},
       "styles":[{},{"numFmt":"# ?/12"},{"numFmt":"# ?/4"}]}]})");
  convert("book.json", "a.csv");
  convert("a.csv", "b.csv");
  EXPECT_EQ(rowsOf("a.csv", ';'), (Rows{{"10/12", "2 2/4"}}));
  EXPECT_EQ(readBytes(dir / "b.csv"), readBytes(dir / "a.csv"));
}

}  // namespace
}  // namespace brivane::cli::testing
