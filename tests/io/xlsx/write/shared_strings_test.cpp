/*
 * Checks the table that numbers a workbook's distinct texts and the XML part written from it. The
 * position add returns is also the text's place among the part's items, so the order of first use
 * has to survive into the XML. The last test closes the circle by reading the written part with
 * the import's own reader.
 */
#include "io/xlsx/write/shared_strings.h"

#include <gtest/gtest.h>

#include "io/xlsx/read/shared_strings.h"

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
  // Six calls to add but four distinct texts: count goes up with repeats too, and uniqueCount does
  // not.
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
  // Blanks or line breaks at either end need xml:space, or a reader may drop them; the inner blank
  // of "a b" does not.
  EXPECT_NE(xml.find("<si><t xml:space=\"preserve\"> hola</t></si>"), std::string::npos);
  EXPECT_NE(xml.find("<si><t xml:space=\"preserve\">hola\n</t></si>"), std::string::npos);
  EXPECT_NE(xml.find("<si><t>a b</t></si>"), std::string::npos);
  EXPECT_NE(xml.find("<si><t>&lt;&amp;&gt;</t></si>"), std::string::npos);
}

// Texts that hold an escape's pattern, control characters XML cannot carry and CRs read back as they
// were (the escaping itself is tested with io/xml).
TEST(XlsxSharedStrings, TextsReadBackThroughTheEscapes) {
  XlsxSharedStrings table;
  for (const char* text : {"_x0041_", "a\x07", "a\r\nb"}) table.add(text);
  const std::string xml = writeSharedStringsXml(table);
  // The first underscore is escaped itself, since a bare _x0041_ would read back as "A".
  EXPECT_NE(xml.find("<t>_x005F_x0041_</t>"), std::string::npos);
  EXPECT_NE(xml.find("<t>a_x0007_</t>"), std::string::npos);
  // An XML parser turns a raw CR LF into LF, so the CR goes out as a character reference.
  EXPECT_NE(xml.find("<t>a&#13;\nb</t>"), std::string::npos);
  const std::optional<SharedStrings> read = readSharedStrings(xml);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(read->at(i), table.strings()[i]);
}

}  // namespace
}  // namespace brivane::io
