#include "io/csv/csv_import.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <variant>

#include "io/file_fixture.h"
#include "io/left_out_print.h"
#include "io/open_save.h"

namespace brivane::io {
namespace {

namespace fs = std::filesystem;
using fixture::TempDir;
using fixture::writeBytes;
using model::CellType;
using namespace std::string_literals;

const std::string kRowLimit = "El archivo supera el límite de la hoja: se han importado las primeras ";
const std::string kColumnLimit = "El archivo tiene más de 1024 columnas: las sobrantes se han descartado";
const std::string kWindows1252 = "Algunos campos no eran texto UTF-8 válido y se han leído como Windows-1252";
const std::string kBinary =
    "El archivo no es un texto delimitado: contiene datos binarios. Si es un libro de Excel, ábrelo como .xlsx.";

core::Result<CsvImport> importText(const std::string& bytes, const DataImportLimits& limits = {},
                                   const std::string& name = "datos.csv") {
  std::istringstream stream(bytes);
  return readCsv(stream, name, limits);
}

const model::Sheet& onlySheet(const model::Workbook& book) {
  EXPECT_EQ(book.sheetCount(), 1u);
  return *book.sheetAt(0);
}

std::string textAt(const model::Sheet& sheet, int row, int col) {
  const model::Cell* cell = sheet.findCell(row, col);
  if (cell == nullptr || !std::holds_alternative<std::string>(cell->value)) return "<no text>";
  return std::get<std::string>(cell->value);
}

TEST(CsvImport, HeaderRowThroughTheOpenDispatch) {
  TempDir dir;
  writeBytes(dir / "x.csv", "Producto;Precio\nPera;30\nUva;25\n");
  auto opened = openWorkbook(dir / "x.csv", OpenOptions{});
  ASSERT_TRUE(opened.ok()) << opened.message();
  const LoadedWorkbook& loaded = opened.value();
  EXPECT_EQ(loaded.info.format, kFormatCsv);
  EXPECT_TRUE(loaded.info.imported);
  EXPECT_TRUE(loaded.info.warnings.empty());
  EXPECT_EQ(loaded.workbook.name, "x.csv");
  const model::Sheet& sheet = onlySheet(loaded.workbook);
  EXPECT_EQ(sheet.name, "x");
  EXPECT_EQ(sheet.id, "s1");
  EXPECT_EQ(loaded.workbook.activeSheetId, "s1");
  ASSERT_TRUE(sheet.usedRange());
  EXPECT_EQ(core::rangeText(*sheet.usedRange()), "A1:B3");
  EXPECT_EQ(sheet.cellCount(), 6u);
  EXPECT_EQ(sheet.freeze.rows, 1);
  EXPECT_EQ(sheet.freeze.cols, 0);
  EXPECT_EQ(sheet.findCell(1, 1)->styleIndex, 1);
  EXPECT_EQ(sheet.findCell(1, 2)->styleIndex, 1);
  EXPECT_EQ(textAt(sheet, 1, 2), "Precio");
  EXPECT_EQ(sheet.findCell(2, 2)->type, CellType::Number);
  EXPECT_EQ(std::get<double>(sheet.findCell(3, 2)->value), 25);
  EXPECT_EQ(sheet.findCell(2, 1)->styleIndex, 0);
  // The imported style table: default, header (bold on grey), date, date and time.
  ASSERT_EQ(sheet.styles.size(), 4u);
  EXPECT_EQ(sheet.styles.at(1)["font"]["bold"].asBool(false), true);
  EXPECT_EQ(sheet.styles.at(1)["fill"]["color"].asString(""), "#E7E6E6");
  EXPECT_EQ(sheet.styles.at(2)["numFmt"].asString(""), "dd/mm/aaaa");
  EXPECT_EQ(sheet.styles.at(3)["numFmt"].asString(""), "dd/mm/aaaa hh:mm");
}

// A .tsv file is read with the tab, whatever else its lines hold; a "sep=" line still declares its own.
TEST(CsvImport, TsvFilesAreReadWithTheTab) {
  TempDir dir;
  const std::string lines = "P\xC3\xA9rez, Juan\t30\nL\xC3\xB3pez, Ana\t41\n";
  writeBytes(dir / "p.tsv", lines);
  writeBytes(dir / "p.csv", lines);
  writeBytes(dir / "declarada.tsv", "sep=;\na\tb;c\n1;2\n");
  auto tsv = openWorkbook(dir / "p.tsv", OpenOptions{});
  ASSERT_TRUE(tsv.ok()) << tsv.message();
  const model::Sheet& sheet = onlySheet(tsv.value().workbook);
  EXPECT_EQ(textAt(sheet, 1, 1), "P\xC3\xA9rez, Juan");
  EXPECT_EQ(std::get<double>(sheet.findCell(2, 2)->value), 41);
  EXPECT_EQ(sheet.cellCount(), 4u);
  // The same bytes named .csv are sniffed: the comma ties with the tab and, coming first, wins.
  auto csv = openWorkbook(dir / "p.csv", OpenOptions{});
  ASSERT_TRUE(csv.ok()) << csv.message();
  EXPECT_EQ(textAt(onlySheet(csv.value().workbook), 1, 1), "P\xC3\xA9rez");
  auto declared = openWorkbook(dir / "declarada.tsv", OpenOptions{});
  ASSERT_TRUE(declared.ok()) << declared.message();
  EXPECT_EQ(textAt(onlySheet(declared.value().workbook), 1, 1), "a\tb");
}

// The exporter's own words and number forms come back as the values they were written from.
TEST(CsvImport, ReadsWhatTheExporterWrites) {
  auto imported = importText(
      "VERDADERO;falso;Verdadero\n1,5;2;\"8412345678905\"\n\"1,5E-07\";\"-1,23456789012346E+17\";1E+15\n");
  ASSERT_TRUE(imported.ok()) << imported.message();
  EXPECT_EQ(imported.value().delimiter, ';');
  const model::Sheet& sheet = onlySheet(imported.value().workbook);
  EXPECT_EQ(sheet.findCell(1, 1)->value, model::CellValue(true));
  EXPECT_EQ(sheet.findCell(1, 2)->value, model::CellValue(false));
  EXPECT_EQ(sheet.findCell(1, 3)->value, model::CellValue(true));
  EXPECT_EQ(sheet.findCell(2, 1)->value, model::CellValue(1.5));
  EXPECT_EQ(sheet.findCell(2, 2)->value, model::CellValue(2.0));
  EXPECT_EQ(sheet.findCell(2, 3)->value, model::CellValue(8412345678905.0));
  EXPECT_EQ(sheet.findCell(3, 1)->value, model::CellValue(1.5e-7));
  EXPECT_EQ(sheet.findCell(3, 2)->value, model::CellValue(-1.23456789012346e17));
  EXPECT_EQ(sheet.findCell(3, 3)->value, model::CellValue(1e15));

  // One line "1,5;2": the comma between digits is a decimal mark, not the delimiter.
  imported = importText("1,5;2\r\n");
  ASSERT_TRUE(imported.ok()) << imported.message();
  EXPECT_EQ(onlySheet(imported.value().workbook).findCell(1, 1)->value, model::CellValue(1.5));
  EXPECT_EQ(onlySheet(imported.value().workbook).findCell(1, 2)->value, model::CellValue(2.0));
}

TEST(CsvImport, SummaryAndHeaderDecision) {
  std::string delimiters;  // 25 records of nothing but delimiters: a valid, empty sheet
  for (int i = 0; i < 25; ++i) delimiters += ";;\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool header;
    int dataRows;
    char delimiter;
    std::int64_t cells;
  } cases[] = {
      {"header", "Producto;Precio\nPera;30\nUva;25\n", true, 2, ';', 6},
      {"number in the first row", "2024;Total\n1;2\n", false, 2, ';', 4},
      {"one line of text", "Solo;texto\n", false, 1, ';', 2},
      {"header followed by blank records", "a,b\n,\n ,\n", false, 3, ',', 2},
      {"blank lines count", "Nombre,Edad\nAna,30\n\n\nLuis,40", true, 4, ',', 6},
      {"sep line is not data", "sep=;\nNombre;Edad\nAna;30\n", true, 1, ';', 4},
      {"tabs", "Nombre\tEdad\nAna\t30\n", true, 1, '\t', 4},
      {"mixed line ends", "a;b\r\nc;d\re;f\nx;1\r\n", true, 3, ';', 8},
      {"only delimiters", delimiters, false, 25, ';', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto imported = importText(c.bytes);
    ASSERT_TRUE(imported.ok()) << imported.message();
    const CsvImport& csv = imported.value();
    EXPECT_EQ(csv.header, c.header);
    EXPECT_EQ(csv.dataRows, c.dataRows);
    EXPECT_EQ(csv.delimiter, c.delimiter);
    EXPECT_EQ(csv.cellCount, c.cells);
    EXPECT_EQ(csv.sheets, 1);
    EXPECT_EQ(csv.encoding, 0);
    EXPECT_EQ(static_cast<std::int64_t>(onlySheet(csv.workbook).cellCount()), c.cells);
    EXPECT_EQ(onlySheet(csv.workbook).freeze.rows, c.header ? 1 : 0);
  }
}

TEST(CsvImport, Failures) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"vacio.csv", "", "No se pudo importar el .csv: El archivo CSV está vacío"},
      {"blancos.csv", "  \r\n\t\n \n", "No se pudo importar el .csv: El archivo CSV está vacío"},
      {"binario.csv", "a;b\n1;\0002\n"s, "No se pudo importar el .csv: " + kBinary},
      {"libro.csv", "PK\x03\x04\x14\0\0\0"s, "No se pudo importar el .csv: " + kBinary},
      {"vacias.csv", ";;\n;;\n;;\n", "No se pudo importar el .csv: El archivo CSV no tiene ninguna fila de datos"},
      {"vacio.tsv", "", "No se pudo importar el .tsv: El archivo CSV está vacío"},
      {"sep.csv", "sep=;\n", "No se pudo importar el .csv: El archivo CSV no tiene ninguna fila de datos"},
      {"blancos-largos.csv", std::string(300'000, ' ') + "\n\r\n\t",
       "No se pudo importar el .csv: El archivo CSV está vacío"},
  };
  for (const Case& c : cases) {
    writeBytes(dir / c.name, c.bytes);
    auto opened = openWorkbook(dir / c.name, OpenOptions{});
    ASSERT_FALSE(opened.ok()) << c.name;
    EXPECT_EQ(opened.message(), c.message) << c.name;
  }
}

// A quoted field is its text as written, blanks included; an unquoted one is trimmed and typed.
TEST(CsvImport, QuotedFieldsKeepTheirBlanks) {
  auto imported = importText(
      "\" n \";texto\n1;\"  indented\"\n2;\"trail  \"\n3;\" 5 \"\n4;\"5\"\n5;\"  \"\n6;  7  \n7;  \"\tx\"  \n8;\"3,5\"\n");
  ASSERT_TRUE(imported.ok()) << imported.message();
  EXPECT_TRUE(imported.value().header);
  const model::Sheet& sheet = onlySheet(imported.value().workbook);
  EXPECT_EQ(textAt(sheet, 1, 1), " n ");
  const struct {
    int row;
    model::CellValue value;
  } expected[] = {
      {2, "  indented"s}, {3, "trail  "s}, {4, " 5 "s}, {5, 5.0}, {6, "  "s}, {7, 7.0}, {8, "\tx"s}, {9, 3.5},
  };
  for (const auto& e : expected) {
    const model::Cell* cell = sheet.findCell(e.row, 2);
    ASSERT_NE(cell, nullptr) << e.row;
    EXPECT_EQ(cell->value, e.value) << e.row;
    EXPECT_EQ(cell->type, std::holds_alternative<double>(e.value) ? CellType::Number : CellType::Text) << e.row;
  }
  EXPECT_EQ(imported.value().cellCount, 18);
}

// A file may begin with more blank lines (or blanks) than the sniffer looks at: the data after them is
// read with its own delimiter, in the rows where it stands.
TEST(CsvImport, BlankHeadsLongerThanTheSniffersLook) {
  const std::string data = "nombre;edad\nana;3\n";
  std::string crlf;
  for (int i = 0; i < 40'000; ++i) crlf += "\r\n";
  std::string utf16 = "\xFF\xFE";
  for (const char c : crlf + data) utf16 += std::string{c, '\0'};
  const struct {
    const char* name;
    std::string bytes;
    int row;
  } cases[] = {
      {"65,536 empty lines", std::string(65'536, '\n') + data, 65'537},
      {"40,000 CRLF lines", crlf + data, 40'001},
      {"a line of 70,000 spaces", std::string(70'000, ' ') + "\n" + data, 2},
      {"a line of 70,000 tabs", std::string(70'000, '\t') + "\n" + data, 2},
      {"70,000 spaces before the data on its line", std::string(70'000, ' ') + data, 1},
      {"UTF-16 with 40,000 CRLF lines", utf16, 40'001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto imported = importText(c.bytes);
    ASSERT_TRUE(imported.ok()) << imported.message();
    EXPECT_EQ(imported.value().delimiter, ';');
    EXPECT_TRUE(imported.value().warnings.empty());
    const model::Sheet& sheet = onlySheet(imported.value().workbook);
    EXPECT_EQ(textAt(sheet, c.row, 1), "nombre");
    EXPECT_EQ(textAt(sheet, c.row, 2), "edad");
    EXPECT_EQ(textAt(sheet, c.row + 1, 1), "ana");
    ASSERT_NE(sheet.findCell(c.row + 1, 2), nullptr);
    EXPECT_EQ(sheet.findCell(c.row + 1, 2)->value, model::CellValue(3.0));
    EXPECT_EQ(imported.value().cellCount, 4);
  }
  // Blank lines past the rows of the sheet leave the data after them out, as any row past the limit.
  DataImportLimits limits;
  limits.maxRows = 1'000;
  auto imported = importText(std::string(300'000, '\n') + data, limits);
  ASSERT_TRUE(imported.ok()) << imported.message();
  EXPECT_EQ(imported.value().cellCount, 0);
  EXPECT_EQ(imported.value().warnings, std::vector<std::string>{kRowLimit + "1.000 filas"});
}

TEST(CsvImport, RowLimit) {
  std::string lines;
  lines.reserve(2 * 1'048'577);
  for (int i = 0; i < 1'048'577; ++i) lines += "7\n";
  auto imported = importText(lines);
  ASSERT_TRUE(imported.ok());
  const CsvImport& csv = imported.value();
  EXPECT_EQ(csv.warnings, std::vector<std::string>{kRowLimit + "1.048.576 filas"});
  EXPECT_EQ(csv.cellCount, 1'048'576);
  EXPECT_EQ(csv.dataRows, 1'048'576);
  EXPECT_EQ(onlySheet(csv.workbook).usedRange()->r2, 1'048'576);
}

TEST(CsvImport, CellAndColumnLimits) {
  DataImportLimits limits;
  limits.maxCells = 5;
  auto imported = importText("1;2\n3;4\n5;6\n7;8\n9;10\n", limits);
  ASSERT_TRUE(imported.ok());
  // A row goes in whole or not at all: the third would take the sheet to 6 cells, one past the limit
  // (a sheet the XLSX import would then refuse).
  EXPECT_EQ(imported.value().cellCount, 4);
  EXPECT_EQ(imported.value().warnings, std::vector<std::string>{kRowLimit + "2 filas"});
  // Blank fields are no cells: a row of one value and blanks still fits where one of two would not.
  imported = importText("1;2\n3;4\n5; ;\n7;8\n", limits);
  ASSERT_TRUE(imported.ok());
  EXPECT_EQ(imported.value().cellCount, 5);
  EXPECT_EQ(imported.value().warnings, std::vector<std::string>{kRowLimit + "3 filas"});
  EXPECT_EQ(onlySheet(imported.value().workbook).cellCount(), 5u);
  const std::string sheetName = onlySheet(imported.value().workbook).name;
  EXPECT_EQ(imported.value().leftOut, std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::Rows, sheetName)});

  std::string wide;
  for (int c = 1; c <= 1030; ++c) wide += "v" + std::to_string(c) + (c < 1030 ? "," : "\n");
  imported = importText(wide + wide);
  ASSERT_TRUE(imported.ok());
  EXPECT_EQ(imported.value().cellCount, 2 * 1024);
  EXPECT_EQ(imported.value().warnings, std::vector<std::string>{kColumnLimit});
  EXPECT_EQ(onlySheet(imported.value().workbook).usedRange()->c2, 1024);
  EXPECT_EQ(imported.value().leftOut, std::vector<LeftOut>{LeftOut::inSheet(LeftOut::Kind::Columns, sheetName)});
  // What the limits leave alone is not left out.
  EXPECT_TRUE(importText("1;2\n3;4\n").value().leftOut.empty());

  // Limits beyond the sheet end at its bounds instead of failing on the first cell outside.
  limits = DataImportLimits{};
  limits.maxColumns = 100'000;
  std::string wider(16'390, ',');
  wider.back() = 'z';
  imported = importText("x" + wider + "\n");
  ASSERT_TRUE(imported.ok());
  imported = importText("x" + wider + "\n", limits);
  ASSERT_TRUE(imported.ok());
  EXPECT_EQ(imported.value().warnings,
            std::vector<std::string>{"El archivo tiene más de 16384 columnas: las sobrantes se han descartado"});
}

// Past the column limit fields are not kept, but what they hold still counts where the importer looks
// at whole rows: the header decision, whether there is any data, and the UTF-8 check.
TEST(CsvImport, FieldsPastTheColumnLimitStillCount) {
  const auto row = [](const std::string& at1040, const std::string& first = "Nombre") {
    return first + std::string(1039, ';') + at1040 + "\n";
  };
  // A number in column 1040 of the first row: not a header, as when a kept column holds one.
  auto imported = importText(row("5") + row("x", "Ana"));
  ASSERT_TRUE(imported.ok());
  EXPECT_FALSE(imported.value().header);
  EXPECT_EQ(imported.value().warnings, std::vector<std::string>{kColumnLimit});
  // Text there leaves the decision to the kept columns: a header.
  imported = importText(row("Edad") + row("x", "Ana"));
  ASSERT_TRUE(imported.ok());
  EXPECT_TRUE(imported.value().header);
  // The only text of the first row past the limit still makes it a header.
  imported = importText(row("Edad", "") + row("x", "Ana"));
  ASSERT_TRUE(imported.ok());
  EXPECT_TRUE(imported.value().header);
  // Rows whose only content lies past the limit are data, not an empty file.
  imported = importText(row("1", "") + row("2", ""));
  ASSERT_TRUE(imported.ok()) << imported.message();
  EXPECT_EQ(imported.value().cellCount, 0);
  EXPECT_EQ(imported.value().dataRows, 2);
  // A field that is not UTF-8 past the limit is read as Windows-1252, with the warning.
  std::string bytes = row("x", "Nombre");
  while (bytes.size() < 300'000) bytes += "Ana\n";
  bytes += row("Jos\xE9", "Ana");
  imported = importText(bytes);
  ASSERT_TRUE(imported.ok());
  EXPECT_EQ(imported.value().warnings, (std::vector<std::string>{kColumnLimit, kWindows1252}));
}

TEST(CsvImport, Latin1AfterAsciiHead) {
  std::string bytes = "Nombre;Ciudad\n";
  while (bytes.size() < 70'000) bytes += "Ana;Madrid\n";
  bytes += "Jos\xE9;C\xE1" "diz\n";
  auto imported = importText(bytes);
  ASSERT_TRUE(imported.ok());
  const CsvImport& csv = imported.value();
  EXPECT_EQ(csv.encoding, 0);  // sniffed as UTF-8 from the ASCII head
  EXPECT_EQ(csv.warnings, std::vector<std::string>{kWindows1252});
  const model::Sheet& sheet = onlySheet(csv.workbook);
  const int last = sheet.usedRange()->r2;
  EXPECT_EQ(textAt(sheet, last, 1), "José");
  EXPECT_EQ(textAt(sheet, last, 2), "Cádiz");
}

TEST(CsvImport, Utf8AcrossReadChunks) {
  // "ñ" split by the 262,144-byte read boundary is one valid character; windows-1252 after it is not.
  std::string bytes = "Nombre;Ciudad\n";
  while (bytes.size() < 262'000) bytes += "Ana;Madrid\n";
  bytes += "Pepe;";
  bytes += std::string(262'143 - bytes.size(), 'x') + "ñ\n";
  auto imported = importText(bytes);
  ASSERT_TRUE(imported.ok());
  EXPECT_TRUE(imported.value().warnings.empty());
  const model::Sheet& sheet = onlySheet(imported.value().workbook);
  const int last = sheet.usedRange()->r2;
  EXPECT_TRUE(textAt(sheet, last, 2).ends_with("xñ")) << textAt(sheet, last, 2).substr(0, 20);

  imported = importText(bytes + "Jos\xE9;Le\xF3n\n");
  ASSERT_TRUE(imported.ok());
  EXPECT_EQ(imported.value().warnings, std::vector<std::string>{kWindows1252});
  EXPECT_TRUE(textAt(onlySheet(imported.value().workbook), last, 2).ends_with("xñ"));
  EXPECT_EQ(textAt(onlySheet(imported.value().workbook), last + 1, 2), "León");

  // A lead byte that ends the first read and is not followed by its continuation.
  std::string cut = bytes.substr(0, 262'143) + "\xC3" "x\n";
  imported = importText(cut);
  ASSERT_TRUE(imported.ok());
  EXPECT_EQ(imported.value().warnings, std::vector<std::string>{kWindows1252});
  EXPECT_TRUE(textAt(onlySheet(imported.value().workbook), last, 2).ends_with("xÃx"));

  // A file that ends inside a sequence: that field is read as windows-1252.
  imported = importText(bytes + "Fin;\xC3");
  ASSERT_TRUE(imported.ok());
  EXPECT_EQ(imported.value().warnings, std::vector<std::string>{kWindows1252});
  EXPECT_EQ(textAt(onlySheet(imported.value().workbook), last + 1, 2), "Ã");
}

TEST(CsvImport, Encodings) {
  // UTF-16 LE with BOM, widened from ASCII.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("Nombre;Edad\r\nAna;30\r\n")) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  auto imported = importText(utf16);
  ASSERT_TRUE(imported.ok()) << imported.message();
  EXPECT_EQ(imported.value().encoding, 1);
  EXPECT_EQ(std::get<double>(onlySheet(imported.value().workbook).findCell(2, 2)->value), 30);

  // A windows-1252 head: every field decoded, no warning (nothing was guessed per field).
  imported = importText("Ciudad;Precio\nC\xE1" "diz;3,5\n\x80;1\n");
  ASSERT_TRUE(imported.ok());
  EXPECT_EQ(imported.value().encoding, 3);
  EXPECT_TRUE(imported.value().warnings.empty());
  EXPECT_EQ(textAt(onlySheet(imported.value().workbook), 2, 1), "Cádiz");
  EXPECT_EQ(textAt(onlySheet(imported.value().workbook), 3, 1), "€");

  // A UTF-8 BOM is not data.
  imported = importText("\xEF\xBB\xBFNombre;Edad\nAna;30\n");
  ASSERT_TRUE(imported.ok());
  EXPECT_EQ(textAt(onlySheet(imported.value().workbook), 1, 1), "Nombre");
}

TEST(CsvImport, NamesAndWidths) {
  auto imported = importText("Nombre;Descripción\nPera;Fruta de temporada muy dulce\n", {}, "informe.2024.csv");
  ASSERT_TRUE(imported.ok());
  const model::Workbook& book = imported.value().workbook;
  EXPECT_EQ(book.name, "informe.2024.csv");
  const model::Sheet& sheet = onlySheet(book);
  EXPECT_EQ(sheet.name, "informe.2024");
  // "Fruta de temporada muy dulce" is 28 characters: 7 x 28 + 16.
  EXPECT_EQ(sheet.colWidths.at("B"), 212);
  EXPECT_FALSE(sheet.colWidths.contains("A"));  // 64, the default, is not stored

  EXPECT_EQ(csvSheetBaseName(".csv"), "Datos");
  EXPECT_EQ(csvSheetBaseName("dir/sub\\ventas.csv"), "ventas");
  EXPECT_EQ(csvSheetBaseName("  .csv"), "Datos");
  EXPECT_EQ(csvSheetBaseName("sin_extension"), "sin_extension");
  imported = importText("a\n", {}, "Ventas[1]:2024.csv");
  ASSERT_TRUE(imported.ok());
  EXPECT_EQ(onlySheet(imported.value().workbook).name, "Ventas_1__2024");

  EXPECT_EQ(formatGroupedInteger(1'048'576), "1.048.576");
  EXPECT_EQ(formatGroupedInteger(999), "999");
  EXPECT_EQ(formatGroupedInteger(1000), "1.000");
  EXPECT_EQ(formatGroupedInteger(0), "0");
  EXPECT_EQ(formatGroupedInteger(-1234567), "-1.234.567");
}

// A file name is bytes on this platform; the workbook's name must still be UTF-8 (malformed bytes become
// U+FFFD), or the workbook's own JSON document could not hold it.
TEST(CsvImport, FileNameThatIsNotUtf8) {
  TempDir dir;
  const fs::path path = dir.path() / std::string("caf\xE9.csv");
  writeBytes(path, "Nombre;Edad\nAna;30\n");
  auto imported = readCsvFile(path, DataImportLimits{});
  ASSERT_TRUE(imported.ok()) << imported.message();
  const model::Workbook& book = imported.value().workbook;
  EXPECT_EQ(book.name, "caf\xEF\xBF\xBD.csv");
  EXPECT_EQ(onlySheet(book).name, "caf\xEF\xBF\xBD");

  fixture::writeBytes(dir / "libro.json", writeWorkbookJson(book, 2));
  auto reread = readWorkbookJson(fixture::readBytes(dir / "libro.json"));
  ASSERT_TRUE(reread.ok()) << reread.message();
  EXPECT_EQ(reread.value().name, "caf\xEF\xBF\xBD.csv");

  auto missing = readCsvFile(dir.path() / std::string("ma\xF1" "ana.csv"), DataImportLimits{});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "No se pudo leer el archivo: ma\xEF\xBF\xBD" "ana.csv");
}

// Gives `good` bytes of the text, then fails the way a disk error does: the stream's buffer throws.
class FailingBuffer : public std::streambuf {
 public:
  FailingBuffer(std::string text, std::size_t good) : text_(std::move(text)), good_(good) {}

 protected:
  int_type underflow() override {
    if (served_ >= good_) throw std::ios_base::failure("error de lectura");
    const std::size_t n = std::min<std::size_t>(4096, good_ - served_);
    char* begin = text_.data() + served_;
    setg(begin, begin, begin + n);
    served_ += n;
    return traits_type::to_int_type(*begin);
  }

 private:
  std::string text_;
  std::size_t good_;
  std::size_t served_ = 0;
};

TEST(CsvImport, ReadErrorIsAFailureNotATruncatedTable) {
  std::string text = "Nombre;Edad\n";
  while (text.size() < 1'000'000) text += "Ana;30\n";
  for (std::size_t good : {std::size_t{0}, std::size_t{100}, std::size_t{600'000}}) {
    FailingBuffer buffer(text, good);
    std::istream stream(&buffer);
    auto imported = readCsv(stream, "datos.csv", DataImportLimits{});
    ASSERT_FALSE(imported.ok()) << good;
    EXPECT_EQ(imported.message(), "No se pudo leer el archivo: datos.csv");
  }

  // A directory opens but cannot be read; a given format skips the regular-file test.
  TempDir dir;
  fs::create_directory(dir / "carpeta.csv");
  OpenOptions options;
  options.format = kFormatCsv;
  auto opened = openWorkbook(dir / "carpeta.csv", options);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.message(), "No se pudo importar el .csv: No se pudo leer el archivo: carpeta.csv");
  opened = openWorkbook(dir / "falta.csv", options);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.message(), "No se pudo importar el .csv: No se pudo leer el archivo: falta.csv");
}

// What the import read differently from the file is said once, with where or how much.
TEST(CsvImport, ChangesAreWarnings) {
  std::string manyLines;
  for (int i = 0; i < 100'000; ++i) manyLines += "a;" + std::to_string(i) + "\n";
  std::string utf16 = "\xFF\xFE";
  for (int i = 0; i < 100; ++i) utf16 += "\x41\x00\x00\xD8;\x00\x31\x00\n\x00"s;  // each line with a lone surrogate
  const std::string quote = "Las comillas que abren un campo en la línea ";
  const std::string rest = " no se cierran: el resto del archivo se ha leído como ese único campo";
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> warnings;
  } cases[] = {
      {"closed quotes", "a;b\n\"x\ny\";1\n", {}},
      {"unclosed quote", "a;b\n1;2\n\"x;3\n4;5\n", {quote + "3" + rest}},
      {"after a delimiter line", "sep=;\na;b\n\"x;3\n4;5\n", {quote + "3" + rest}},
      {"after CR LF and CR line ends", "a;b\r\n1;2\r3;\"x\r\n", {quote + "3" + rest}},
      {"far into the file", manyLines + "\"x;1\n", {quote + "100.001" + rest}},
      {"UTF-16 lone surrogates", utf16, {"Se han cambiado por U+FFFD 100 caracteres que no eran UTF-16 válido"}},
      {"UTF-16 cut in a unit", "\xFF\xFE\x61\x00;\x00\x62\x00\n\x00\x63"s,
       {"Se ha cambiado por U+FFFD 1 carácter que no era UTF-16 válido"}},
  };
  for (const auto& c : cases) {
    auto imported = importText(c.bytes);
    ASSERT_TRUE(imported.ok()) << c.name << ": " << imported.message();
    EXPECT_EQ(imported.value().warnings, c.warnings) << c.name;
  }
}

// Hostile inputs end in a workbook or a Spanish message, never a crash or a hang.
TEST(CsvImport, HostileInputs) {
  std::string binary(5000, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919 + 13) % 251 + 1);
  std::string badUtf16 = "\xFF\xFE";
  for (int i = 0; i < 100; ++i) badUtf16 += "\x00\xD8\x41\x00"s;  // lone high surrogates
  badUtf16 += "\x41";                                             // an odd last byte
  std::string longLine;
  for (int i = 0; longLine.size() < 10'000'000; ++i) longLine += "campo" + std::to_string(i) + ";";
  const struct {
    const char* name;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"binary without zero bytes", binary, true},
      {"invalid UTF-16", badUtf16, true},
      {"invalid UTF-8 everywhere", "\xC3;\xFF\xFE\n\x80\x81;\xED\xA0\x80\n", true},
      {"NUL after the head", std::string(70'000, 'a') + "\n\0\n"s, true},
      {"only quotes", std::string(1000, '"'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto imported = importText(c.bytes);
    EXPECT_EQ(imported.ok(), c.ok) << (imported.ok() ? "" : imported.message());
  }

  auto quoted = importText("a;b\n\"" + std::string(50'000'000, 'x'));
  ASSERT_TRUE(quoted.ok());
  EXPECT_EQ(textAt(onlySheet(quoted.value().workbook), 2, 1).size(), 50'000'000u);
  auto line = importText(longLine);
  ASSERT_TRUE(line.ok());
  EXPECT_EQ(line.value().warnings, std::vector<std::string>{kColumnLimit});
}

}  // namespace
}  // namespace brivane::io
