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

// A reader decodes _xHHHH_ in every string; texts that hold such a pattern must read back as they are.
TEST(XlsxSharedStrings, EscapePatternsAreProtected) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"_x0041_", "_x005F_x0041_"},
      {"a_x000D_b", "a_x005F_x000D_b"},
      {"_x00e9_x0041_", "_x005F_x00e9_x005F_x0041_"},  // the middle "_" ends one pattern and begins another
      {"_x004_", "_x004_"},
      {"_xZZZZ_", "_xZZZZ_"},
      {"__x0041_", "__x005F_x0041_"},
      {"sin nada", "sin nada"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(protectXstringEscapes(c.text), c.written) << c.text;
    EXPECT_EQ(decodeXstringEscapes(c.written), c.text) << c.text;
  }
  XlsxSharedStrings table;
  table.add("_x0041_");
  EXPECT_NE(writeSharedStringsXml(table).find("<t>_x005F_x0041_</t>"), std::string::npos);
}

}  // namespace
}  // namespace brivane::io
