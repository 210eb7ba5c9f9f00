// A worksheet's print settings into the page-setup Json: only what differs from the defaults.
#include <gtest/gtest.h>

#include "io/xlsx/read/page_setup.h"
#include "io/xlsx/xml_fixture.h"

namespace brivane::io {
namespace {

core::Json pageSetupOf(const std::string& inner) {
  return readXlsxPageSetup(fixture::xmlElement("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                               inner + "</worksheet>"));
}

TEST(XlsxPageSetup, SettingsThatDifferFromTheDefaults) {
  const struct {
    const char* xml;
    const char* key;
    const char* json;  // the member's value
  } cases[] = {
      {"<pageMargins left=\"0.25\" right=\"0.25\" top=\"0.75\" bottom=\"0.75\"/>", "margins", "\"narrow\""},
      {"<pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\"/>", "margins", "\"wide\""},
      {"<pageMargins left=\"0.5\" right=\"0.5\" top=\"1\" bottom=\"1\"/>", "margins",
       R"({"top":2.54,"right":1.27,"bottom":2.54,"left":1.27})"},
      {"<pageMargins left=\"0.3\" right=\"0.3\" top=\"0.3\" bottom=\"0.3\"/>", "margins",
       R"({"top":0.76,"right":0.76,"bottom":0.76,"left":0.76})"},
      {"<pageSetup paperSize=\"1\"/>", "paperSize", "\"letter\""},
      {"<pageSetup paperSize=\"5\"/>", "paperSize", "\"legal\""},
      {"<pageSetup paperSize=\"11\"/>", "paperSize", "\"A5\""},
      {"<pageSetup orientation=\"landscape\"/>", "orientation", "\"landscape\""},
      {"<pageSetup scale=\"85\"/>", "scale", "85"},
      {"<pageSetup scale=\"84.5\"/>", "scale", "85"},
      {"<pageSetup scale=\"5\"/>", "scale", "10"},
      {"<pageSetup scale=\"1000\"/>", "scale", "400"},
      {"<pageSetup scale=\"100.2\"/>", "scale", "100"},
      {"<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><pageSetup/>", "fitToWidth", "true"},
      {"<sheetPr><pageSetUpPr fitToPage=\"true\"/></sheetPr><pageSetup fitToWidth=\"1\"/>", "fitToWidth", "true"},
      {"<printOptions gridLines=\"1\"/>", "gridlines", "true"},
      {"<headerFooter><oddHeader>&amp;C&amp;P de &amp;N</oddHeader></headerFooter>", "headerFooter",
       R"({"header":"page","footer":"none"})"},
      {"<headerFooter><oddFooter>&amp;A</oddFooter></headerFooter>", "headerFooter", R"({"header":"none","footer":"sheet"})"},
      {"<headerFooter><oddHeader>&amp;a y &amp;p</oddHeader></headerFooter>", "headerFooter",
       R"({"header":"page","footer":"none"})"},
  };
  for (const auto& c : cases) {
    const core::Json setup = pageSetupOf(c.xml);
    ASSERT_EQ(setup.kind(), core::Json::Kind::Object) << c.xml;
    EXPECT_EQ(setup[c.key].dump(-1), c.json) << c.xml;
    EXPECT_EQ(setup.size(), 9u);
  }
  EXPECT_EQ(pageSetupOf("<pageSetup orientation=\"landscape\" paperSize=\"1\"/>").dump(-1),
            R"({"orientation":"landscape","paperSize":"letter","scale":100,"fitToWidth":false,"margins":"normal",)"
            R"("printArea":null,"titleRows":null,"gridlines":false,"headerFooter":{"header":"none","footer":"none"}})");
}

TEST(XlsxPageSetup, DefaultsAndUnreadableValuesRecordNothing) {
  for (const char* xml : {
           "",
           "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>",
           "<pageMargins/>",
           "<pageMargins left=\"+1\" right=\" 1\" top=\"abc\"/>",
           "<pageSetup paperSize=\"9\"/>",
           "<pageSetup paperSize=\"8\"/>",
           "<pageSetup paperSize=\"abc\"/>",
           "<pageSetup orientation=\"portrait\" scale=\"100\"/>",
           "<pageSetup scale=\"cien\"/>",
           "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><pageSetup fitToWidth=\"0\"/>",
           "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>",
           "<pageSetup fitToWidth=\"1\"/>",
           "<printOptions gridLines=\"True\"/>",
           "<headerFooter><oddHeader>Informe</oddHeader><evenHeader>&amp;P</evenHeader></headerFooter>",
       }) {
    EXPECT_EQ(pageSetupOf(xml).kind(), core::Json::Kind::Null) << xml;
  }
}

// The page setup keeps only a kind of header and footer; a text that kind does not give back is
// replaced, and the import must say so.
TEST(XlsxPageSetup, HeaderAndFooterTextsTheKindsDoNotKeep) {
  const struct {
    const char* headerFooter;
    bool custom;
  } cases[] = {
      {"", false},
      {"<headerFooter/>", false},
      {"<headerFooter><oddHeader>&amp;CPágina &amp;P</oddHeader><oddFooter>&amp;C&amp;A</oddFooter></headerFooter>", false},
      {"<headerFooter><oddHeader>&amp;C&amp;A</oddHeader><oddFooter>&amp;CPage &amp;P</oddFooter></headerFooter>", false},
      {"<headerFooter><oddFooter>&amp;R &amp;p </oddFooter></headerFooter>", false},
      {"<headerFooter differentOddEven=\"1\"><oddHeader>&amp;C&amp;A</oddHeader><evenHeader>&amp;C&amp;A</evenHeader>"
       "</headerFooter>",
       false},
      {"<headerFooter><oddHeader>&amp;C&amp;A</oddHeader><firstHeader>Portada</firstHeader></headerFooter>", false},
      {"<headerFooter><oddHeader>Informe</oddHeader></headerFooter>", true},
      {"<headerFooter><oddFooter>&amp;CPágina &amp;P de &amp;N</oddFooter></headerFooter>", true},
      {"<headerFooter><oddFooter>&amp;L&amp;D&amp;R&amp;P</oddFooter></headerFooter>", true},
      {"<headerFooter><oddHeader>&amp;\"Arial,Negrita\"&amp;A</oddHeader></headerFooter>", true},
      {"<headerFooter differentFirst=\"1\"><oddHeader>&amp;C&amp;A</oddHeader><firstHeader>Portada</firstHeader>"
       "</headerFooter>",
       true},
      {"<headerFooter differentOddEven=\"true\"><evenFooter>&amp;P</evenFooter></headerFooter>", true},
  };
  const std::string ns = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (const auto& c : cases) {
    EXPECT_EQ(hasCustomHeaderFooter(fixture::xmlElement(ns + c.headerFooter + "</worksheet>")), c.custom)
        << c.headerFooter;
  }
}

}  // namespace
}  // namespace brivane::io
