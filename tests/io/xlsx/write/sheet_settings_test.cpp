// Settings kept as the file held them give way to the model's values that changed since the file was
// read, and only to those: the rest of each element stays as the file held it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "io/xlsx/kept_sheet_settings.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/read/workbook.h"
#include "io/xlsx/write/package.h"
#include "io/xlsx/xlsx_fixture.h"
#include "io/xml/parse.h"

namespace brivane::io {
namespace {

using core::Json;

constexpr std::string_view kSheet =
    "<sheetPr codeName=\"Ventas\"><tabColor theme=\"4\"/><outlinePr summaryBelow=\"0\"/></sheetPr>"
    "<sheetViews><sheetView showFormulas=\"1\" view=\"pageLayout\" zoomScale=\"85\" workbookViewId=\"0\">"
    "<pane xSplit=\"2000\" ySplit=\"1500\" topLeftCell=\"C4\" activePane=\"bottomRight\"/>"
    "<selection pane=\"bottomRight\" activeCell=\"C4\" sqref=\"C4\"/></sheetView>"
    "<sheetView workbookViewId=\"1\" zoomScale=\"120\"/></sheetViews>"
    "<sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"16\" zeroHeight=\"1\"/>"
    "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row></sheetData>"
    "<pageMargins left=\"0.3\" right=\"0.3\" top=\"1\" bottom=\"1\" header=\"0.4\" footer=\"0.2\"/>"
    "<pageSetup paperSize=\"8\" fitToHeight=\"2\" pageOrder=\"overThenDown\" orientation=\"portrait\" r:id=\"rId1\"/>"
    "<headerFooter differentFirst=\"1\"><oddHeader>&amp;LInforme &amp;P</oddHeader>"
    "<firstHeader>&amp;CPortada</firstHeader></headerFooter>";

ImportedWorkbook importedWith(const std::string& printerBytes) {
  fixture::XlsxFixture book;
  book.sheets = {{"Datos", fixture::worksheetXml(kSheet)}};
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      fixture::typedRelationshipsXml({{"rId1", "printerSettings", "../printerSettings/p.bin"}});
  book.parts["xl/printerSettings/p.bin"] = printerBytes;
  const std::string bytes = book.zip();
  std::unique_ptr<ZipPackage> package = ZipPackage::open(bytes, kXlsxImportZipLimits);
  auto read = readWorkbookPackage(*package, XlsxImportOptions{0, "x.xlsx"});
  if (!read.ok()) throw std::runtime_error(read.message());
  return std::move(read).value();
}

model::Workbook imported() { return std::move(importedWith(std::string("\x00\xff" "driver", 8)).workbook); }

struct Saved {
  std::string bytes;
  std::unique_ptr<XmlNode> sheet;
  std::string part(std::string_view name) const {
    return ZipPackage::open(bytes, kXlsxImportZipLimits)->read(name).value_or("(absent)");
  }
  const XmlNode& element(std::string_view name) const {
    const XmlNode* found = sheet->firstChild(name);
    if (found == nullptr) throw std::runtime_error("no " + std::string(name));
    return *found;
  }
  // The element's attributes as name=value, in order.
  std::string attributes(std::string_view name) const {
    std::string out;
    for (const XmlAttribute& attribute : element(name).attributes) {
      out += (out.empty() ? "" : " ") + attribute.qualifiedName + "=" + attribute.value;
    }
    return out;
  }
};

Saved saved(const model::Workbook& workbook) {
  std::vector<std::string> warnings;
  XlsxExportOptions options;
  options.timestamp = "2024-01-01T00:00:00Z";
  auto bytes = exportXlsx(workbook, &warnings, options);
  if (!bytes.ok()) throw std::runtime_error(bytes.message());
  Saved out{std::move(bytes).value(), nullptr};
  out.sheet = parseXml(out.part("xl/worksheets/sheet1.xml"), {}).root;
  return out;
}

TEST(XlsxKeptSheetSettings, UnchangedTheyAreWrittenAsTheFileHeldThem) {
  const Saved out = saved(imported());
  EXPECT_EQ(out.attributes("pageSetup"), "paperSize=8 fitToHeight=2 pageOrder=overThenDown orientation=portrait r:id=rId1");
  EXPECT_EQ(out.attributes("pageMargins"), "left=0.3 right=0.3 top=1 bottom=1 header=0.4 footer=0.2");
  EXPECT_EQ(out.element("headerFooter").childElements().size(), 2u);
  EXPECT_EQ(out.element("sheetViews").childElements().size(), 2u);
  // The rows the zero height hid are written hidden one by one, and the setting is not.
  EXPECT_EQ(out.attributes("sheetFormatPr"), "baseColWidth=10 defaultRowHeight=16");
  EXPECT_NE(out.part("xl/worksheets/sheet1.xml").find("<row r=\"2\" hidden=\"1\"/>"), std::string::npos);
  // The printer settings part under the name the file gave it.
  EXPECT_NE(out.part("xl/worksheets/_rels/sheet1.xml.rels").find("\"../printerSettings/p.bin\""), std::string::npos);
  EXPECT_EQ(out.part("xl/printerSettings/p.bin"), std::string("\x00\xff" "driver", 8));
  EXPECT_NE(out.part("[Content_Types].xml").find("spreadsheetml.printerSettings"), std::string::npos);
}

TEST(XlsxKeptSheetSettings, TheModelsChangesReplaceOnlyWhatTheyStandFor) {
  model::Workbook workbook = imported();
  model::Sheet& sheet = *workbook.sheetAt(0);
  sheet.pageSetup.set("orientation", "landscape");
  sheet.pageSetup.set("margins", "wide");
  sheet.pageSetup.set("headerFooter", Json{{"header", "sheet"}, {"footer", "none"}});
  sheet.zoom = 1.5;
  sheet.tabColor = "#00FF00";
  sheet.defaultRowHeight = 40;
  const Saved out = saved(workbook);
  // The orientation is the model's; the paper, the fitting, the page order and the printer stay.
  EXPECT_EQ(out.attributes("pageSetup"), "paperSize=8 fitToHeight=2 pageOrder=overThenDown r:id=rId1 orientation=landscape");
  // "wide" is one inch each side; the header's and footer's distances stay.
  EXPECT_EQ(out.attributes("pageMargins"), "header=0.4 footer=0.2 left=1 right=1 top=1 bottom=1");
  // Headers of the model's kinds replace the file's texts and their flags.
  EXPECT_EQ(out.attributes("headerFooter"), "");
  ASSERT_EQ(out.element("headerFooter").childElements().size(), 1u);
  EXPECT_EQ(out.element("headerFooter").firstChild("oddHeader")->text(), "&C&A");
  // The view keeps what the model does not hold, and its split pane: the frozen panes did not change.
  const XmlNode& view = *out.element("sheetViews").firstChild("sheetView");
  EXPECT_EQ(view.attribute("zoomScale"), "150");
  EXPECT_EQ(view.attribute("showFormulas"), "1");
  EXPECT_EQ(view.attribute("view"), "pageLayout");
  EXPECT_EQ(view.firstChild("pane")->attribute("xSplit"), "2000");
  EXPECT_EQ(out.attributes("sheetFormatPr"), "baseColWidth=10 defaultRowHeight=30");
  const XmlNode& properties = out.element("sheetPr");
  EXPECT_EQ(properties.attribute("codeName"), "Ventas");
  EXPECT_EQ(properties.firstChild("tabColor")->attribute("rgb"), "FF00FF00");
  EXPECT_EQ(properties.firstChild("outlinePr")->attribute("summaryBelow"), "0");
}

TEST(XlsxKeptSheetSettings, FrozenPanesOfTheModelReplaceTheFilesPanes) {
  model::Workbook workbook = imported();
  workbook.sheetAt(0)->freeze = {1, 0};
  const Saved out = saved(workbook);
  const XmlNode& view = *out.element("sheetViews").firstChild("sheetView");
  EXPECT_EQ(view.firstChild("pane")->attribute("state"), "frozen");
  EXPECT_EQ(view.firstChild("pane")->attribute("ySplit"), "1");
  EXPECT_EQ(view.attribute("showFormulas"), "1");
}

// A printer's settings past 1 MiB are not kept: the part is named as left out, so no save goes over the
// file without it.
TEST(XlsxKeptSheetSettings, PrinterSettingsTooLargeAreLeftOut) {
  const ImportedWorkbook read = importedWith(std::string((1u << 20) + 1, 'p'));
  EXPECT_EQ(read.leftOut, std::vector<LeftOut>{LeftOut::part("xl/printerSettings/p.bin")});
  EXPECT_EQ(saved(read.workbook).attributes("pageSetup"), "paperSize=8 fitToHeight=2 pageOrder=overThenDown orientation=portrait");
}

// A workbook document may carry kept settings of any shape: what no file could hold (names of no XML,
// prefixes never declared, declarations in a setting, an element of another name, nesting without end)
// is left out, and the part stays well formed.
TEST(XlsxKeptSheetSettings, WhatNoFileCouldHoldIsLeftOut) {
  model::Workbook workbook = imported();
  Json deep = Json::object();
  deep.set("name", "d");
  for (int i = 0; i < 100; ++i) {
    Json outer = Json::object();
    outer.set("name", "d");
    outer.set("children", Json(std::vector<Json>{std::move(deep)}));
    deep = std::move(outer);
  }
  auto parsed = Json::parse(R"({"name": "cellWatches", "attributes": {"x:bad": "1", "xmlns": "urn:other",
      "bad name": "1", "ok": "<&\"\t", "r:id": "rId7", "n": 5},
      "children": [{"name": "p:cellWatch"}, {"name": "cellWatch", "attributes": {"r": "B1"}}, "a < b", 5]})");
  ASSERT_TRUE(parsed.ok());
  Json watches = std::move(parsed).value();
  watches.find("children")->pushBack(std::move(deep));
  Json* kept = workbook.sheetAt(0)->extra.find(kSheetSettingsMember);
  ASSERT_NE(kept, nullptr);
  kept->find(kSettingsElements)->set("cellWatches", std::move(watches));
  kept->find(kSettingsElements)->set("sortState", Json::parse(R"({"name": "other"})").value());
  kept->set(kSettingsExtensions, Json::parse(R"([{"name": "ext", "attributes": {"uri": "u", "xmlns:q": "urn:q"},
      "children": [{"name": "q:a"}, {"name": "z:b", "attributes": {"q:c": "1", "z:d": "2"}}]}, {"name": "bad"}])").value());
  const Saved out = saved(workbook);
  ASSERT_NE(out.sheet, nullptr) << out.part("xl/worksheets/sheet1.xml");
  const XmlNode& cellWatches = out.element("cellWatches");
  EXPECT_EQ(out.attributes("cellWatches"), "ok=<&\"\t");
  EXPECT_EQ(cellWatches.childElements().size(), 2u);
  EXPECT_EQ(cellWatches.firstChild("cellWatch")->attribute("r"), "B1");
  EXPECT_EQ(out.sheet->firstChild("sortState"), nullptr);
  const std::string part = out.part("xl/worksheets/sheet1.xml");
  EXPECT_NE(part.find("<extLst><ext uri=\"u\" xmlns:q=\"urn:q\"><q:a/></ext></extLst>"), std::string::npos) << part;
}

}  // namespace
}  // namespace brivane::io
