#include "io/csv/csv_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <variant>

#include "io/common/import_helpers.h"
#include "io/csv/csv_values.h"
#include "io/file_fixture.h"
#include "io/open_save.h"

namespace brivane::io {
namespace {

using fixture::readBytes;
using fixture::TempDir;
using fixture::writeBytes;
using model::Cell;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kOtherSheets = "El archivo CSV solo contiene la hoja activa; las demás hojas no se exportan";
const std::string kFormulas = "Las fórmulas se exportan como valores: un archivo CSV no guarda fórmulas";
constexpr double k20240115 = 45306;  // Python: (date(2024, 1, 15) - date(1899, 12, 30)).days

// A workbook of one sheet "Hoja1" (id s1) with the imported style table (2 is "dd/mm/aaaa").
model::Workbook bookWithSheet() {
  model::Workbook book("libro.brivane");
  model::Sheet* sheet = book.addSheet("Hoja1").value();
  std::vector<core::Json> styles{model::defaultCellStyle(), model::defaultCellStyle(), model::defaultCellStyle()};
  styles[2].set("numFmt", "dd/mm/aaaa");
  sheet->setStyles(model::StyleTable(styles));
  return book;
}

model::Sheet& first(model::Workbook& book) { return *book.sheetAt(0); }

// The text, after checking that the streamed form gives the same bytes and warnings.
std::string csvOf(const model::Workbook& book, CsvWriteOptions options = {}) {
  auto written = writeCsv(book, options);
  StringSink sink;
  auto streamed = writeCsv(book, options, sink);
  EXPECT_EQ(streamed.ok(), written.ok());
  if (!written.ok()) return "<" + written.message() + ">";
  if (streamed.ok()) {
    EXPECT_EQ(sink.take(), written.value().bytes);
    EXPECT_EQ(streamed.value(), written.value().warnings);
  }
  return written.value().bytes;
}

// Counts what reaches it; refuses everything past `room` bytes.
class CountingSink final : public ByteSink {
 public:
  explicit CountingSink(std::uint64_t room = UINT64_MAX) : room_(room) {}
  bool write(std::string_view bytes) override {
    ++calls;
    if (refused || bytes.size() > room_ - total) {
      refused = true;
      ++callsAfterRefusal;
      return false;
    }
    total += bytes.size();
    largest = std::max(largest, bytes.size());
    if (head.size() < 64) head.append(bytes.substr(0, 64));
    tail = std::string(bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 64)));
    return true;
  }
  bool overwrite(std::uint64_t, std::string_view) override { return false; }
  bool restart() override { return false; }

  std::uint64_t total = 0;
  std::size_t largest = 0;
  int calls = 0;
  int callsAfterRefusal = 0;
  bool refused = false;
  std::string head;
  std::string tail;

 private:
  std::uint64_t room_;
};

TEST(CsvExport, ShownValuesWithTheCommandLineSettings) {
  model::Workbook book = bookWithSheet();
  model::Sheet& sheet = first(book);
  sheet.setCell(1, 1, Cell::number(3.5));
  sheet.setCell(1, 2, Cell::boolean(true));
  sheet.setCell(1, 3, Cell::date(k20240115, 2));
  sheet.setCell(1, 4, Cell::text("a;b"));
  sheet.setCell(2, 1, Cell::text(" espacio"));
  sheet.setCell(2, 2, Cell::text(""));
  sheet.setCell(2, 3, Cell::text("dice \"hola\"\nadiós"));
  sheet.setCell(2, 4, Cell::boolean(false));
  EXPECT_EQ(csvOf(book), kBom +
                             "\"3,5\";VERDADERO;15/01/2024;\"a;b\"\r\n"
                             "\" espacio\";;\"dice \"\"hola\"\"\nadiós\";FALSO\r\n");

  CsvWriteOptions raw;
  raw.rawValues = 1;
  EXPECT_EQ(csvOf(book, raw), kBom +
                                  "\"3,5\";TRUE;45306;\"a;b\"\r\n"
                                  "\" espacio\";;\"dice \"\"hola\"\"\nadiós\";FALSE\r\n");
  raw.delimiter = ',';
  raw.utf8Bom = false;
  raw.crlf = false;
  EXPECT_EQ(csvOf(book, raw), "3.5,TRUE,45306,\"a;b\"\n\" espacio\",,\"dice \"\"hola\"\"\nadiós\",FALSE\n");
}

TEST(CsvExport, LinesStartAtA1) {
  model::Workbook book = bookWithSheet();
  first(book).setCell(3, 3, Cell::text("v"));
  EXPECT_EQ(csvOf(book), kBom + ";;\r\n;;\r\n;;v\r\n");

  model::Workbook empty = bookWithSheet();
  EXPECT_EQ(csvOf(empty), kBom);
}

// Cells that only carry a format write nothing: lines and fields end at the last row and column that
// hold content, while the empty rows and columns between values stay. Expected texts from gnumeric's
// ssconvert of the same sheets saved as XLSX.
TEST(CsvExport, LinesEndAtTheLastContent) {
  CsvWriteOptions plain;
  plain.utf8Bom = false;
  plain.crlf = false;

  model::Workbook far = bookWithSheet();
  first(far).setCell(1, 1, Cell::number(1));
  first(far).setCell(1, 2, Cell{model::CellType::Number, 2.0, std::string("=A1*2"), 0});
  first(far).setCell(core::kMaxRows, core::kMaxColumns, Cell::empty(1));
  EXPECT_EQ(csvOf(far, plain), "1;2\n");

  model::Workbook between = bookWithSheet();
  model::Sheet& sheet = first(between);
  sheet.setCell(1, 1, Cell::number(1));
  sheet.setCell(1, 2, Cell::empty(1));
  sheet.setCell(3, 3, Cell::text("x"));
  sheet.setCell(6, 5, Cell::empty(1));
  sheet.setCell(9, 1, Cell::empty(1));
  EXPECT_EQ(csvOf(between, plain), "1;;\n;;\n;;x\n");

  model::Workbook onlyFormats = bookWithSheet();
  first(onlyFormats).setCell(2, 2, Cell::empty(1));
  EXPECT_EQ(csvOf(onlyFormats, plain), "");
}

TEST(CsvExport, OtherKindsOfValue) {
  model::Workbook book = bookWithSheet();
  model::Sheet& sheet = first(book);
  sheet.setCell(1, 1, Cell{model::CellType::Error, std::string("#DIV/0!"), {}, 0});
  sheet.setCell(1, 2, Cell{model::CellType::Boolean, 2.0, {}, 0});              // truth by value
  sheet.setCell(1, 3, Cell{model::CellType::Text, 0.25, {}, 0});                // a number in a text cell: General
  sheet.setCell(1, 4, Cell{model::CellType::Number, std::string("x"), {}, 0});  // no number to format
  sheet.setCell(1, 5, Cell::date(k20240115 + 0.5));                             // General shows the serial
  sheet.setCell(1, 6, Cell::number(1234567.891, 99));                           // a style the table lacks
  EXPECT_EQ(csvOf(book), kBom + "#DIV/0!;VERDADERO;\"0,25\";x;\"45306,5\";\"1234567,891\"\r\n");
  EXPECT_EQ(formattedCellText(sheet, 1, 5), "45306,5");
  EXPECT_EQ(formattedCellText(sheet, 9, 9), "");
  EXPECT_EQ(rawCellText(sheet, 1, 2, ';'), "TRUE");
  EXPECT_EQ(rawCellText(sheet, 1, 5, ','), "45306.5");
  EXPECT_EQ(rawCellText(sheet, 9, 9, ','), "");
}

// General numbers keep the 15 significant digits the engine computes with, so that they read back.
// Expected texts from Node: Number(x.toPrecision(15)).toString(), and x.toPrecision(15) without its
// trailing zeros from 1e15 up; then a decimal comma and "E+15" exponents of at least two digits.
TEST(CsvExport, GeneralNumbersKeepFifteenDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {3.14159265358979, "3,14159265358979"},
      {8412345678905, "8412345678905"},
      {0.1 + 0.2, "0,3"},
      {-2.0 / 3, "-0,666666666666667"},
      {0.000123456789012345678, "0,000123456789012346"},
      {1e15, "1E+15"},
      {123456789012345678.0, "1,23456789012346E+17"},
      {9007199254740992.0, "9,00719925474099E+15"},
      {1.5e-7, "1,5E-07"},
      {1e-300, "1E-300"},
      {-0.0, "0"},
      {1e-6, "0,000001"},
      {9.99999999999999e-7, "9,99999999999999E-07"},
      {999999999999999, "999999999999999"},
      {1e14 + 0.5, "100000000000001"},
      {-1234.5, "-1234,5"},
      {120, "120"},
  };
  model::Workbook book = bookWithSheet();
  model::Sheet& sheet = first(book);
  std::vector<core::Json> styles{model::defaultCellStyle(), model::defaultCellStyle(), model::defaultCellStyle()};
  styles[1].set("numFmt", "General");
  styles[2].set("numFmt", "0,00");
  sheet.setStyles(model::StyleTable(styles));
  for (const Case& c : cases) {
    sheet.setCell(1, 1, Cell::number(c.value));
    EXPECT_EQ(formattedCellText(sheet, 1, 1), c.text) << c.value;
    sheet.setCell(1, 1, Cell::number(c.value, 1));
    EXPECT_EQ(formattedCellText(sheet, 1, 1), c.text) << c.value << " with an explicit General";
  }
  // An explicit format still writes what the cell shows.
  sheet.setCell(1, 1, Cell::number(3.14159265358979, 2));
  EXPECT_EQ(formattedCellText(sheet, 1, 1), "3,14");
}

// Every finite number General writes reads back as a number, at the ends of the double's range too:
// the few whose 15 digits would round past the largest double (from its fourth below on) keep their
// shortest digits and come back as they were; the one below them and the smallest normal numbers come
// back as their 15 digits. Texts from Python: repr(float('%.14e' % x)), or repr(x) when that is
// infinite, with a decimal comma and "E"; numbers read back from Python's float() of the text.
TEST(CsvExport, NumbersAtTheEndsOfTheRangeReadBack) {
  constexpr double kMax = std::numeric_limits<double>::max();
  const double below1 = std::nextafter(kMax, 0.0);
  const double below2 = std::nextafter(below1, 0.0);
  const double below3 = std::nextafter(below2, 0.0);
  const struct {
    double value;
    const char* text;
    double back;
  } cases[] = {
      {kMax, "1,7976931348623157E+308", 1.7976931348623157e308},
      {-kMax, "-1,7976931348623157E+308", -1.7976931348623157e308},
      {below1, "1,7976931348623155E+308", 1.7976931348623155e308},
      {-below2, "-1,7976931348623153E+308", -1.7976931348623153e308},
      {below3, "1,7976931348623151E+308", 1.7976931348623151e308},
      {std::nextafter(below3, 0.0), "1,79769313486231E+308", 1.79769313486231e308},
      {1e308, "1E+308", 1e308},
      {-1e308, "-1E+308", -1e308},
      {std::numeric_limits<double>::denorm_min(), "5E-324", 5e-324},
      {-std::numeric_limits<double>::denorm_min(), "-5E-324", -5e-324},
      {1.5e-323, "1,5E-323", 1.5e-323},
      {1.23456789012346e-310, "1,23456789012346E-310", 1.23456789012346e-310},
      {std::nextafter(std::numeric_limits<double>::min(), 0.0), "2,2250738585072E-308", 2.2250738585072e-308},
      {std::numeric_limits<double>::min(), "2,2250738585072E-308", 2.2250738585072e-308},
  };
  model::Workbook book = bookWithSheet();
  model::Sheet& sheet = first(book);
  for (const auto& c : cases) {
    sheet.setCell(1, 1, Cell::number(c.value));
    const std::string text = formattedCellText(sheet, 1, 1);
    EXPECT_EQ(text, c.text);
    for (const char delimiter : {';', '\t'}) {
      const auto back = inferCsvValue(text, delimiter);
      ASSERT_TRUE(back.has_value()) << text;
      EXPECT_EQ(back->cell.type, model::CellType::Number) << text;
      EXPECT_EQ(back->cell.value, model::CellValue(c.back)) << text << " with '" << delimiter << "'";
    }
  }
}

// Every kind of value the importer tells apart comes back from a save and an open through .csv and
// .tsv with the command line's settings: texts holding delimiters, quotes and line ends, numbers of up
// to 15 significant digits, booleans, dates with and without a time, and blank cells between them.
TEST(CsvExport, EveryKindOfValueRoundTrips) {
  model::Workbook book("libro.brivane");
  model::Sheet& sheet = *book.addSheet("Hoja1").value();
  sheet.setStyles(importHeaderStyle());
  const std::vector<std::vector<std::optional<Cell>>> rows{
      {Cell::text("Nombre; apellidos", 1), Cell::text("Valor", 1), Cell::text("Activo", 1), Cell::text("Fecha", 1)},
      {Cell::text("P\xC3\xA9rez, Juan"), Cell::number(3.14159265358979), Cell::boolean(true), Cell::date(k20240115, 2)},
      {Cell::text("dice \"hola\""), Cell::number(8412345678905), Cell::boolean(false),
       Cell::date(k20240115 + 0.4375, 3)},
      {Cell::text("dos\nl\xC3\xADneas"), Cell::number(-1.5), std::nullopt, Cell::text("1,5 kg")},
      {Cell::text("a\tb"), Cell::number(1.23456789012346e17), Cell::text("\xC3\xB1" "and\xC3\xBA \xE2\x82\xAC"),
       std::nullopt},
      {std::nullopt, Cell::number(1.5e-7), Cell::number(0.000123456789012346), Cell::number(1e15)},
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (rows[r][c]) sheet.setCell(static_cast<int>(r + 1), static_cast<int>(c + 1), Cell(*rows[r][c]));
    }
  }
  // One column of decimal commas holds no delimiter at all.
  model::Workbook column("columna.brivane");
  model::Sheet& single = *column.addSheet("Hoja1").value();
  single.setStyles(importHeaderStyle());
  single.setCell(1, 1, Cell::number(3.5));
  single.setCell(2, 1, Cell::number(-2.25));
  single.setCell(3, 1, Cell::number(1000.5));

  TempDir dir;
  for (model::Workbook* original : {&book, &column}) {
    for (const char* name : {"vuelta.csv", "vuelta.tsv"}) {
      SCOPED_TRACE(original->name + " as " + name);
      ASSERT_TRUE(saveWorkbookAs(*original, dir / name, SaveOptions{}).ok());
      auto opened = openWorkbook(dir / name, OpenOptions{});
      ASSERT_TRUE(opened.ok()) << opened.message();
      const model::Sheet& sent = *original->sheetAt(0);
      const model::Sheet& back = *opened.value().workbook.sheetAt(0);
      EXPECT_EQ(back.cellCount(), sent.cellCount());
      sent.forEachCell([&](std::int32_t row, std::int32_t col, const Cell& cell) {
        const Cell* read = back.findCell(row, col);
        ASSERT_NE(read, nullptr) << row << "," << col;
        EXPECT_EQ(model::cellToJson(*read).dump(-1), model::cellToJson(cell).dump(-1)) << row << "," << col;
      });
    }
  }
}

// A number whose date or time format cannot show it (no calendar date, or one no reader takes back for
// that number) is written as General writes it, never as "#" signs; what the format can show is written
// as shown. Expected numbers from Python: '%.15g' % (-2 / 24) with a decimal comma.
TEST(CsvExport, ValuesADateLookCannotShowAreWrittenAsNumbers) {
  const struct {
    double value;
    const char* format;
    const char* written;
  } cases[] = {
      {-2.0 / 24, "hh:mm", "\"-0,0833333333333333\""},
      {-4, "dd/mm/aaaa", "-4"},
      {-1.5, "[h]:mm", "\"-1,5\""},
      {0.5, "dd/mm/aaaa hh:mm", "\"0,5\""},
      {0, "dd/mm/aaaa", "0"},
      {60, "dd/mm/aaaa", "60"},
      {2958466, "dd/mm/aaaa", "2958466"},
      {-0.25, "hh:mm;-hh:mm", "\"-0,25\""},
      {0.5, "hh:mm", "12:00"},
      {1.5, "[h]:mm", "36:00"},
      {1, "dd/mm/aaaa", "01/01/1900"},
      {61, "dd/mm/aaaa", "01/03/1900"},
      {2958465, "dd/mm/aaaa", "31/12/9999"},
      {-3, "0;(0)", "(3)"},
  };
  for (const auto& c : cases) {
    model::Workbook book("libro.brivane");
    model::Sheet& sheet = *book.addSheet("Hoja1").value();
    core::Json style = model::defaultCellStyle();
    style.set("numFmt", c.format);
    sheet.setStyles(model::StyleTable(std::vector<core::Json>{model::defaultCellStyle(), style}));
    sheet.setCell(1, 1, Cell::date(c.value, 1));
    EXPECT_EQ(csvOf(book), kBom + c.written + "\r\n") << c.value << " as " << c.format;
  }
}

// What the writer writes reads back as the values it was written from, with looks that show them so
// again: percentages, times, durations, negatives in brackets, amounts of money, fractions, date-times
// with seconds and a fraction of one, and texts with blanks at their ends. The values a date look cannot
// show read back as numbers; a date whose look leaves out the year is written with it.
TEST(CsvExport, LooksTheWriterWritesReadBack) {
  struct Value {
    Cell cell;
    const char* format;
    const char* formatBack;  // the look read back
  };
  // Python: timedelta(hours=13, minutes=45) / timedelta(days=1), and (datetime(2024, 1, 15, 10, 30, 45,
  // 250000) - datetime(1899, 12, 30)) / timedelta(days=1).
  const std::vector<Value> values{
      {Cell::number(0.25), "0%", "0%"},
      {Cell::date(0.5729166666666666), "hh:mm:ss", "hh:mm:ss"},
      {Cell::number(-3), "0;(0)", "0;(0)"},
      {Cell::number(-1234.5), "#.##0,00;(#.##0,00)", "#.##0,00;(#.##0,00)"},
      {Cell::number(0.125), "0,0%", "0,0%"},
      {Cell::date(1.5104166666666667), "[h]:mm:ss", "[h]:mm:ss"},
      {Cell::date(45306.43802372685), "dd/mm/aaaa hh:mm:ss,00", "dd/mm/aaaa hh:mm:ss,00"},
      {Cell::date(45306.4375), "dd/mm/aaaa hh:mm", "dd/mm/aaaa hh:mm"},
      {Cell::number(45), "$ #.##0,00", "$ #.##0,00"},
      {Cell::number(-1234.5), "$ #.##0,00", "$ #.##0,00"},
      {Cell::number(1234.5), "#.##0,00 \"\xE2\x82\xAC\"", "#.##0,00 \"\xE2\x82\xAC\""},
      {Cell::number(-7), "#.##0 \"\xE2\x82\xAC\"", "#.##0 \"\xE2\x82\xAC\""},
      {Cell::number(0.75), "# ?/?", "# ?/?"},
      {Cell::number(-0.75), "# ?/?", "# ?/?"},
      {Cell::number(1.3125), "# ?\?/?\?", "# ?\?/?\?"},
      {Cell::number(-2.5), "# ?/?", "# ?/?"},
      {Cell::number(-0.75), "?/?", "?/?"},
      {Cell::number(-0.48), "?\?/?\?", "?\?/?\?"},
      {Cell::date(45726), "dd/mm", "dd/mm/aaaa"},  // Python: (date(2025, 3, 10) - date(1899, 12, 30)).days
      {Cell::date(45726.5), "dd/mm hh:mm", "dd/mm/aaaa hh:mm:ss"},
      {Cell::date(-2.0 / 24), "hh:mm", "General"},
      {Cell::date(-4), "dd/mm/aaaa", "General"},
      {Cell::text("  indented"), "General", "General"},
      {Cell::text("trail  "), "General", "General"},
      {Cell::text(" 5 "), "General", "General"},
      {Cell::text("(see note)"), "General", "General"},
  };
  model::Workbook book("libro.brivane");
  model::Sheet& sheet = *book.addSheet("Hoja1").value();
  for (std::size_t i = 0; i < values.size(); ++i) {
    Cell cell = values[i].cell;
    cell.styleIndex = static_cast<std::int32_t>(sheet.styles.applyPatch(0, core::Json{{"numFmt", values[i].format}}));
    sheet.setCell(1, static_cast<int>(i + 1), std::move(cell));
  }
  TempDir dir;
  for (const char* name : {"vuelta.csv", "vuelta.tsv"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(saveWorkbookAs(book, dir / name, SaveOptions{}).ok());
    auto opened = openWorkbook(dir / name, OpenOptions{});
    ASSERT_TRUE(opened.ok()) << opened.message();
    const model::Sheet& back = *opened.value().workbook.sheetAt(0);
    for (std::size_t i = 0; i < values.size(); ++i) {
      SCOPED_TRACE(values[i].format);
      const Cell* read = back.findCell(1, static_cast<int>(i + 1));
      ASSERT_NE(read, nullptr) << i;
      if (const double* number = std::get_if<double>(&values[i].cell.value)) {
        ASSERT_TRUE(std::holds_alternative<double>(read->value)) << i;
        EXPECT_NEAR(std::get<double>(read->value), *number, 1e-15 * std::max(1.0, std::fabs(*number))) << i;
      } else {
        EXPECT_EQ(read->value, values[i].cell.value) << i;
      }
      EXPECT_EQ(back.styles.look(static_cast<std::size_t>(read->styleIndex)).numFmt, values[i].formatBack) << i;
    }
  }
}

TEST(CsvExport, QuoteCsvField) {
  EXPECT_EQ(quoteCsvField("a;b", ';'), "\"a;b\"");
  EXPECT_EQ(quoteCsvField("a;b", ','), "\"a;b\"");  // "," and ";" whatever the delimiter
  EXPECT_EQ(quoteCsvField("1,5", '\t'), "\"1,5\"");
  EXPECT_EQ(quoteCsvField("a\tb", '\t'), "\"a\tb\"");
  EXPECT_EQ(quoteCsvField("x ", ';'), "\"x \"");
  EXPECT_EQ(quoteCsvField("\tx", ';'), "\"\tx\"");  // any blank a reader would trim
  EXPECT_EQ(quoteCsvField("x\v", ';'), "\"x\v\"");
  EXPECT_EQ(quoteCsvField("a\rb", ';'), "\"a\rb\"");
  EXPECT_EQ(quoteCsvField("\"", ';'), "\"\"\"\"");
  EXPECT_EQ(quoteCsvField("", ';'), "");
  EXPECT_EQ(quoteCsvField("a b", ';'), "a b");
}

TEST(CsvExport, HiddenRowsAndColumns) {
  model::Workbook book = bookWithSheet();
  model::Sheet& sheet = first(book);
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) sheet.setCell(r, c, Cell::number(r * 10 + c));
  }
  sheet.hiddenRows.insert(2);
  sheet.hiddenCols.insert(2);
  CsvWriteOptions options;
  options.utf8Bom = false;
  EXPECT_EQ(csvOf(book, options), "11;12;13\r\n21;22;23\r\n31;32;33\r\n");
  options.skipHidden = true;
  EXPECT_EQ(csvOf(book, options), "11;13\r\n31;33\r\n");
  sheet.hiddenRows.insert(3);
  sheet.hiddenCols.insert(3);
  EXPECT_EQ(csvOf(book, options), "11\r\n");
  sheet.hiddenCols.insert(1);
  EXPECT_EQ(csvOf(book, options), "\r\n");
}

TEST(CsvExport, SheetChoiceWarningsAndFailures) {
  model::Workbook book = bookWithSheet();
  model::Sheet* second = book.addSheet("Hoja2").value();
  first(book).setCell(1, 1, Cell::text("uno"));
  auto written = writeCsv(book, CsvWriteOptions{});
  ASSERT_TRUE(written.ok());
  EXPECT_TRUE(written.value().warnings.empty());

  second->setCell(1, 1, Cell::text("dos"));
  Cell formula = Cell::number(4);
  formula.formula = "=2+2";
  second->setCell(1, 2, std::move(formula));
  ASSERT_TRUE(book.setActiveSheet(second->id).ok());
  written = writeCsv(book, CsvWriteOptions{});
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(written.value().bytes, kBom + "dos;4\r\n");
  EXPECT_EQ(written.value().warnings, (std::vector<std::string>{kOtherSheets, kFormulas}));
  // Beside the warnings, the records of what the file leaves out, for a save over its input.
  EXPECT_EQ(written.value().leftOut, (std::vector<LeftOut>{LeftOut::sheet("Hoja1"),
                                                           LeftOut::inSheet(LeftOut::Kind::Formulas, "Hoja2")}));

  CsvWriteOptions byId;
  byId.sheet = first(book).id;
  written = writeCsv(book, byId);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(written.value().bytes, kBom + "uno\r\n");
  EXPECT_EQ(written.value().warnings, std::vector<std::string>{kOtherSheets});
  EXPECT_EQ(written.value().leftOut, std::vector<LeftOut>{LeftOut::sheet("Hoja2")});

  byId.sheet = "Hoja1";  // a name, not an id
  EXPECT_EQ(csvOf(book, byId), "<No existe la hoja: Hoja1>");
  EXPECT_EQ(csvOf(model::Workbook("vacio")), "<El libro no tiene ninguna hoja para exportar>");
}

TEST(CsvExport, SavedThroughTheDispatch) {
  TempDir dir;
  model::Workbook book = bookWithSheet();
  first(book).setCell(1, 1, Cell::text("a b"));
  first(book).setCell(1, 2, Cell::number(3.5));
  first(book).setCell(2, 1, Cell::text("x\ty"));

  auto saved = saveWorkbookAs(book, dir / "salida.csv", SaveOptions{});
  ASSERT_TRUE(saved.ok()) << saved.message();
  EXPECT_EQ(saved.value().format, kFormatCsv);
  EXPECT_EQ(readBytes(dir / "salida.csv"), kBom + "a b;\"3,5\"\r\nx\ty;\r\n");

  SaveOptions comma;
  comma.csv.delimiter = ',';
  saved = saveWorkbookAs(book, dir / "salida.tsv", comma);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().format, kFormatTsv);
  EXPECT_EQ(readBytes(dir / "salida.tsv"), kBom + "a b\t\"3,5\"\r\n\"x\ty\"\t\r\n");

  // A failed export leaves the target as it was.
  writeBytes(dir / "antes.csv", "antes");
  comma.csv.sheet = "s99";
  EXPECT_FALSE(saveWorkbookAs(book, dir / "antes.csv", comma).ok());
  EXPECT_EQ(readBytes(dir / "antes.csv"), "antes");
}

TEST(CsvExport, ImportThenExportKeepsTheTable) {
  TempDir dir;
  writeBytes(dir / "entrada.csv", "Producto;Precio;Fecha\nPera;3,5;15/01/2024\n\"Uva; blanca\";1.234;\n");
  auto opened = openWorkbook(dir / "entrada.csv", OpenOptions{});
  ASSERT_TRUE(opened.ok()) << opened.message();
  ASSERT_TRUE(saveWorkbookAs(opened.value().workbook, dir / "salida.csv", SaveOptions{}).ok());
  EXPECT_EQ(readBytes(dir / "salida.csv"),
            kBom + "Producto;Precio;Fecha\r\nPera;\"3,5\";15/01/2024\r\n\"Uva; blanca\";1234;\r\n");
}

// A first line that reads as a delimiter declaration ("sep=X") would vanish on reading the file back and
// change how the other lines split, so its value is quoted; elsewhere the same text stays bare.
TEST(CsvExport, FirstLineIsNeverADelimiterDeclaration) {
  struct Case {
    const char* name;
    char delimiter;
    std::vector<std::tuple<int, int, std::string>> cells;
    std::string expected;
  };
  const Case cases[] = {
      {"one column", ';', {{1, 1, "sep=,"}, {2, 1, "ab"}}, "\"sep=,\"\r\nab\r\n"},
      {"blanks around", ';', {{1, 1, "sep=|\v"}, {2, 1, "ab"}}, "\"sep=|\v\"\r\nab\r\n"},
      {"tabs are blanks", '\t', {{1, 2, "SEP=|"}, {2, 3, "ab"}}, "\t\"SEP=|\"\t\r\n\t\tab\r\n"},
      {"not the first line", ';', {{1, 1, "ab"}, {2, 1, "sep=|"}}, "ab\r\nsep=|\r\n"},
      {"more than a declaration", ';', {{1, 1, "sep=|x"}}, "sep=|x\r\n"},
      {"beside another value", ';', {{1, 1, "sep=|"}, {1, 2, "b"}}, "sep=|;b\r\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Workbook book = bookWithSheet();
    for (const auto& [row, col, text] : c.cells) first(book).setCell(row, col, Cell::text(text));
    CsvWriteOptions options;
    options.delimiter = c.delimiter;
    options.utf8Bom = false;
    EXPECT_EQ(csvOf(book, options), c.expected);

    // Read back, a quoted value is where it was, as it was (blanks inside quotes are text).
    if (c.expected.find('"') == std::string::npos) continue;
    writeBytes(dir / "vuelta.csv", csvOf(book, options));
    auto opened = openWorkbook(dir / "vuelta.csv", OpenOptions{});
    ASSERT_TRUE(opened.ok()) << opened.message();
    const model::Sheet& back = *opened.value().workbook.sheetAt(0);
    for (const auto& [row, col, text] : c.cells) {
      const model::Cell* cell = back.findCell(row, col);
      ASSERT_NE(cell, nullptr) << text;
      EXPECT_EQ(std::get<std::string>(cell->value), text);
    }
  }
}

// A sheet whose text runs far past what a save holds at once (A1 and XFD5000: 5,000 lines of 16,383
// delimiters, 82 MB) reaches the file in pieces of about a megabyte, its first line quoted as it must
// be; a sink that refuses bytes ends the export at once, with the text that tells the caller to ask it
// why.
TEST(CsvExport, StreamedInPiecesOfBoundedSize) {
  model::Workbook book = bookWithSheet();
  first(book).setCell(1, 1, Cell::text("sep=,"));
  first(book).setCell(5'000, 16'384, Cell::number(2));
  CountingSink sink;
  auto written = writeCsv(book, CsvWriteOptions{}, sink);
  ASSERT_TRUE(written.ok()) << written.message();
  constexpr std::uint64_t kLine = 16'383 + 2;  // the delimiters and CR LF
  EXPECT_EQ(sink.total, kBom.size() + (kLine + 7) + 4'998 * kLine + (kLine + 1));
  EXPECT_LE(sink.largest, 1'048'576u + kLine);
  EXPECT_TRUE(sink.head.starts_with(kBom + "\"sep=,\";;;")) << sink.head;
  EXPECT_TRUE(sink.tail.ends_with(";;2\r\n"));

  CountingSink full(3'000'000);
  written = writeCsv(book, CsvWriteOptions{}, full);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.message(), kCsvOutputFailed);
  EXPECT_EQ(full.callsAfterRefusal, 1);
  EXPECT_LE(full.total, 3'000'000u);
}

// Python's csv module reads the export back field for field (skipped where python3 is missing), and so
// does the import: quoted line ends (CR LF, CR) come back as they were.
TEST(CsvExport, PythonReadsTheExportBack) {
  if (std::system("python3 -c 'import csv, json' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
  TempDir dir;
  model::Workbook book = bookWithSheet();
  model::Sheet& sheet = first(book);
  const std::vector<std::string> texts{"plain", "a;b", "dice \"hola\"", " lead", "trail ", "dos\r\nlíneas",
                                       "tab\there", "\"", "ñandú;€", "x\ry"};
  for (std::size_t i = 0; i < texts.size(); ++i) sheet.setCell(static_cast<int>(i / 3) + 1, static_cast<int>(i % 3) + 1, Cell::text(texts[i]));
  for (const char* name : {"py.csv", "py.tsv"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(saveWorkbookAs(book, dir / name, SaveOptions{}).ok());
    const char delimiter = std::string(name).ends_with(".tsv") ? '\t' : ';';
    const std::string script = std::string("import csv, json, sys\n") +
                               "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                               "    rows = list(csv.reader(f, delimiter=sys.argv[2]))\n"
                               "print(json.dumps(rows, ensure_ascii=True))\n";
    writeBytes(dir / "leer.py", script);
    const std::string command = "python3 '" + (dir / "leer.py").string() + "' '" + (dir / name).string() + "' '" +
                                std::string(1, delimiter) + "' > '" + (dir / "filas.json").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto rows = core::Json::parse(readBytes(dir / "filas.json"));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 4u);
    auto opened = openWorkbook(dir / name, OpenOptions{});
    ASSERT_TRUE(opened.ok()) << opened.message();
    const model::Sheet& back = *opened.value().workbook.sheetAt(0);
    for (std::size_t i = 0; i < 12; ++i) {
      const core::Json& row = rows.value().at(i / 3);
      ASSERT_EQ(row.size(), 3u);
      EXPECT_EQ(row.at(i % 3).asString("?"), i < texts.size() ? texts[i] : "") << i;
      if (i >= texts.size()) continue;
      const Cell* read = back.findCell(static_cast<int>(i / 3) + 1, static_cast<int>(i % 3) + 1);
      ASSERT_NE(read, nullptr) << i;
      EXPECT_EQ(read->value, model::CellValue(row.at(i % 3).asString("?"))) << i;
    }
  }
}

}  // namespace
}  // namespace brivane::io
