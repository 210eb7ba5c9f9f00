// Small XLSX packages for the reader tests, written part by part: a workbook of named worksheets (or
// any parts at all), with the content types, workbook part and relationships a package needs unless
// the test replaces them.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/xlsx/zip_fixture.h"

namespace brivane::io::fixture {

inline constexpr std::string_view kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline std::string contentTypesXml() {
  return std::string(kXmlHead) +
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>";
}

// A worksheet part around the given content of its root.
inline std::string worksheetXml(std::string_view inner) {
  return std::string(kXmlHead) + "<worksheet xmlns=\"" + std::string(kMainNs) + "\" xmlns:r=\"" +
         std::string(kRelNs) + "\">" + std::string(inner) + "</worksheet>";
}

// A worksheet holding only the given rows.
inline std::string sheetDataXml(std::string_view rows) {
  return worksheetXml("<sheetData>" + std::string(rows) + "</sheetData>");
}

// A relationships part; each relationship's type is the last segment of its Type ("worksheet", "table").
struct FixtureRel {
  std::string id;
  std::string type;
  std::string target;
};
inline std::string typedRelationshipsXml(const std::vector<FixtureRel>& rels) {
  std::string xml = std::string(kXmlHead) +
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const FixtureRel& rel : rels) {
    xml += "<Relationship Id=\"" + rel.id + "\" Type=\"" + std::string(kRelNs) + "/" + rel.type + "\" Target=\"" +
           rel.target + "\"/>";
  }
  return xml + "</Relationships>";
}

inline std::string relationshipsXml(const std::vector<std::pair<std::string, std::string>>& idAndTarget,
                                    std::string_view type = "worksheet") {
  std::vector<FixtureRel> rels;
  for (const auto& [id, target] : idAndTarget) rels.push_back({id, std::string(type), target});
  return typedRelationshipsXml(rels);
}

struct XlsxFixture {
  // Sheet name and worksheet part content; sheet i is xl/worksheets/sheet<i+1>.xml.
  std::vector<std::pair<std::string, std::string>> sheets;
  // Inside <workbook> after <sheets>, such as definedNames.
  std::string workbookExtra;
  // Inside <workbook> before <sheets>, such as workbookPr and bookViews.
  std::string workbookHead;
  // Extra relationships of the workbook part: Id, Type ending, Target.
  std::vector<std::vector<std::string>> workbookRels;
  // Further parts, or replacements of the generated ones (same name).
  std::map<std::string, std::string> parts;

  std::vector<FixtureEntry> entries() const {
    std::map<std::string, std::string> all;
    all["[Content_Types].xml"] = contentTypesXml();
    std::string sheetList;
    std::string rels = std::string(kXmlHead) +
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      sheetList += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
      rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + std::string(kRelNs) + "/worksheet\" Target=\"worksheets/sheet" +
              n + ".xml\"/>";
      all["xl/worksheets/sheet" + n + ".xml"] = sheets[i].second;
    }
    for (const std::vector<std::string>& rel : workbookRels) {
      rels += "<Relationship Id=\"" + rel[0] + "\" Type=\"" + std::string(kRelNs) + "/" + rel[1] + "\" Target=\"" +
              rel[2] + "\"/>";
    }
    all["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    all["xl/workbook.xml"] = std::string(kXmlHead) + "<workbook xmlns=\"" + std::string(kMainNs) + "\" xmlns:r=\"" +
                             std::string(kRelNs) + "\">" + workbookHead + "<sheets>" + sheetList + "</sheets>" +
                             workbookExtra + "</workbook>";
    for (const auto& [name, content] : parts) all[name] = content;
    std::vector<FixtureEntry> out;
    for (auto& [name, content] : all) out.emplace_back(name, content);
    return out;
  }

  std::string zip() const { return buildZip(entries()); }

  // The package with one byte of the named part changed (stored, so the byte is the part's): its
  // CRC-32 no longer matches.
  std::string zipWithDamagedPart(std::string_view part) const {
    std::vector<FixtureEntry> all = entries();
    for (FixtureEntry& entry : all) {
      if (entry.name != part) continue;
      entry.deflate = false;
      entry.rawData = entry.content;
      (*entry.rawData)[entry.content.size() / 2] ^= 0x01;
    }
    return buildZip(all);
  }

  // The package with the worksheet parts of every sheet but the first pointed, in the directory, at the
  // first one's local header: a directory that lies.
  std::string zipWithSheetsAtTheFirst() const {
    std::vector<FixtureEntry> all = entries();
    const std::uint32_t first = localHeaderOffsetOf(all, "xl/worksheets/sheet1.xml");
    for (FixtureEntry& entry : all) {
      if (entry.name.starts_with("xl/worksheets/sheet") && entry.name != "xl/worksheets/sheet1.xml") {
        entry.localHeaderOffset = first;
      }
    }
    return buildZip(all);
  }
};

}  // namespace brivane::io::fixture
