// The parts a workbook kept whole come back under their names, with their relationships and content
// types; what a workbook document gives that no package could hold that way is left out and said.
#include "io/xlsx/write/kept_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "core/base64.h"
#include "io/file_fixture.h"
#include "io/native/native_file.h"
#include "io/xlsx/export_test_util.h"
#include "io/xlsx/package/part_tree.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/read/workbook.h"
#include "io/xlsx/write/package.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::io {
namespace {

// A part's content as the writer would write it.
std::string contentOf(const XlsxPart& part) {
  if (!part.poured) return part.bytes;
  std::string bytes;
  EXPECT_TRUE(part.poured->pour([&](std::string_view piece) { bytes.append(piece); })) << part.name;
  EXPECT_EQ(bytes.size(), part.poured->size) << part.name;
  return bytes;
}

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
      {"source": "hoja", "type": "x", "target": "customXml/item1.xml"},
      {"source": "package", "type": "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
       "target": "docProps/custom.xml"}],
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
      {"name": "otro/b.xml", "contentType": "application/xml", "data": "no es base64"},
      {"name": "otro/c.xml", "contentType": "application/xml", "data": "PGE=vPg="}]})"));
  // A name longer than a zip entry's may be.
  const std::string longName = "otro/" + std::string(1'000'000, 'n') + ".xml";
  workbook.extra.find("keptParts")->find("parts")->pushBack(
      core::Json{{"name", longName}, {"contentType", "application/xml"}, {"data", "Yg=="}});
  XlsxWarningList warnings;
  const XlsxKeptParts kept = writeKeptParts(workbook, &warnings);
  ASSERT_EQ(kept.parts.size(), 3u);
  EXPECT_EQ(kept.parts[0].name, "docProps/custom.xml");
  EXPECT_EQ(contentOf(kept.parts[0]), "<a/>");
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
            (std::vector<std::string>{
                prefix + "CUSTOMXML/ITEM1.XML", prefix + "xl/styles.xml", prefix + "docProps/app.xml",
                prefix + "../fuera.xml", prefix + "otro/a.xml", prefix + "otro/b.xml", prefix + "otro/c.xml",
                "Una parte conservada del archivo no se exporta: su nombre (otro/" + std::string(195, 'n') +
                    "…) pasa de 65.535 bytes, el máximo de un archivo .xlsx",
                prefix + "customXml/falta.xml", prefix + "customXml/item1.xml", prefix + "docProps/custom.xml"}));
  // Each part left out is on record, so that no save over a file goes on without it.
  std::set<std::string> recorded;
  for (const LeftOut& item : warnings.leftOut()) recorded.insert(item.partPath);
  EXPECT_TRUE(recorded.contains("otro/b.xml"));
  EXPECT_TRUE(recorded.contains(longName));
}

constexpr std::string_view kTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view kCustomPropertiesType = "application/vnd.openxmlformats-officedocument.custom-properties+xml";
constexpr std::string_view kItemPropsType = "application/vnd.openxmlformats-officedocument.customXmlProperties+xml";

// Custom document properties under a non-ASCII name and custom XML under a name with a blank, stored
// percent-encoded as the package rules ask, in their names, their Overrides and their relationships.
fixture::XlsxFixture encodedNames() {
  fixture::XlsxFixture book;
  book.sheets = {{"Hoja1", fixture::worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>")}};
  book.workbookRels = {{"rId9", "customXml", "../customXml/item%201.xml"}};
  book.parts["_rels/.rels"] = fixture::typedRelationshipsXml(
      {{"rId1", "officeDocument", "xl/workbook.xml"}, {"rId2", "custom-properties", "docProps/c%C3%BAstom.xml"}});
  book.parts["[Content_Types].xml"] =
      std::string(fixture::kXmlHead) + "<Types xmlns=\"" + std::string(kTypes) + "\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/docProps/c%C3%BAstom.xml\" ContentType=\"" + std::string(kCustomPropertiesType) + "\"/>"
      "<Override PartName=\"/customXml/itemProps%201.xml\" ContentType=\"" + std::string(kItemPropsType) + "\"/></Types>";
  book.parts["docProps/c%C3%BAstom.xml"] = "<Properties><property name=\"Proyecto\"/></Properties>";
  book.parts["customXml/item%201.xml"] = "<datos>uno</datos>";
  book.parts["customXml/itemProps%201.xml"] = "<ds:datastoreItem xmlns:ds=\"x\"/>";
  book.parts["customXml/_rels/item%201.xml.rels"] =
      fixture::typedRelationshipsXml({{"rId1", "customXmlProps", "itemProps%201.xml"}});
  return book;
}

// The Overrides and the relationships' Targets of a package written, as "name type" lines.
std::string overridesOf(ZipPackage& package) {
  std::string out;
  const std::unique_ptr<XmlNode> types = parseXlsxTree(*package.read("[Content_Types].xml"));
  for (const XmlNode* entry : types->children("Override")) {
    out += entry->attribute("PartName") + " " + entry->attribute("ContentType") + "\n";
  }
  return out;
}
std::string targetsOf(ZipPackage& package, std::string_view rels) {
  std::string out;
  const std::unique_ptr<XmlNode> root = parseXlsxTree(*package.read(rels));
  for (const XmlNode* rel : root->children("Relationship")) out += rel->attribute("Target") + "\n";
  return out;
}

// A part comes back under the name its package gave it, escapes and all, with the content type its
// Override gives, and reached by relationships that name it so; the workbook holds none of its bytes.
TEST(XlsxKeptParts, KeepTheNamesAndContentTypesOfTheirPackage) {
  const fixture::XlsxFixture book = encodedNames();
  const std::string zip = book.zip();
  std::unique_ptr<ZipPackage> source = ZipPackage::open(zip, kXlsxImportZipLimits);
  auto read = readWorkbookPackage(*source, XlsxImportOptions{0, "x.xlsx"});
  ASSERT_TRUE(read.ok()) << read.message();
  const model::Workbook& workbook = read.value().workbook;
  EXPECT_TRUE(read.value().warnings.empty()) << read.value().warnings.front();
  const core::Json& parts = workbook.extra["keptParts"]["parts"];
  ASSERT_EQ(parts.size(), 4u);
  for (const core::Json& part : parts.elements()) {
    EXPECT_EQ(part["data"].dump(-1), R"({"keptPart":")" + part["name"].asString("") + R"("})");
  }
  ASSERT_NE(workbook.keptSource, nullptr);

  const auto written = exportXlsx(workbook, nullptr, XlsxExportOptions{});
  ASSERT_TRUE(written.ok()) << written.message();
  std::unique_ptr<ZipPackage> saved = ZipPackage::open(written.value(), kXlsxImportZipLimits);
  std::vector<std::string> names = saved->entryNames();
  for (const std::string name : {"docProps/c%C3%BAstom.xml", "customXml/item%201.xml", "customXml/itemProps%201.xml",
                                 "customXml/_rels/item%201.xml.rels"}) {
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    EXPECT_EQ(saved->read(name), book.parts.at(name)) << name;
  }
  EXPECT_TRUE(test::contains(overridesOf(*saved), "/docProps/c%C3%BAstom.xml " + std::string(kCustomPropertiesType) + "\n"));
  EXPECT_TRUE(test::contains(overridesOf(*saved), "/customXml/itemProps%201.xml " + std::string(kItemPropsType) + "\n"));
  EXPECT_TRUE(test::contains(targetsOf(*saved, "_rels/.rels"), "\ndocProps/c%C3%BAstom.xml\n"));
  EXPECT_TRUE(test::contains(targetsOf(*saved, "xl/_rels/workbook.xml.rels"), "\n../customXml/item%201.xml\n"));
}

// Printer settings parts come back under the names their package gave them, wherever each sheet's
// relationships point, with the printer settings content type. Two sheets sharing one part, and a name
// outside the printer settings folder, get names no kept part came under.
TEST(XlsxKeptParts, PrinterSettingsKeepTheirNames) {
  const std::string setup = "<sheetData/><pageSetup orientation=\"landscape\" r:id=\"rId1\"/>";
  fixture::XlsxFixture book;
  book.sheets = {{"Una", fixture::worksheetXml(setup)}, {"Dos", fixture::worksheetXml(setup)},
                 {"Tres", fixture::worksheetXml(setup)}, {"Cuatro", fixture::worksheetXml(setup)}};
  const auto printerRel = [](std::string target) {
    return fixture::typedRelationshipsXml({{"rId1", "printerSettings", std::move(target)}});
  };
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] = printerRel("../printerSettings/printerSettings2.bin");
  book.parts["xl/worksheets/_rels/sheet2.xml.rels"] = printerRel("../printerSettings/printerSettings1.bin");
  book.parts["xl/worksheets/_rels/sheet3.xml.rels"] = printerRel("../printerSettings/printerSettings2.bin");
  book.parts["xl/worksheets/_rels/sheet4.xml.rels"] = printerRel("../impresoras/hp.bin");
  book.parts["xl/printerSettings/printerSettings1.bin"] = std::string("uno\0\x01", 5);
  book.parts["xl/printerSettings/printerSettings2.bin"] = std::string("dos\0\x02", 5);
  book.parts["xl/impresoras/hp.bin"] = std::string("hp\0\x03", 4);
  std::unique_ptr<ZipPackage> source = ZipPackage::open(book.zip(), kXlsxImportZipLimits);
  auto read = readWorkbookPackage(*source, XlsxImportOptions{0, "x.xlsx"});
  ASSERT_TRUE(read.ok()) << read.message();
  const auto written = exportXlsx(read.value().workbook, nullptr, XlsxExportOptions{});
  ASSERT_TRUE(written.ok()) << written.message();
  std::unique_ptr<ZipPackage> saved = ZipPackage::open(written.value(), kXlsxImportZipLimits);

  const std::string type = "application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings";
  const struct {
    const char* rels;
    const char* target;  // as the sheet's relationship names it; empty: a name no kept part came under
    const char* kept;    // the part whose bytes it holds
  } cases[] = {
      {"xl/worksheets/_rels/sheet1.xml.rels", "../printerSettings/printerSettings2.bin", "xl/printerSettings/printerSettings2.bin"},
      {"xl/worksheets/_rels/sheet2.xml.rels", "../printerSettings/printerSettings1.bin", "xl/printerSettings/printerSettings1.bin"},
      {"xl/worksheets/_rels/sheet3.xml.rels", "", "xl/printerSettings/printerSettings2.bin"},
      {"xl/worksheets/_rels/sheet4.xml.rels", "", "xl/impresoras/hp.bin"},
  };
  std::set<std::string> targets;
  for (const auto& c : cases) {
    std::string target = targetsOf(*saved, c.rels);
    ASSERT_FALSE(target.empty()) << c.rels;
    target.pop_back();  // its line's end
    if (*c.target != '\0') {
      EXPECT_EQ(target, c.target) << c.rels;
    }
    ASSERT_TRUE(target.starts_with("../printerSettings/")) << c.rels << " " << target;
    EXPECT_TRUE(targets.insert(target).second) << "two sheets write " << target;
    const std::string part = "xl/" + target.substr(3);
    EXPECT_EQ(saved->read(part), book.parts.at(c.kept)) << part;
    EXPECT_TRUE(test::contains(overridesOf(*saved), "/" + part + " " + type + "\n")) << part;
  }
}

// A workbook document carries the kept parts' bytes in base64 where the workbook names them, written
// from the source as the document is written; read again, it gives them back under the same names.
TEST(XlsxKeptParts, ADocumentCarriesTheirBytes) {
  const fixture::XlsxFixture book = encodedNames();
  std::unique_ptr<ZipPackage> source = ZipPackage::open(book.zip(), kXlsxImportZipLimits);
  auto read = readWorkbookPackage(*source, XlsxImportOptions{0, "x.xlsx"});
  ASSERT_TRUE(read.ok()) << read.message();
  const std::string text = writeWorkbookJson(read.value().workbook, -1);
  // "<datos>uno</datos>" in base64 (RFC 4648).
  EXPECT_TRUE(test::contains(text, R"({"name":"customXml/item%201.xml","contentType":"application/xml","data":"PGRhdG9zPnVubzwvZGF0b3M+"})"))
      << text;
  auto again = workbookFromJson(test::parse(text));
  ASSERT_TRUE(again.ok()) << again.message();
  const auto written = exportXlsx(again.value(), nullptr, XlsxExportOptions{});
  ASSERT_TRUE(written.ok()) << written.message();
  std::unique_ptr<ZipPackage> saved = ZipPackage::open(written.value(), kXlsxImportZipLimits);
  EXPECT_EQ(saved->read("customXml/item%201.xml"), "<datos>uno</datos>");
  EXPECT_EQ(saved->read("docProps/c%C3%BAstom.xml"), book.parts.at("docProps/c%C3%BAstom.xml"));
}

// Custom XML with its properties, custom document properties, and a sheet's printer settings.
fixture::XlsxFixture keptPartsBook() {
  fixture::XlsxFixture book = encodedNames();
  book.sheets = {{"Hoja1", fixture::worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                                                 "<pageSetup orientation=\"landscape\" r:id=\"rId1\"/>")}};
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      fixture::typedRelationshipsXml({{"rId1", "printerSettings", "../printerSettings/printerSettings1.bin"}});
  book.parts["xl/printerSettings/printerSettings1.bin"] = std::string("impresora\0\x01\x02", 12);
  return book;
}

// The entries of a package, by name, with their bytes.
std::map<std::string, std::string> entriesOf(std::string_view zip) {
  std::unique_ptr<ZipPackage> package = ZipPackage::open(zip, kXlsxImportZipLimits);
  std::map<std::string, std::string> out;
  for (const std::string& name : package->entryNames()) out[name] = package->read(name).value_or("(unreadable)");
  return out;
}

// A kept part whose bytes do not match its CRC-32 in the file as given (which only inflating it tells,
// so the open says nothing) is left out of a save with one warning that names it, and a record of it:
// the other kept parts are written byte for byte, and no relationship reaches the part left out.
TEST(XlsxKeptParts, APartDamagedInTheFileIsLeftOutWithOneWarning) {
  const fixture::XlsxFixture book = keptPartsBook();
  const struct {
    const char* part;
    const char* reachedFrom;  // the relationships part that reached it
  } cases[] = {
      {"customXml/item%201.xml", "xl/_rels/workbook.xml.rels"},
      {"docProps/c%C3%BAstom.xml", "_rels/.rels"},
      {"xl/printerSettings/printerSettings1.bin", "xl/worksheets/_rels/sheet1.xml.rels"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<ZipPackage> source = ZipPackage::open(book.zipWithDamagedPart(c.part), kXlsxImportZipLimits);
    auto read = readWorkbookPackage(*source, XlsxImportOptions{0, "x.xlsx"});
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_TRUE(read.value().warnings.empty()) << read.value().warnings.front();
    const model::Workbook& workbook = read.value().workbook;
    const std::string warning = "Parte " + std::string(c.part) + " ilegible en el archivo de origen: descartada";

    std::vector<std::string> warnings;
    StringSink sink;
    std::vector<LeftOut> leftOut;
    const auto written = writeXlsxPackage(workbook, &warnings, XlsxExportOptions{}, sink, &leftOut);
    ASSERT_TRUE(written.ok()) << c.part << ": " << written.message();
    EXPECT_EQ(warnings, std::vector<std::string>{warning}) << c.part;
    ASSERT_EQ(leftOut.size(), 1u) << c.part;
    EXPECT_EQ(leftOut[0].kind, LeftOut::Kind::Part);
    EXPECT_EQ(leftOut[0].partPath, c.part);
    const std::map<std::string, std::string> saved = entriesOf(sink.take());
    EXPECT_FALSE(saved.contains(c.part)) << c.part;
    for (const auto& [name, bytes] : book.parts) {
      const bool kept =
          name.starts_with("customXml/") || name.starts_with("docProps/") || name.starts_with("xl/printerSettings/");
      if (kept && name != c.part) {
        EXPECT_EQ(saved.at(name), bytes) << c.part << ": " << name;
      }
    }
    const std::string target = std::string(c.part).substr(std::string(c.part).find('/') + 1) + "\"";
    if (saved.contains(c.reachedFrom)) {
      EXPECT_FALSE(test::contains(saved.at(c.reachedFrom), target)) << saved.at(c.reachedFrom);
    }

    // A document leaves it out too, with the relationships that reach it.
    DocumentLeftOut documentLeftOut;
    const std::string text = writeWorkbookJson(workbook, -1, &documentLeftOut);
    EXPECT_EQ(documentLeftOut.warnings, std::vector<std::string>{warning}) << c.part;
    ASSERT_EQ(documentLeftOut.leftOut.size(), 1u) << c.part;
    EXPECT_EQ(documentLeftOut.leftOut[0].partPath, c.part);
    const core::Json document = test::parse(text);
    for (const core::Json& part : document["keptParts"]["parts"].elements()) {
      EXPECT_NE(part["name"].asString(""), c.part);
    }
    for (const core::Json& rel : document["keptParts"]["relationships"].elements()) {
      EXPECT_NE(rel["target"].asString(""), c.part);
    }
    const bool printer = c.part == std::string("xl/printerSettings/printerSettings1.bin");
    EXPECT_EQ(document["sheets"].at(0)["xlsxSettings"]["printerSettings"].size(), printer ? 0u : 1u);
    EXPECT_EQ(document["keptParts"]["parts"].size(), printer ? 4u : 3u);
  }
}

// A kept part found damaged when the save reads it through, having changed in the file since it was
// opened, is left out as one damaged from the start; one that changes while the save writes it fails
// the save, naming the part, and nothing is written for it.
TEST(XlsxKeptParts, APartChangedWhileItIsWrittenFailsTheSave) {
  fixture::TempDir dir;
  fixture::XlsxFixture book = encodedNames();
  book.parts["customXml/item%201.xml"] = "<datos>" + std::string(4000, 'u') + "</datos>";
  const std::string zip = book.zip();
  fixture::writeBytes(dir / "libro.xlsx", zip);
  auto read = importXlsx(dir / "libro.xlsx", XlsxImportOptions{0, "Importado.xlsx"});
  ASSERT_TRUE(read.ok()) << read.message();
  // The part's stored data, changed where they lie.
  const std::string data = fixture::rawDeflate(book.parts["customXml/item%201.xml"]);
  const std::size_t at = zip.find(data);
  ASSERT_NE(at, std::string::npos);
  std::string changed = zip;
  changed.replace(at, data.size(), fixture::rawDeflate("<datos>" + std::string(4000, 'v') + "</datos>").substr(0, data.size()));
  {
    std::fstream file(dir / "libro.xlsx", std::ios::in | std::ios::out | std::ios::binary);
    file.write(changed.data(), static_cast<std::streamsize>(changed.size()));
  }
  const std::string warning = "Parte customXml/item%201.xml ilegible en el archivo de origen: descartada";
  std::vector<std::string> warnings;
  const auto written = exportXlsx(read.value().workbook, &warnings, XlsxExportOptions{});
  ASSERT_TRUE(written.ok()) << written.message();
  EXPECT_EQ(warnings, std::vector<std::string>{warning});
  EXPECT_FALSE(entriesOf(written.value()).contains("customXml/item%201.xml"));

  // A source that gives the part as it came when it is read through, and other bytes after.
  class Changing final : public model::KeptPartSource {
   public:
    bool holds(std::string_view part) const override { return part == "customXml/item1.xml"; }
    bool pour(std::string_view part, const std::function<void(std::string_view)>& consume) const override {
      if (!holds(part)) return false;
      consume("<a/>");
      return pours_++ == 0;
    }
    mutable int pours_ = 0;
  };
  model::Workbook workbook("Libro");
  ASSERT_TRUE(workbook.addSheet("Hoja1").ok());
  workbook.extra.set("keptParts", test::parse(R"({"relationships": [], "parts": [{"name": "customXml/item1.xml",
    "contentType": "application/xml", "data": {"keptPart": "customXml/item1.xml"}}]})"));
  const std::string lost = "la parte customXml/item1.xml del archivo de origen ha cambiado o está dañada";
  auto source = std::make_shared<Changing>();
  workbook.keptSource = source;
  const auto xlsx = exportXlsx(workbook, nullptr, XlsxExportOptions{});
  ASSERT_FALSE(xlsx.ok());
  EXPECT_EQ(xlsx.message(), "No se pudo crear el archivo .xlsx: " + lost);
  source->pours_ = 0;
  const auto document = writeNativeWorkbook(workbook, dir / "libro.json", NativeWriteOptions{});
  ASSERT_FALSE(document.ok());
  EXPECT_EQ(document.message(), "No se pudo guardar el libro: " + lost);
  EXPECT_FALSE(std::filesystem::exists(dir / "libro.json"));
}

// What a file holds is written as it was read wherever it stands: a kept element whose one attribute is
// named "keptPart" and names a kept part is that attribute, not the part, in a document and back in a
// package; the part is written once, where kept parts live.
TEST(XlsxKeptParts, AnAttributeCannotStandForAPart) {
  fixture::XlsxFixture book = encodedNames();
  std::string breaks;
  for (int i = 1; i <= 50; ++i) breaks += "<brk id=\"" + std::to_string(i) + "\" keptPart=\"customXml/item%201.xml\"/>";
  book.sheets = {{"Hoja1", fixture::worksheetXml("<sheetData/><rowBreaks count=\"50\">" + breaks + "</rowBreaks>")}};
  book.parts["customXml/item%201.xml"] = "<datos>" + std::string(100'000, 'x') + "</datos>";
  std::unique_ptr<ZipPackage> source = ZipPackage::open(book.zip(), kXlsxImportZipLimits);
  auto read = readWorkbookPackage(*source, XlsxImportOptions{0, "x.xlsx"});
  ASSERT_TRUE(read.ok()) << read.message();
  const std::string text = writeWorkbookJson(read.value().workbook, -1);
  EXPECT_LT(text.size(), 200'000u);
  std::size_t attributes = 0;
  for (std::size_t at = text.find(R"("keptPart":"customXml/item%201.xml"})"); at != std::string::npos;
       at = text.find(R"("keptPart":"customXml/item%201.xml"})", at + 1)) {
    ++attributes;
  }
  EXPECT_EQ(attributes, 50u);

  auto again = workbookFromJson(test::parse(text));
  ASSERT_TRUE(again.ok()) << again.message();
  const auto written = exportXlsx(again.value(), nullptr, XlsxExportOptions{});
  ASSERT_TRUE(written.ok()) << written.message();
  const std::map<std::string, std::string> saved = entriesOf(written.value());
  const std::string& sheet = saved.at("xl/worksheets/sheet1.xml");
  std::size_t kept = 0;
  for (std::size_t at = sheet.find("keptPart=\"customXml/item%201.xml\"/>"); at != std::string::npos;
       at = sheet.find("keptPart=\"customXml/item%201.xml\"/>", at + 1)) {
    ++kept;
  }
  EXPECT_EQ(kept, 50u) << sheet;
  EXPECT_EQ(saved.at("customXml/item%201.xml"), book.parts.at("customXml/item%201.xml"));
}

// A document's part of several megabytes is decoded as it is written: it comes back whole, and base64
// that is padded before its end is no part.
TEST(XlsxKeptParts, ALargePartOfADocumentComesBackWhole) {
  const std::string bytes = fixture::pseudoText(3'500'000);
  const std::string encoded = core::base64Encode(bytes);
  for (const bool padded : {false, true}) {
    std::string data = encoded;
    if (padded) data.replace(1'048'572, 4, "AA==");
    model::Workbook workbook("Libro");
    ASSERT_TRUE(workbook.addSheet("Hoja1").ok());
    workbook.extra.set("keptParts", core::Json{{"relationships", core::Json::array()},
                                                {"parts", core::Json(std::vector<core::Json>{core::Json{
                                                              {"name", "customXml/item1.xml"},
                                                              {"contentType", "application/xml"},
                                                              {"data", data}}})}});
    std::vector<std::string> warnings;
    const auto written = exportXlsx(workbook, &warnings, XlsxExportOptions{});
    ASSERT_TRUE(written.ok()) << written.message();
    const std::map<std::string, std::string> saved = entriesOf(written.value());
    if (padded) {
      EXPECT_FALSE(saved.contains("customXml/item1.xml"));
      EXPECT_EQ(warnings, std::vector<std::string>{
                              "Una parte conservada del archivo no es válida y no se exporta: customXml/item1.xml"});
    } else {
      EXPECT_EQ(saved.at("customXml/item1.xml"), bytes);
      EXPECT_TRUE(warnings.empty());
    }
  }
}

}  // namespace
}  // namespace brivane::io
