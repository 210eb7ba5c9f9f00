#include "io/xlsx/write/shared_strings.h"

#include <gtest/gtest.h>

#include "io/xlsx/text_helpers.h"

namespace brivane::io {
namespace {

TEST(XlsxSharedStrings, PositionsInOrderOfFirstUse) {
  XlsxSharedStrings table;
  EXPECT_EQ(table.add("b"), 0u);
  EXPECT_EQ(table.add("a"), 1u);
  EXPECT_EQ(table.add("b"), 0u);
  EXPECT_EQ(table.add("B"), 2u);  // byte-exact
  EXPECT_EQ(table.add("a"), 1u);
  EXPECT_EQ(table.add("c"), 3u);
  EXPECT_EQ(table.count(), 6u);
  EXPECT_EQ(writeSharedStringsXml(table),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"6\" uniqueCount=\"4\">"
            "<si><t>b</t></si><si><t>a</t></si><si><t>B</t></si><si><t>c</t></si></sst>");
}

TEST(XlsxSharedStrings, WhiteSpaceAndSpecialCharacters) {
  XlsxSharedStrings table;
  for (const char* text : {" hola", "hola\n", "a b", "<&>"}) table.add(text);
  const std::string xml = writeSharedStringsXml(table);
  EXPECT_NE(xml.find("<si><t xml:space=\"preserve\"> hola</t></si>"), std::string::npos);
  EXPECT_NE(xml.find("<si><t xml:space=\"preserve\">hola\n</t></si>"), std::string::npos);
  EXPECT_NE(xml.find("<si><t>a b</t></si>"), std::string::npos);
  EXPECT_NE(xml.find("<si><t>&lt;&amp;&gt;</t></si>"), std::string::npos);
}

// A reader decodes _xHHHH_ in every string: texts that hold such a pattern, and control characters
// that XML cannot carry, must read back as they are.
TEST(XlsxSharedStrings, TextsReadBackThroughTheEscapes) {
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"_x0041_", "_x005F_x0041_"},
      {"a_x000D_b", "a_x005F_x000D_b"},
      {"_x00e9_x0041_", "_x005F_x00e9_x005F_x0041_"},  // the middle "_" ends one pattern and begins another
      {"_x004_", "_x004_"},
      {"_xZZZZ_", "_xZZZZ_"},
      {"__x0041_", "__x005F_x0041_"},
      {"sin nada", "sin nada"},
      {"a\x01" "b\x1F", "a_x0001_b_x001F_"},
      {"\x0B\x0C\x1B[0m", "_x000B__x000C__x001B_[0m"},
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {"_x1234\x01", "_x005F_x1234_x0001_"},  // the escape of the control character closes the pattern
      {"\x01x0041_", "_x0001_x0041_"},         // an escape's own "_" starts nothing after it
      {"<\x02&>", "&lt;_x0002_&amp;&gt;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xstringXml(c.text), c.written) << c.text;
    if (c.text.find_first_of("<&>") == std::string::npos) {
      EXPECT_EQ(decodeXstringEscapes(c.written), c.text) << c.text;
    }
  }
  // NUL is no character of a text: it is dropped before anything else, so it joins no pattern.
  EXPECT_EQ(xstringXml(std::string("_x004\0" "1_", 8)), "_x005F_x0041_");
  XlsxSharedStrings table;
  table.add("_x0041_");
  table.add("a\x07");
  const std::string xml = writeSharedStringsXml(table);
  EXPECT_NE(xml.find("<t>_x005F_x0041_</t>"), std::string::npos);
  EXPECT_NE(xml.find("<t>a_x0007_</t>"), std::string::npos);
}

}  // namespace
}  // namespace brivane::io
