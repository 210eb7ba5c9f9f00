// Parts a workbook keeps as they are (custom XML, printer settings) through the program: one damaged
// in the file is left out of every save with one warning that names it and never saved over; an
// element's attribute cannot stand for a part; a document's kept relationships and part names are
// written only as a package can hold them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "io/native/native_file.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/xlsx_fixture.h"

namespace brivane::cli::testing {
namespace {

using io::fixture::typedRelationshipsXml;
using io::fixture::worksheetXml;
using io::fixture::XlsxFixture;

constexpr std::string_view kItem = "customXml/item1.xml";
constexpr std::string_view kPrinter = "xl/printerSettings/printerSettings1.bin";

// One sheet whose page setup names a printer settings part, and custom XML data with its properties.
XlsxFixture keptPartsBook() {
  XlsxFixture book;
  book.sheets = {{"Hoja1", worksheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><f>A1*3</f></c>"
                                        "</row></sheetData><pageSetup orientation=\"landscape\" r:id=\"rId1\"/>")}};
  book.workbookRels = {{"rId9", "customXml", "../customXml/item1.xml"}};
  book.parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      typedRelationshipsXml({{"rId1", "printerSettings", "../printerSettings/printerSettings1.bin"}});
  book.parts[std::string(kPrinter)] = std::string("impresora\0\x01\x02\x03", 13);
  book.parts[std::string(kItem)] = "<datos>" + std::string(3000, 'd') + "</datos>";
  book.parts["customXml/itemProps1.xml"] = "<ds:datastoreItem xmlns:ds=\"x\" ds:itemID=\"{1}\"/>";
  book.parts["customXml/_rels/item1.xml.rels"] = typedRelationshipsXml({{"rId1", "customXmlProps", "itemProps1.xml"}});
  return book;
}

// The entries of a package, by name, with their bytes.
std::map<std::string, std::string> entriesOf(const std::string& zip) {
  std::map<std::string, std::string> out;
  const std::unique_ptr<io::ZipPackage> package = io::ZipPackage::open(zip, io::kXlsxImportZipLimits);
  if (package == nullptr) return out;
  for (const std::string& name : package->entryNames()) out[name] = package->read(name).value_or("(unreadable)");
  return out;
}

// The parts a save gives back as they came.
bool keptPart(const std::string& name) {
  return name.starts_with("customXml/") || name.starts_with("xl/printerSettings/");
}

class CliXlsxKeptParts : public ::testing::Test {
 protected:
  RunResult run(std::vector<std::string> args) { return runCli(args, dir.path()); }
  // The kept parts a document holds, by name, with their bytes.
  std::map<std::string, std::string> documentParts(const std::string& file) {
    std::string text = readBytes(dir / file);
    if (text.starts_with("\x1f\x8b")) text = io::gunzipChecked(text).value();
    const core::Json document = parseJson(text);
    std::map<std::string, std::string> out;
    for (const core::Json& part : document["keptParts"]["parts"].elements()) {
      out[part["name"].asString("")] = part["data"].asString("");
    }
    const core::Json& printers = document["sheets"].at(0)["xlsxSettings"]["printerSettings"];
    for (const auto& [id, data] : printers.members()) out["printer " + id] = data.asString("");
    return out;
  }
  TempDir dir;
};

// A kept part whose bytes do not match the CRC-32 both its headers give (which only inflating it
// tells, so opening it says nothing): every save elsewhere leaves it out with one warning that names
// it and writes everything else, each kept part byte for byte; a save over the input refuses, naming
// it, and leaves the file as it was.
TEST_F(CliXlsxKeptParts, APartDamagedInTheFileIsLeftOutOfEverySave) {
  for (const std::string_view part : {kItem, kPrinter}) {
    const XlsxFixture book = keptPartsBook();
    const std::string zip = book.zipWithDamagedPart(part);
    writeBytes(dir / "libro.xlsx", zip);
    const std::string warning = "warning: Parte " + std::string(part) + " ilegible en el archivo de origen: descartada\n";

    const RunResult info = run({"info", "libro.xlsx"});
    EXPECT_EQ(info.code, 0) << part;
    EXPECT_EQ(info.out.find(std::string(part)), std::string::npos) << info.out;

    const RunResult elsewhere = run({"recalc", "libro.xlsx", "--out", "nuevo.xlsx"});
    ASSERT_EQ(elsewhere.code, 0) << part << ": " << elsewhere.err;
    EXPECT_EQ(elsewhere.err, warning);
    const std::map<std::string, std::string> saved = entriesOf(readBytes(dir / "nuevo.xlsx"));
    EXPECT_FALSE(saved.contains(std::string(part))) << part;
    for (const auto& [name, bytes] : book.parts) {
      if (keptPart(name) && name != part) {
        EXPECT_EQ(saved.at(name), bytes) << part << ": " << name;
      }
    }
    EXPECT_EQ(run({"eval", "nuevo.xlsx", "B1"}).out, "6\n");

    for (const char* document : {"libro.json", "libro.brivane"}) {
      const RunResult convert = run({"convert", "libro.xlsx", document});
      ASSERT_EQ(convert.code, 0) << document << ": " << convert.err;
      EXPECT_EQ(convert.err, warning) << document;
      const std::map<std::string, std::string> parts = documentParts(document);
      EXPECT_EQ(parts.size(), 3u) << document << " " << part;
      EXPECT_FALSE(parts.contains(std::string(part))) << document;
      // Read again, the document gives back every other part as it came.
      ASSERT_EQ(run({"convert", document, "otra.xlsx"}).code, 0) << document;
      const std::map<std::string, std::string> again = entriesOf(readBytes(dir / "otra.xlsx"));
      for (const auto& [name, bytes] : book.parts) {
        if (keptPart(name) && name != part) {
          EXPECT_EQ(again.at(name), bytes) << document << ": " << name;
        }
      }
    }

    for (const std::vector<std::string>& over : {std::vector<std::string>{"recalc", "libro.xlsx"},
                                                 std::vector<std::string>{"convert", "libro.xlsx", "libro.xlsx"}}) {
      const RunResult refused = run(over);
      EXPECT_EQ(refused.code, 1) << over.size();
      EXPECT_NE(refused.err.find("error: 'libro.xlsx' would not be saved whole: its part " + std::string(part) +
                                 " would be left out; "),
                std::string::npos)
          << refused.err;
      EXPECT_EQ(readBytes(dir / "libro.xlsx"), zip) << part;
    }
  }
}

// What the headers tell without inflating is said on opening: a kept part whose local header gives
// another CRC-32 than the directory is left out, `info` says so, a save over the input refuses before
// anything is written, and one elsewhere writes the rest.
TEST_F(CliXlsxKeptParts, WhatTheHeadersTellIsSaidOnOpening) {
  const XlsxFixture book = keptPartsBook();
  std::string zip = book.zip();
  const std::size_t local = io::fixture::localHeaderOffsetOf(book.entries(), kPrinter);
  zip[local + 14] = static_cast<char>(zip[local + 14] ^ 0x55);  // the local header's CRC-32
  writeBytes(dir / "libro.xlsx", zip);
  const std::string said = "Parte " + std::string(kPrinter) +
                           " ilegible: descartada; la configuración de impresora de la hoja \"Hoja1\" no se conserva\n";
  const std::string warning = "warning: " + said;
  const RunResult info = run({"info", "libro.xlsx"});
  EXPECT_EQ(info.code, 0);
  EXPECT_NE(info.out.find("warnings: 1\n  " + said), std::string::npos) << info.out;
  const RunResult over = run({"recalc", "libro.xlsx"});
  EXPECT_EQ(over.code, 1);
  EXPECT_EQ(over.err, warning + "error: 'libro.xlsx' was not loaded whole: its part " + std::string(kPrinter) +
                          " was left out; use --out to save the result elsewhere\n");
  EXPECT_EQ(readBytes(dir / "libro.xlsx"), zip);
  const RunResult elsewhere = run({"recalc", "libro.xlsx", "--out", "nuevo.xlsx"});
  ASSERT_EQ(elsewhere.code, 0) << elsewhere.err;
  const std::map<std::string, std::string> saved = entriesOf(readBytes(dir / "nuevo.xlsx"));
  EXPECT_FALSE(saved.contains(std::string(kPrinter)));
  EXPECT_EQ(saved.at(std::string(kItem)), book.parts.at(std::string(kItem)));
}

// A worksheet whose page breaks and ignored errors carry one attribute that names a 2 MiB kept part:
// the document holds the attributes as they were and the part once, and gives them all back.
TEST_F(CliXlsxKeptParts, AnAttributeNamingAPartStaysAnAttribute) {
  XlsxFixture book = keptPartsBook();
  std::string breaks;
  std::string ignored;
  for (int i = 1; i <= 101; ++i) breaks += "<brk id=\"" + std::to_string(i) + "\" keptPart=\"customXml/item1.xml\"/>";
  for (int i = 1; i <= 100; ++i) {
    ignored += "<ignoredError sqref=\"C" + std::to_string(i) + "\" keptPart=\"customXml/item1.xml\"/>";
  }
  book.sheets = {{"Hoja1", worksheetXml("<sheetData/><rowBreaks count=\"101\">" + breaks + "</rowBreaks><ignoredErrors>" +
                                        ignored + "</ignoredErrors>")}};
  book.parts[std::string(kItem)] = "<datos>" + io::fixture::pseudoText(2 << 20) + "</datos>";
  book.parts.erase("xl/worksheets/_rels/sheet1.xml.rels");
  book.parts.erase(std::string(kPrinter));
  writeBytes(dir / "libro.xlsx", book.zip());
  ASSERT_EQ(run({"convert", "libro.xlsx", "libro.json"}).code, 0);
  const std::string text = readBytes(dir / "libro.json");
  EXPECT_LT(text.size(), 4'000'000u);  // the part's base64 once, 2.8 MB
  ASSERT_EQ(run({"convert", "libro.json", "otra.xlsx"}).code, 0);
  const std::map<std::string, std::string> saved = entriesOf(readBytes(dir / "otra.xlsx"));
  const std::string& sheet = saved.at("xl/worksheets/sheet1.xml");
  std::size_t attributes = 0;
  for (std::size_t at = sheet.find("keptPart=\"customXml/item1.xml\""); at != std::string::npos;
       at = sheet.find("keptPart=\"customXml/item1.xml\"", at + 1)) {
    ++attributes;
  }
  EXPECT_EQ(attributes, 201u);
  EXPECT_EQ(saved.at(std::string(kItem)), book.parts.at(std::string(kItem)));
}

// A document's kept relationship of a type no kept part has (a second main document) is left out with
// the warning of parts left out; a part named by a megabyte of characters is left out with one that
// says why. The package holds one main-document relationship, as python's zipfile and XML reader see.
TEST_F(CliXlsxKeptParts, ADocumentsKeptPartsAreWrittenAsAPackageCanHoldThem) {
  const std::string longName = "customXml/" + std::string(1 << 20, 'n') + ".xml";
  const std::string types = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string document =
      R"({"version":1,"sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"n","v":1,"f":null,"s":0}}}],)"
      R"("keptParts":{"relationships":[)"
      R"({"source":"package","type":")" + types + R"(officeDocument","target":"customXml/item1.xml"},)"
      R"({"source":"workbook","type":")" + types + R"(customXml","target":"customXml/item1.xml"}],)"
      R"("parts":[{"name":"customXml/item1.xml","contentType":"application/xml","data":"PGRhdG9zLz4="},)"
      R"({"name":")" + longName + R"(","contentType":"application/xml","data":"PGRhdG9zLz4="}]}})";
  writeBytes(dir / "libro.json", document);
  const RunResult convert = run({"convert", "libro.json", "libro.xlsx"});
  ASSERT_EQ(convert.code, 0) << convert.err;
  EXPECT_EQ(convert.err, "warning: Una parte conservada del archivo no se exporta: su nombre (customXml/" +
                             std::string(190, 'n') + "…) pasa de 65.535 bytes, el máximo de un archivo .xlsx\n"
                             "warning: Una parte conservada del archivo no es válida y no se exporta: customXml/item1.xml\n");
  const std::string listed = runPython(dir.path(),
                                       "import sys, zipfile\n"
                                       "import xml.etree.ElementTree as ET\n"
                                       "z = zipfile.ZipFile(sys.argv[1])\n"
                                       "ns = '{http://schemas.openxmlformats.org/package/2006/relationships}'\n"
                                       "def rels(part):\n"
                                       "    return sorted(r.get('Type').rsplit('/', 1)[1] + ' ' + r.get('Target')\n"
                                       "                  for r in ET.fromstring(z.read(part)).iter(ns + 'Relationship'))\n"
                                       "print(rels('_rels/.rels'))\n"
                                       "print([r for r in rels('xl/_rels/workbook.xml.rels') if 'customXml' in r])\n"
                                       "print(z.read('customXml/item1.xml').decode())\n",
                                       {"libro.xlsx"});
  EXPECT_EQ(listed,
            "['core-properties docProps/core.xml', 'extended-properties docProps/app.xml', 'officeDocument xl/workbook.xml']\n"
            "['customXml ../customXml/item1.xml']\n"
            "<datos/>\n");
}

}  // namespace
}  // namespace brivane::cli::testing
