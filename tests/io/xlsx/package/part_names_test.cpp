/*
 * Checks how the names inside a package are worked out: a relationship target becomes a path from
 * the package root, and a part's name becomes that of its relationships file. Targets are tried
 * first on their own through resolvePartTarget, then as readRelationships returns them from parsed
 * XML. In both, the source part's path supplies the folder that relative targets start from, and
 * an empty source stands for the package root.
 */
#include "io/xlsx/package/part_names.h"

#include <gtest/gtest.h>

#include <string>

#include "io/xlsx/xml_fixture.h"

namespace brivane::io {
namespace {

// Targets as writers and hand-made packages write them, resolved by the package rules and RFC 3986's
// removal of dot segments: python3's posixpath.normpath of the path from the package root, after
// urllib.parse.unquote, gives each (a folder where the path names no part).
TEST(PartNames, ATargetResolvesFromItsSourcePartsFolder) {
  // From xl/worksheets, two ".." reach the root and the other three of
  // "../../../../../xl/drawings/drawing1.xml" are dropped, not treated as an error. An empty path
  // means that the target names a folder, or nothing, instead of a part.
  const struct {
    const char* source;
    const char* target;
    const char* path;
  } cases[] = {
      {"xl/workbook.xml", "sharedStrings.xml", "xl/sharedStrings.xml"},
      {"xl/workbook.xml", "./sharedStrings.xml", "xl/sharedStrings.xml"},
      {"xl/workbook.xml", "/xl/styles.xml", "xl/styles.xml"},
      {"xl/worksheets/sheet1.xml", "./../tables/table1.xml", "xl/tables/table1.xml"},
      {"xl/worksheets/sheet1.xml", "..\\comments1.xml", "xl/comments1.xml"},
      {"xl/worksheets/sheet1.xml", "../../../../../xl/drawings/drawing1.xml", "xl/drawings/drawing1.xml"},
      {"xl/worksheets/sheet1.xml", "../drawings//drawing1.xml", "xl/drawings/drawing1.xml"},
      {"xl/workbook.xml", "../customXml/item%201.xml", "customXml/item 1.xml"},
      {"xl/workbook.xml", "./../xl/../customXml/./item1.xml", "customXml/item1.xml"},
      {"xl/workbook.xml", "%2E%2E/docProps/%61pp.xml", "docProps/app.xml"},
      {"xl/workbook.xml", "100%.xml", "xl/100%.xml"},
      {"xl/workbook.xml", "Worksheets/SHEET1.xml", "xl/Worksheets/SHEET1.xml"},  // case kept; entries compare without it
      {"", "xl/workbook.xml", "xl/workbook.xml"},
      {"", "./xl//workbook.xml", "xl/workbook.xml"},
      {"", "../xl/workbook.xml", "xl/workbook.xml"},
      {"xl/workbook.xml", "worksheets/", ""},
      {"xl/workbook.xml", "..", ""},
      {"xl/workbook.xml", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolvePartTarget(c.source, c.target), c.path) << c.source << " + " << c.target;
  }
}

TEST(PartNames, RelationshipsAreReadWithTheirTargetsResolved) {
  const auto root = fixture::xmlElement(
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"t/table\" Target=\"../tables/table1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"t/hyperlink\" Target=\"https://example.com/a\" TargetMode=\"External\"/>"
      "</Relationships>");
  // The path given is that of the part owning the relationships, not of the .rels file, so
  // "../tables" climbs out of xl/worksheets.
  const std::vector<PackageRelationship> rels = readRelationships(root, "xl/worksheets/sheet1.xml");
  ASSERT_EQ(rels.size(), 2u);
  EXPECT_EQ(rels[0].id, "rId1");
  EXPECT_EQ(rels[0].type, "t/table");
  EXPECT_EQ(rels[0].target, "xl/tables/table1.xml");
  EXPECT_FALSE(rels[0].external);
  // An external target is not a part name, so it is left empty and only the flag tells it from a
  // target that resolves to nothing.
  EXPECT_EQ(rels[1].target, "");
  EXPECT_TRUE(rels[1].external);
  EXPECT_EQ(sheetRelsPath(""), "_rels/.rels");
  // The folder "_rels" goes between the part's folder and its file name, and the space stays
  // unescaped.
  EXPECT_EQ(sheetRelsPath("xl/drawings/mi dibujo.xml"), "xl/drawings/_rels/mi dibujo.xml.rels");
}

}  // namespace
}  // namespace brivane::io
