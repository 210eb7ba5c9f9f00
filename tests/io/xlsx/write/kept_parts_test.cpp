// The parts a workbook kept whole come back under their names, with their relationships and content
// types; what a workbook document gives that no package could hold that way is left out and said.
#include "io/xlsx/write/kept_parts.h"

#include <gtest/gtest.h>

#include "io/xlsx/export_test_util.h"

namespace brivane::io {
namespace {

TEST(XlsxKeptParts, WrittenBackOrLeftOutWithAWarning) {
  model::Workbook workbook("Libro");
  // "PGEvPg==" is "<a/>", "Yg==" is "b".
  workbook.extra.set("keptParts", test::parse(R"({
    "relationships": [
      {"source": "package", "type": "http://purl.oclc.org/ooxml/officeDocument/relationships/customProperties",
       "target": "docProps/custom.xml"},
      {"source": "workbook", "type": "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml",
       "target": "customXml/item1.xml"},
      {"source": "workbook", "type": "x", "target": "customXml/falta.xml"},
      {"source": "hoja", "type": "x", "target": "customXml/item1.xml"}],
    "parts": [
      {"name": "docProps/custom.xml", "contentType": "application/vnd.openxmlformats-officedocument.custom-properties+xml",
       "data": "PGEvPg=="},
      {"name": "customXml/item1.xml", "contentType": "application/xml", "data": "PGEvPg=="},
      {"name": "customXml/_rels/item1.xml.rels", "contentType": "application/vnd.openxmlformats-package.relationships+xml",
       "data": "PGEvPg=="},
      {"name": "CUSTOMXML/ITEM1.XML", "contentType": "application/xml", "data": "Yg=="},
      {"name": "xl/styles.xml", "contentType": "application/xml", "data": "Yg=="},
      {"name": "docProps/app.xml", "contentType": "application/xml", "data": "Yg=="},
      {"name": "../fuera.xml", "contentType": "application/xml", "data": "Yg=="},
      {"name": "otro/a.xml", "contentType": "sin tipo", "data": "Yg=="},
      {"name": "otro/b.xml", "contentType": "application/xml", "data": "no es base64"}]})"));
  XlsxWarningList warnings;
  const XlsxKeptParts kept = writeKeptParts(workbook, &warnings);
  ASSERT_EQ(kept.parts.size(), 3u);
  EXPECT_EQ(kept.parts[0].name, "docProps/custom.xml");
  EXPECT_EQ(kept.parts[0].bytes, "<a/>");
  EXPECT_EQ(kept.parts[2].name, "customXml/_rels/item1.xml.rels");
  EXPECT_EQ(kept.contentTypeOverrides,
            (std::vector<std::pair<std::string, std::string>>{
                {"/docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml"},
                {"/customXml/item1.xml", "application/xml"}}));
  ASSERT_EQ(kept.packageRelationships.size(), 1u);
  EXPECT_EQ(kept.packageRelationships[0].type,
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties");
  EXPECT_EQ(kept.packageRelationships[0].target, "docProps/custom.xml");
  ASSERT_EQ(kept.workbookRelationships.size(), 1u);
  EXPECT_EQ(kept.workbookRelationships[0].target, "../customXml/item1.xml");
  const std::string prefix = "Una parte conservada del archivo no es válida y no se exporta: ";
  EXPECT_EQ(warnings.texts(),
            (std::vector<std::string>{prefix + "CUSTOMXML/ITEM1.XML", prefix + "xl/styles.xml", prefix + "docProps/app.xml",
                                      prefix + "../fuera.xml", prefix + "otro/a.xml", prefix + "otro/b.xml",
                                      prefix + "customXml/falta.xml", prefix + "customXml/item1.xml"}));
}

}  // namespace
}  // namespace brivane::io
