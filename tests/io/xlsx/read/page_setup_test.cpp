// A worksheet's print settings into the page-setup Json: only what differs from the defaults.
#include <gtest/gtest.h>

#include "io/xlsx/read/page_setup.h"
#include "io/xlsx/xml_fixture.h"

namespace brivane::io {
namespace {

// Wraps the fragment in a worksheet element of the main namespace, so the cases show only the
// elements that matter. The result is a Json null when there is nothing to record.
core::Json pageSetupOf(const std::string& inner) {
  return readXlsxPageSetup(fixture::xmlElement("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                               inner + "</worksheet>"));
}

// Margins come in inches. Known sets become a name; others are kept in centimetres to two
// decimals, so 0.3 becomes 0.762 and then 0.76. The scale is rounded and held between 10 and 400,
// which turns 84.5 into 85 and 5 into 10. 100.2 is written as 100 and still yields an object,
// while an exact 100 records nothing. In headers the codes count in either letter case, and a page
// number wins over a sheet name: "&a y &p" is "page".
TEST(XlsxPageSetup, SettingsThatDifferFromTheDefaults) {
  const struct {
    const char* xml;
    const char* key;
    // Compact JSON text, so strings carry their own quotes and the order of an object's members
    // matters.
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
      {"<pageSetup paperSize=\"8\"/>", "paperSize", "\"A3\""},
      {"<pageSetup paperSize=\"13\"/>", "paperSize", "\"B5\""},
      {"<pageSetup paperSize=\"17\"/>", "paperSize", "\"tabloid\""},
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
    // An assertion, because the checks below look up members, which a null does not have.
    ASSERT_EQ(setup.kind(), core::Json::Kind::Object) << c.xml;
    EXPECT_EQ(setup[c.key].dump(-1), c.json) << c.xml;
    // One setting that differs brings the full set of nine members, the rest at their defaults.
    // Page breaks and the header and footer distances are not among the nine and appear only when
    // there is something to keep.
    EXPECT_EQ(setup.size(), 9u);
  }
  // The whole text is compared once, which fixes the default of each member and their order.
  EXPECT_EQ(pageSetupOf("<pageSetup orientation=\"landscape\" paperSize=\"1\"/>").dump(-1),
            R"({"orientation":"landscape","paperSize":"letter","scale":100,"fitToWidth":false,"margins":"normal",)"
            R"("printArea":null,"titleRows":null,"gridlines":false,"headerFooter":{"header":"none","footer":"none"}})");
}

// Unreadable values count as the default: "+1", " 1" and "abc" are no margins, "True" is no
// boolean and paper 123 is no known size. Fitting to the page needs both the flag and a pageSetup
// element whose width is not 0. Breaks without the manual flag, or at row 0, are dropped. An even
// header alone does not set the kind.
TEST(XlsxPageSetup, DefaultsAndUnreadableValuesRecordNothing) {
  for (const char* xml : {
           "",
           "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>",
           "<pageMargins/>",
           "<pageMargins left=\"+1\" right=\" 1\" top=\"abc\"/>",
           "<pageSetup paperSize=\"9\"/>",
           "<pageSetup paperSize=\"123\"/>",
           "<rowBreaks><brk id=\"5\"/><brk id=\"0\" man=\"1\"/></rowBreaks>",
           "<pageSetup paperSize=\"abc\"/>",
           "<pageSetup orientation=\"portrait\" scale=\"100\"/>",
           "<pageSetup scale=\"cien\"/>",
           "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><pageSetup fitToWidth=\"0\"/>",
           "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>",
           "<pageSetup fitToWidth=\"1\"/>",
           "<printOptions gridLines=\"True\"/>",
           "<headerFooter><oddHeader>Informe</oddHeader><evenHeader>&amp;P</evenHeader></headerFooter>",
       }) {
    // The result must be null, not an object filled with defaults.
    EXPECT_EQ(pageSetupOf(xml).kind(), core::Json::Kind::Null) << xml;
  }
}

// Manual breaks are kept as the last row or column of each page; those the writer made itself (no
// manual flag) are not.
// The header's and footer's distances from the edge are kept in centimetres to four decimals, beside
// the margins, when they are not the default 0.3 inches.
TEST(XlsxPageSetup, HeaderAndFooterMargins) {
  const core::Json setup = pageSetupOf("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                                       "header=\"0.25\" footer=\"0\"/>");
  // The four margins are the default ones, so they keep the name "normal"; the object exists only
  // because of the two distances checked next.
  EXPECT_EQ(setup["margins"].dump(-1), "\"normal\"");
  // 0.25 inches times 2.54 is 0.635 centimetres.
  EXPECT_EQ(setup["headerMargin"].dump(-1), "0.635");
  // Zero is a real distance and is recorded, not taken for a missing value.
  EXPECT_EQ(setup["footerMargin"].dump(-1), "0");
  // 0.1234 inches is 0.313436 centimetres, cut to 0.3134 by the four decimals.
  EXPECT_EQ(pageSetupOf("<pageMargins header=\"0.1234\"/>")["headerMargin"].dump(-1), "0.3134");
  // 0.30001 inches is 0.7620254 centimetres, the same as the default 0.762 at four decimals, so
  // nothing is recorded. A negative or unreadable distance counts as the default.
  for (const char* xml : {"<pageMargins header=\"0.3\" footer=\"0.30001\"/>", "<pageMargins header=\"-1\" footer=\"x\"/>"}) {
    EXPECT_EQ(pageSetupOf(xml).kind(), core::Json::Kind::Null) << xml;
  }
}

TEST(XlsxPageSetup, ManualPageBreaks) {
  // Row 12 has no manual flag and is dropped, while "true" and "1" both count as set. Column 16385
  // lies past the 16384 columns a sheet can have.
  const core::Json setup = pageSetupOf(
      "<rowBreaks count=\"3\" manualBreakCount=\"2\"><brk id=\"30\" max=\"16383\" man=\"true\"/><brk id=\"12\"/>"
      "<brk id=\"10\" max=\"16383\" man=\"1\"/></rowBreaks><colBreaks><brk id=\"3\" man=\"1\"/>"
      "<brk id=\"16385\" man=\"1\"/></colBreaks>");
  // Breaks stay in the order of the document, 30 before 10, and are not sorted.
  EXPECT_EQ(setup["rowBreaks"].dump(-1), "[30,10]");
  EXPECT_EQ(setup["colBreaks"].dump(-1), "[3]");
}

// What the page setup cannot hold is named, for one warning per sheet.
TEST(XlsxPageSetup, SettingsLeftOutAreNamed) {
  // Uses the same wrapper as pageSetupOf but asks the companion function, which names what the
  // page setup has no room for.
  const auto leftOut = [](const std::string& inner) {
    return printSettingsLeftOut(fixture::xmlElement(
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + inner + "</worksheet>"));
  };
  using Strings = std::vector<std::string>;
  // Without this flag the fit attributes mean nothing, as the case with only fitToHeight="1"
  // shows. With it, a missing width or height counts as 1.
  const std::string fit = "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>";
  const struct {
    std::string xml;
    // The names come in a fixed order and are compared as such. A width of 1 is missing from the
    // list when a pageSetup element is there, because the page setup holds it as fitToWidth; with
    // no such element both directions are named. A height of 0 sets no limit and is not named. A
    // first page number counts only when useFirstPageNumber is set.
    Strings names;
  } cases[] = {
      {"<printOptions headings=\"1\" horizontalCentered=\"true\" verticalCentered=\"1\" gridLines=\"1\"/>",
       {"encabezados de filas y columnas", "centrado horizontal", "centrado vertical"}},
      {fit + "<pageSetup/>", {"ajuste a 1 página de alto"}},
      {fit, {"ajuste a 1 página de ancho", "ajuste a 1 página de alto"}},
      {fit + "<pageSetup fitToWidth=\"1\" fitToHeight=\"0\"/>", {}},
      {fit + "<pageSetup fitToWidth=\"2\" fitToHeight=\"3\"/>", {"ajuste a 2 páginas de ancho", "ajuste a 3 páginas de alto"}},
      {"<pageSetup fitToHeight=\"1\"/>", {}},
      {"<pageSetup paperSize=\"123\" pageOrder=\"overThenDown\" useFirstPageNumber=\"1\" firstPageNumber=\"5\"/>",
       {"tamaño de papel 123 (se imprime en A4)", "orden de páginas de izquierda a derecha", "primer número de página 5"}},
      {"<pageSetup blackAndWhite=\"1\" draft=\"1\" cellComments=\"atEnd\" errors=\"blank\"/>",
       {"impresión en blanco y negro", "calidad de borrador", "impresión de las notas", "errores impresos como \"blank\""}},
      {"<pageSetup paperSize=\"8\" pageOrder=\"downThenOver\" cellComments=\"none\" errors=\"displayed\" "
       "firstPageNumber=\"5\"/>",
       {}},
  };
  for (const auto& c : cases) EXPECT_EQ(leftOut(c.xml), c.names) << c.xml;
}

// The page setup keeps only a kind of header and footer; a text that kind does not give back is
// replaced, and the import must say so.
TEST(XlsxPageSetup, HeaderAndFooterTextsTheKindsDoNotKeep) {
  // Alignment, blanks, letter case and the words "Página" or "Page" before the number do not make
  // a text custom. A page total, a date or a font does, since the kind cannot give it back: "&P de
  // &N" is read as "page" and would lose the total. First-page and even-page texts count only when
  // the matching attribute turns them on, so "Portada" is ignored without differentFirst.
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
    // The failure message prints the fragment, which is the only label these cases have.
    EXPECT_EQ(hasCustomHeaderFooter(fixture::xmlElement(ns + c.headerFooter + "</worksheet>")), c.custom)
        << c.headerFooter;
  }
}

}  // namespace
}  // namespace brivane::io
