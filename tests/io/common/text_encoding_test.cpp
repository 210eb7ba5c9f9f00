#include "io/common/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "io/file_fixture.h"

namespace brivane::io {
namespace {

using namespace std::string_literals;

TEST(TextEncoding, Detect) {
  struct Case {
    std::string bytes;
    TextEncoding encoding;
    std::uint64_t bom;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF" "a,b", TextEncoding::Utf8, 3},
      {"\xFF\xFE" "a\0"s, TextEncoding::Utf16Le, 2},
      {"\xFE\xFF" "\0a"s, TextEncoding::Utf16Be, 2},
      {"\xFF\xFE", TextEncoding::Utf16Le, 2},
      {"a\0;\0b\0\n\0"s, TextEncoding::Utf16Le, 0},  // zeros at odd offsets
      {"\0a\0;\0b\0\n"s, TextEncoding::Utf16Be, 0},  // zeros at even offsets
      {"a,b\0"s, TextEncoding::Utf8, 0},             // one zero in four bytes is not UTF-16
      {"a,b\0\0"s, TextEncoding::Utf16Le, 0},
      {"caf\xC3\xA9", TextEncoding::Utf8, 0},
      {"caf\xE9;x", TextEncoding::Windows1252, 0},
      {"\x80", TextEncoding::Windows1252, 0},
      {"ab\xE2\x82", TextEncoding::Utf8, 0},         // cut inside a character
      {"\xEF\xBB", TextEncoding::Utf8, 0},            // half a BOM reads as an unfinished character
      {"", TextEncoding::Utf8, 0},
  };
  for (const auto& c : cases) {
    const DetectedEncoding got = detectTextEncoding(c.bytes);
    EXPECT_EQ(got.encoding, c.encoding) << testing::PrintToString(c.bytes);
    EXPECT_EQ(got.bomLength, c.bom) << testing::PrintToString(c.bytes);
  }
}

TEST(TextEncoding, CompleteUtf8Length) {
  struct Case {
    std::string bytes;
    std::size_t length;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xC3", 1},
      {"a\xC3\xA9", 3},
      {"\xE2\x82", 0},
      {"x\xE2", 1},
      {"\xE2\x82\xAC", 3},
      {"\xF0\x9F\x98", 0},
      {"\xF0\x9F\x98\x80", 4},
      {"a\x80", 2},              // a stray continuation byte is not an unfinished sequence
      {"\x80\x80\x80", 3},       // three continuation bytes: nothing to cut
      {"\xF0\x80\x80\x80", 4},
      {"a\xFF", 2},              // not a lead byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(completeUtf8Length(c.bytes), c.length) << testing::PrintToString(c.bytes);
  }
}

TEST(TextEncoding, BytesToUtf16KeepsBackUnfinishedUnits) {
  struct Case {
    std::string bytes;
    bool bigEndian;
    std::u16string units;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"a\0b\0"s, false, u"ab", 4},
      {"\0a\0b"s, true, u"ab", 4},
      {"a\0b"s, false, u"a", 2},                       // odd last byte
      {"a\0\x3D\xD8"s, false, u"a", 2},                // trailing high surrogate
      {"a\0\x3D\xD8\x00"s, false, u"a", 2},            // high surrogate and an odd byte
      {"\x3D\xD8\x00\xDE"s, false, u"\U0001F600", 4},  // a complete pair
      {"\x00\xDC"s, false, u"\xDC00", 2},              // a lone low surrogate is passed on
      {"", false, u"", 0},
  };
  for (const auto& c : cases) {
    std::u16string out = u"<";
    EXPECT_EQ(bytesToUtf16(c.bytes, c.bigEndian, out), c.consumed) << testing::PrintToString(c.bytes);
    EXPECT_EQ(out, u"<" + c.units) << testing::PrintToString(c.bytes);
  }
}

TEST(TextEncoding, Windows1252MatchesOracle) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string expected = fixture::readBytes(BRIVANE_TEST_DATA_DIR "/text/windows1252.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(decodeWindows1252(all), expected);
  EXPECT_EQ(decodeWindows1252("\x80"), "\xE2\x82\xAC");
}

TEST(TextEncoding, ToUtf8Lenient) {
  bool converted = false;
  EXPECT_EQ(toUtf8Lenient("caf\xC3\xA9", converted), "caf\xC3\xA9");
  EXPECT_FALSE(converted);
  EXPECT_EQ(toUtf8Lenient("", converted), "");
  EXPECT_FALSE(converted);
  EXPECT_EQ(toUtf8Lenient("caf\xE9 \x80", converted), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_TRUE(converted);
  converted = true;  // never cleared: the importer collects it over all fields
  EXPECT_EQ(toUtf8Lenient("ok", converted), "ok");
  EXPECT_TRUE(converted);
}

TEST(TextEncoding, NormalizeLineEnds) {
  EXPECT_EQ(normalizeLineEnds("a\r\nb\rc\n\r\r\nd\r"), "a\nb\nc\n\n\nd\n");
  EXPECT_EQ(normalizeLineEnds(""), "");
  EXPECT_EQ(normalizeLineEnds("\n\n"), "\n\n");
  std::string out = "x";
  appendNormalizedLineEnds("\r\r\n", out);
  EXPECT_EQ(out, "x\n\n");
}

}  // namespace
}  // namespace brivane::io
