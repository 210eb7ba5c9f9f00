/*
 * Pins how a file's format is decided from its name, from its first bytes and from the two
 * together. The table test fixes the ids, extensions and flags; the sniffing and extension tests
 * take each clue alone; the last test writes real files and checks which clue wins when they
 * disagree. kFormatNone stands for no decision throughout.
 */
#include "io/common/file_formats.h"

#include <gtest/gtest.h>

#include <string>

#include "io/file_fixture.h"

namespace brivane::io {
namespace {

using fixture::TempDir;
using fixture::writeBytes;

TEST(FileFormats, TableRowsInOrder) {
  const auto rows = fileFormats();
  ASSERT_EQ(rows.size(), 6u);
  const char* extensions[] = {".brivane", ".json", ".xlsx", ".csv", ".tsv", ".xml"};
  const char* descriptions[] = {"Libro de Brivane",           "Libro de Brivane en JSON",
                                "Libro de Excel",             "Texto delimitado por comas",
                                "Texto delimitado por tabulaciones", "Datos XML"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Ids run from 1 in row order, so 0, 7 and -1 below match no row, and a row inserted in the
    // middle would renumber those after it.
    EXPECT_EQ(rows[i].id, static_cast<FileFormat>(i + 1));
    EXPECT_EQ(rows[i].extension, extensions[i]);
    EXPECT_EQ(rows[i].description, descriptions[i]);
    EXPECT_TRUE(rows[i].canOpen);
    EXPECT_TRUE(rows[i].canSave);
    EXPECT_EQ(rows[i].keepsWholeWorkbook, i < 3);
  }
  EXPECT_EQ(fileFormatExtension(kFormatXml), ".xml");
  EXPECT_EQ(fileFormatExtension(0), "");
  EXPECT_EQ(fileFormatExtension(7), "");
  EXPECT_EQ(findFileFormat(-1), nullptr);
}

TEST(FileFormats, SniffsContent) {
  using namespace std::string_literals;
  // The heads are std::string built with the s suffix where they hold zero bytes, because a plain
  // literal would end at the first one. A signature counts only when complete: a lone 0x1F or
  // "PK\x03" falls back to CSV, the answer for text that nothing else claims.
  struct Case {
    std::string head;
    FileFormat expected;
  } cases[] = {
      {"", kFormatNone},
      {"\x1F\x8B"s, kFormatNative},
      {"\x1F"s, kFormatCsv},
      {"PK\x03\x04rest"s, kFormatXlsx},
      {"PK\x05\x06"s, kFormatXlsx},
      {"PK\x03"s, kFormatCsv},
      {"PK\x01\x02"s, kFormatCsv},
      {"{\"sheets\":[]}", kFormatJson},
      {"\xEF\xBB\xBF\r\n\t {", kFormatJson},
      {"\xEF\xBB\xBF\n\n<libro/>", kFormatXml},
      {"\xEF\xBB\xBF", kFormatNone},
      {"\xEF\xBB", kFormatCsv},  // too short for the UTF-8 BOM: the lead byte is 0xEF
      {" \t\r\n", kFormatNone},
      {"a;b\n1;2", kFormatCsv},
      {"  [1]", kFormatCsv},
      {"{\"a\":1}\0"s, kFormatNone},  // a zero byte anywhere outside 16-bit text
      {"abc\0def"s, kFormatNone},
      {"\xFF\xFE<\0l\0"s, kFormatXml},
      {"\xFE\xFF\0 \0\n\0{"s, kFormatJson},
      {"\xFF\xFE\0\0\0\0"s, kFormatNone},
      {"\xFF\xFE"s, kFormatNone},
      {"\f{", kFormatCsv},  // form feed is not skipped
  };
  for (const Case& c : cases) EXPECT_EQ(sniffContentFormat(c.head), c.expected) << ::testing::PrintToString(c.head);
}

// Only the last extension of the last path component counts, in any letter case: "a.b.CSV" is CSV,
// while "libro.json.tmp" and "dir.json/libro" give nothing. A name that is just ".json" has no
// extension, as in std::filesystem.
TEST(FileFormats, FormatFromExtension) {
  struct Case {
    const char* path;
    FileFormat expected;
  } cases[] = {
      {"libro.brivane", kFormatNative}, {"LIBRO.XLSX", kFormatXlsx},     {"datos/x.Json", kFormatJson},
      {"a.b.CSV", kFormatCsv},          {"tabla.tsv", kFormatTsv},       {"d.xml", kFormatXml},
      {"libro", kFormatNone},           {".json", kFormatNone},          {"salida.txt", kFormatNone},
      {"dir.json/libro", kFormatNone},  {"libro.json.tmp", kFormatNone}, {"libro.", kFormatNone},
      {"..", kFormatNone},
  };
  for (const Case& c : cases) EXPECT_EQ(formatFromExtension(c.path), c.expected) << c.path;
}

TEST(FileFormats, DetectionReconcilesNameAndContent) {
  using namespace std::string_literals;
  TempDir dir;
  // Both samples contain zero bytes, which would make other content kFormatNone; their signatures
  // are recognised all the same.
  const std::string zip = "PK\x03\x04"s + std::string(40, '\0');
  const std::string gzip = "\x1F\x8B\x08\0\0\0\0\0\0\x03"s;
  // A zip signature overrides .json and .brivane, and gzip or a JSON brace overrides .xlsx. The
  // .csv, .tsv and .xml names hold against the content given here, and content decides alone when
  // the extension is missing or unknown. The split literal in sin_extension5 stops the letter a
  // from being read as part of the hex escape before it.
  struct Case {
    const char* name;
    std::string content;
    FileFormat expected;
  } cases[] = {
      {"libro.json", zip, kFormatXlsx},
      {"libro.brivane", zip, kFormatXlsx},
      {"libro.json", gzip, kFormatJson},
      {"libro.brivane", "{}", kFormatNative},
      {"libro.xlsx", gzip, kFormatNative},
      {"libro.xlsx", "\xEF\xBB\xBF {\"sheets\":[]}", kFormatJson},
      {"libro.xlsx", "", kFormatXlsx},
      {"libro.xlsx", "<x/>", kFormatXlsx},
      {"LIBRO.XLSX", zip, kFormatXlsx},
      {"datos.csv", "{\"a\":1}", kFormatCsv},
      {"datos.tsv", zip, kFormatTsv},
      {"datos.xml", "a,b", kFormatXml},
      {"sin_extension", "\xEF\xBB\xBF\r\n\r\n<datos/>", kFormatXml},
      {"sin_extension2", "\n{\"sheets\":[]}", kFormatJson},
      {"sin_extension3", "a,b\n1,2", kFormatCsv},
      {"sin_extension4", "a,b\n1\0,2"s, kFormatNone},
      {"sin_extension5", "\xFF\xFE" "a\0,\0b\0"s, kFormatCsv},
      {"sin_extension6", "", kFormatNone},
      {"otra.txt", "<x/>", kFormatXml},
  };
  for (const Case& c : cases) {
    const auto path = dir / c.name;
    writeBytes(path, c.content);
    EXPECT_EQ(detectFileFormat(path), c.expected) << c.name;
  }
  // Only the first 4096 bytes are looked at: a zero byte beyond them does not make the file binary.
  const auto late = dir / "tarde";
  // The zero sits at offset 4096, the first byte not looked at; the next file has it at 4095, the
  // last one that is.
  writeBytes(late, std::string(4096, 'a') + "\0"s);
  EXPECT_EQ(detectFileFormat(late), kFormatCsv);
  const auto early = dir / "pronto";
  writeBytes(early, std::string(4095, 'a') + "\0"s);
  EXPECT_EQ(detectFileFormat(early), kFormatNone);
  // A file that cannot be read has an empty head.
  EXPECT_EQ(detectFileFormat(dir / "falta.xlsx"), kFormatXlsx);
  EXPECT_EQ(detectFileFormat(dir / "falta"), kFormatNone);
}

}  // namespace
}  // namespace brivane::io
