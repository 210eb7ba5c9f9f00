/*
 * Checks what is guessed about a delimited file from its first bytes. Tables first pin two steps
 * alone: parseSepLine, which reads a declared delimiter from one line, and detectDelimiter, which
 * chooses one from the text by how it is used. The remaining tests give raw bytes to
 * sniffDelimitedText, which yields either a CsvDialect or a message that refuses the file.
 */
#include "io/csv/text_sniff.h"

#include <gtest/gtest.h>

#include <string>

namespace brivane::io {
namespace {

using namespace std::string_literals;

// Refusals are compared with these texts in full, so a change of wording in the sniffer has to be
// made here too.
const char* const kEmpty = "El archivo CSV está vacío";
const char* const kBinary =
    "El archivo no es un texto delimitado: contiene datos binarios. Si es un libro de Excel, ábrelo "
    "como .xlsx.";

// UTF-16 bytes of an ASCII text, without BOM.
std::string utf16Bytes(std::string_view ascii, bool bigEndian) {
  // Holds for ASCII only, where the high byte of a unit is zero: 'a' becomes 61 00 in
  // little-endian and 00 61 in big-endian order.
  std::string out;
  for (char c : ascii) {
    if (bigEndian) out.push_back('\0');
    out.push_back(c);
    if (!bigEndian) out.push_back('\0');
  }
  return out;
}

TEST(TextSniff, ParseSepLine) {
  struct Case {
    std::string line;
    char expected;
  };
  // An expected 0 means that the line declares nothing. Letter case, leading blanks and a final CR
  // do not matter, but exactly one byte must follow the '=': a blank, a tab or the two bytes of a
  // UTF-8 'ñ' are turned down.
  const Case cases[] = {
      {"sep=;", ';'},   {"SEP=|", '|'},     {"Sep=,", ','},    {"  sep=;\r", ';'},
      {"sep=;x", 0},    {"sep=", 0},        {"sep= ", 0},      {"sep=\t", 0},
      {"sep:;", 0},     {"sepa=;", 0},      {"sep=\xC3\xB1", 0}, {"", 0},
      {"x sep=;", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parseSepLine(c.line), c.expected) << c.line;
}

TEST(TextSniff, DetectDelimiter) {
  struct Case {
    const char* name;
    std::string text;
    char expected;
  };
  // Forty lines with one ';' each, then forty with four commas each, which lie beyond the lines
  // that are counted.
  std::string fortyThenOther;
  for (int i = 0; i < 40; ++i) fortyThenOther += "a;b\n";
  for (int i = 0; i < 40; ++i) fortyThenOther += "a,b,c,d,e\n";
  // Regular use across lines outweighs the total: in "regular beats frequent" the commas number 3,
  // 0 and 2 per line, the semicolons 1, 1 and 1, and ';' wins. A comma counts as a decimal mark
  // only between two digits, and then just breaks a tie or settles a single column: "1,5;2" gives
  // ';', while "1,5,5;2" has two commas against one semicolon and stays ','.
  const Case cases[] = {
      {"regular semicolons", "a;b;c\na;b;c\na;b;c\n", ';'},
      {"tie goes to the earlier candidate", "a,b;c\na,b;c\na,b;c\n", ','},
      {"a decimal comma settles a tie for ';'", "1,5;2\n", ';'},
      {"so does a quoted one", "x,y;\"1,5\"\nx,y;z\n", ';'},
      {"a comma beside one digit is no decimal mark", "a,1;b\n1,a;b\n", ','},
      {"a decimal comma does not beat a higher score", "1,5,5;2\n", ','},
      {"one column of quoted decimal commas", "\"3,5\"\n\"2,25\"\n", ';'},
      {"one column of other text", "\"a,b\"\n", ','},
      {"one unfinished line is counted", "a;b", ';'},
      {"tab", "a\tb\nc\td\n", '\t'},
      {"pipe", "a|b|c\nd|e|f\n", '|'},
      {"no candidate", "abc\ndef\n", ','},
      {"empty", "", ','},
      {"quoted commas do not count", "\"a,b,c\";d\n\"e,f\";g\n", ';'},
      {"escaped quotes stay inside", "\"a\"\",\"\",b\";c\n\"d\";e\n", ';'},
      {"quoted field spanning lines", "\"x\ny,z\";1\n2;3\n", ';'},
      {"blank lines are not counted", "a;b\n\n\na;b\n", ';'},
      {"unfinished last line after lines is ignored", "a;b\nc;d\ne,f,g,h,i,j", ';'},
      {"regular beats frequent", "a,b,c,d;e\na;b\na,b,c;d\n", ';'},
      {"only the first 40 lines", fortyThenOther, ';'},
  };
  for (const auto& c : cases) EXPECT_EQ(detectDelimiter(c.text), c.expected) << c.name;
}

TEST(TextSniff, Refusals) {
  struct Case {
    const char* name;
    std::string head;
    const char* message;
  };
  // Blanks alone count as empty, also in UTF-16, where the zero bytes are halves of units. A NUL
  // that is a character of its own makes the content binary, even among blanks: after the BOM, 61
  // 00 00 00 is 'a' and then a NUL unit.
  const Case cases[] = {
      {"empty", "", kEmpty},
      {"blanks and empty lines", " \r\n\t\n \v"s, kEmpty},
      {"UTF-16 blanks without a BOM", " \0\n\0 \0"s, kEmpty},
      {"only NUL bytes", std::string(10'000, '\0'), kBinary},
      {"blanks and a NUL", " \r\n\t\n \0\v"s, kBinary},
      {"zero byte in UTF-8", "a,b\nc\0d\n"s, kBinary},
      {"zip signature", "PK\x03\x04\x14\0\0\0\x08\0"s, kBinary},
      {"UTF-16 NUL unit", "\xFF\xFE" "a\0\0\0"s, kBinary},
      {"windows-1252 with a zero", "\xE9\xE9\xE9\0"s, kBinary},
  };
  for (const auto& c : cases) {
    const auto result = sniffDelimitedText(c.head);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.message(), c.message) << c.name;
  }
}

TEST(TextSniff, Dialects) {
  struct Case {
    const char* name;
    std::string head;
    TextEncoding encoding;
    std::uint64_t bom;
    char delimiter;
    bool sepLine;
  };
  // The BOM length is in bytes. A line that fails as a declaration is still data for the
  // detection, so "sep=" with a tab gives a tab delimiter with sepLine false. A lone UTF-16 BOM is
  // accepted with ',', unlike an empty head. In the windows-1252 case, E9 followed by ';' is not
  // valid UTF-8.
  const Case cases[] = {
      {"plain UTF-8", "a;b\nc;d\n", TextEncoding::Utf8, 0, ';', false},
      {"UTF-8 BOM", "\xEF\xBB\xBF" "a|b\nc|d\n", TextEncoding::Utf8, 3, '|', false},
      {"sep line wins", "sep=;\r\na,b,c\na,b,c\n", TextEncoding::Utf8, 0, ';', true},
      {"SEP=| without line end", "SEP=|", TextEncoding::Utf8, 0, '|', true},
      {"sep=;x is data", "sep=;x\na,b\n", TextEncoding::Utf8, 0, ',', false},
      {"bare sep= is data", "sep=\na;b\na;b\n", TextEncoding::Utf8, 0, ';', false},
      {"a tab cannot be declared", "\xEF\xBB\xBF" "sep=\t\n", TextEncoding::Utf8, 3, '\t', false},
      {"sep line after a BOM", "\xEF\xBB\xBF" "sep=,\na;b\n", TextEncoding::Utf8, 3, ',', true},
      {"UTF-16LE without BOM", utf16Bytes("a;b\r\nc;d\r\n", false), TextEncoding::Utf16Le, 0, ';', false},
      {"UTF-16BE without BOM", utf16Bytes("a\tb\nc\td\n", true), TextEncoding::Utf16Be, 0, '\t', false},
      {"UTF-16LE BOM only", "\xFF\xFE", TextEncoding::Utf16Le, 2, ',', false},
      {"UTF-16BE BOM and sep line", "\xFE\xFF" + utf16Bytes("sep=;\n", true), TextEncoding::Utf16Be, 2, ';', true},
      {"windows-1252", "caf\xE9;\x80\nb;c\n", TextEncoding::Windows1252, 0, ';', false},
      {"CR line ends", "a;b\rc;d\re;f\r", TextEncoding::Utf8, 0, ';', false},
  };
  for (const auto& c : cases) {
    const auto result = sniffDelimitedText(c.head);
    // Stops here on a refusal, because the checks below need a dialect to read.
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.message();
    const CsvDialect& d = result.value();
    EXPECT_EQ(d.encoding, c.encoding) << c.name;
    EXPECT_EQ(d.bomLength, c.bom) << c.name;
    EXPECT_EQ(d.delimiter, c.delimiter) << c.name;
    EXPECT_EQ(d.sepLine, c.sepLine) << c.name;
  }
}

TEST(TextSniff, LooksOnlyAtTheFirst64KiB) {
  // A character cut at byte 65,536 keeps the head UTF-8, and bytes past the head are not read.
  std::string head(65'535, 'a');
  // These three bytes make two lines with one ';' each, the second without a line end.
  head[100] = ';';
  head[200] = '\n';
  head[300] = ';';
  // The two bytes of 'é' sit at offsets 65,535 and 65,536, so the head ends after C3. Taking that
  // half as an error would rule out UTF-8.
  head += "\xC3\xA9";
  // Any of these zero bytes, if read, would get the file refused as binary.
  head += "\0\0\0\0"s;
  const auto result = sniffDelimitedText(head);
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(result.value().encoding, TextEncoding::Utf8);
  EXPECT_EQ(result.value().delimiter, ';');
}

}  // namespace
}  // namespace brivane::io
