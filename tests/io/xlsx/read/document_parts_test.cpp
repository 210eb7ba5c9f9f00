// Parts a workbook keeps without reading them (custom XML data, printer settings) count against the
// package's caps by their size, all of them together with what is read: past what the caps leave, a
// part is left out with a warning and a record, as a part read past them is.
#include "io/xlsx/read/document_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/read/workbook.h"
#include "io/xlsx/xlsx_fixture.h"
#include "io/xlsx/zip_fixture.h"

namespace brivane::io {
namespace {

constexpr std::uint64_t kMebibyte = 1 << 20;

ImportedWorkbook importedWithin(const fixture::XlsxFixture& book, std::uint64_t total) {
  std::unique_ptr<ZipPackage> package = ZipPackage::open(book.zip(), ZipLimits{kMebibyte, total, 0, 0});
  auto read = readWorkbookPackage(*package, XlsxImportOptions{0, "x.xlsx"});
  if (!read.ok()) throw std::runtime_error(read.message());
  return std::move(read).value();
}

bool leftOutPart(const ImportedWorkbook& read, std::string_view path) {
  return std::any_of(read.leftOut.begin(), read.leftOut.end(), [&](const LeftOut& out) { return out.partPath == path; });
}

TEST(XlsxKeptPartsCaps, CustomXmlCountsInTotal) {
  fixture::XlsxFixture book;
  book.sheets = {{"Hoja1", fixture::worksheetXml("<sheetData/>")}};
  for (int n = 1; n <= 3; ++n) {
    const std::string name = "customXml/item" + std::to_string(n) + ".xml";
    book.workbookRels.push_back({"rId" + std::to_string(10 + n), "customXml", "../" + name});
    book.parts[name] = "<d>" + fixture::pseudoText(100'000, static_cast<unsigned>(n)) + "</d>";
  }
  // Room for two of the three beside the rest of the package, a few kilobytes.
  const ImportedWorkbook read = importedWithin(book, 250'000);
  const core::Json& parts = read.workbook.extra["keptParts"]["parts"];
  ASSERT_EQ(parts.size(), 2u) << parts.dump(-1);
  EXPECT_EQ(parts.elements()[0]["name"].asString(""), "customXml/item1.xml");
  EXPECT_EQ(parts.elements()[1]["name"].asString(""), "customXml/item2.xml");
  EXPECT_EQ(read.warnings, std::vector<std::string>{"Datos XML personalizados del libro descartados"});
  EXPECT_TRUE(leftOutPart(read, "customXml/item3.xml"));
  // With room for all three, all are kept and nothing is left out.
  const ImportedWorkbook roomy = importedWithin(book, 400'000);
  EXPECT_EQ(roomy.workbook.extra["keptParts"]["parts"].size(), 3u);
  EXPECT_TRUE(roomy.leftOut.empty());
}

TEST(XlsxKeptPartsCaps, PrinterSettingsCountInTotal) {
  fixture::XlsxFixture book;
  book.sheets = {{"Hoja1", fixture::worksheetXml(
                               "<sheetData/><customSheetViews>"
                               "<customSheetView guid=\"{00000000-0000-0000-0000-000000000001}\"><pageSetup r:id=\"rId1\"/>"
                               "</customSheetView><customSheetView guid=\"{00000000-0000-0000-0000-000000000002}\">"
                               "<pageSetup r:id=\"rId2\"/></customSheetView></customSheetViews>"
                               "<pageSetup orientation=\"landscape\" r:id=\"rId3\"/>")}};
  std::vector<fixture::FixtureRel> rels;
  for (int n = 1; n <= 3; ++n) {
    const std::string name = "printerSettings/p" + std::to_string(n) + ".bin";
    rels.push_back({"rId" + std::to_string(n), "printerSettings", "../" + name});
    book.parts["xl/" + name] = fixture::pseudoText(300'000, static_cast<unsigned>(n));
  }
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] = fixture::typedRelationshipsXml(rels);
  const ImportedWorkbook read = importedWithin(book, 700'000);
  const core::Json& printers = read.workbook.sheetAt(0)->extra["xlsxSettings"]["printerSettings"];
  EXPECT_EQ(printers.size(), 2u) << printers.dump(-1);
  EXPECT_EQ(printers["rId1"].dump(-1), R"({"keptPart":"xl/printerSettings/p1.bin"})");
  EXPECT_EQ(printers["rId2"].dump(-1), R"({"keptPart":"xl/printerSettings/p2.bin"})");
  ASSERT_EQ(read.warnings.size(), 1u);
  EXPECT_TRUE(read.warnings[0].starts_with("Parte xl/printerSettings/p3.bin demasiado grande para leerla")) << read.warnings[0];
  EXPECT_TRUE(leftOutPart(read, "xl/printerSettings/p3.bin"));
  EXPECT_EQ(importedWithin(book, 1'000'000).workbook.sheetAt(0)->extra["xlsxSettings"]["printerSettings"].size(), 3u);
}

}  // namespace
}  // namespace brivane::io
