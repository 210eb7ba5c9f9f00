/*
 * Builds the package-level XML of an .xlsx as strings: the content type list, the root
 * relationships, the two document property parts and the theme. Each writer returns its whole part
 * and shares no state with the others, apart from the core properties taking their time from the
 * timestamp function. What binds them is names: the relationship targets and the declared content
 * types must agree with the names the parts are packed under. Values kept from the workbook's
 * source file are added beside the fixed ones, or replace the defaults.
 */
#include "io/xlsx/write/package_parts.h"

#include "core/local_time.h"
#include "io/common/iso_datetime.h"
#include "io/xlsx/document_parts.h"
#include "io/xml/writer.h"

namespace brivane::io {
namespace {

// Ends with the dot, so callers append only the tail, such as "styles+xml".
constexpr std::string_view kSheetMl = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// `part` is an absolute name with its leading slash, unlike the relationship targets further down,
// which are relative to the package root.
void override(XmlWriter& xml, std::string_view part, std::string_view type) {
  xml.emptyElement("Override", {{"PartName", part}, {"ContentType", type}});
}

}  // namespace

// The worksheet names are generated from `sheetCount`, not read from `parts`, so it must equal the
// number of worksheets packed. `parts` contributes only what the sheets bring along with them.
std::string writeContentTypesXml(std::size_t sheetCount, bool hasSharedStrings, const std::vector<XlsxSheetParts>& parts,
                                 const XlsxKeptParts& kept) {
  XmlWriter xml;
  xml.declaration(true);
  xml.startElement("Types", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/content-types"}});
  xml.emptyElement("Default", {{"Extension", "rels"}, {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
  xml.emptyElement("Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
  // An extension may have only one Default, so the sheets are folded into a single flag instead of
  // each writing its own.
  bool hasVml = false;
  for (const XlsxSheetParts& sheet : parts) hasVml = hasVml || sheet.hasVml;
  if (hasVml) {
    xml.emptyElement("Default", {{"Extension", "vml"}, {"ContentType", "application/vnd.openxmlformats-officedocument.vmlDrawing"}});
  }
  override(xml, "/xl/workbook.xml", std::string(kSheetMl) + "sheet.main+xml");
  const std::string worksheet = std::string(kSheetMl) + "worksheet+xml";
  // Numbering starts at 1: a count of 2 declares sheet1.xml and sheet2.xml.
  for (std::size_t n = 1; n <= sheetCount; ++n) override(xml, "/xl/worksheets/sheet" + std::to_string(n) + ".xml", worksheet);
  override(xml, "/xl/styles.xml", std::string(kSheetMl) + "styles+xml");
  if (hasSharedStrings) override(xml, "/xl/sharedStrings.xml", std::string(kSheetMl) + "sharedStrings+xml");
  override(xml, "/xl/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml");
  override(xml, "/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
  override(xml, "/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
  // A part may be declared only once and nothing here drops duplicates, so these names must differ
  // from the fixed ones above and from each other.
  for (const XlsxSheetParts& sheet : parts) {
    for (const auto& [part, type] : sheet.contentTypeOverrides) override(xml, part, type);
  }
  for (const auto& [part, type] : kept.contentTypeOverrides) override(xml, part, type);
  xml.endElement("Types");
  return xml.take();
}

std::string writePackageRelsXml(const std::vector<XlsxRelationship>& kept) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "officeDocument\" Target=\"xl/workbook.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
      "core-properties\" Target=\"docProps/core.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "extended-properties\" Target=\"docProps/app.xml\"/>";
  // Gives a fragment without a declaration, because it is spliced into the literal text just
  // before the closing tag.
  XmlWriter xml;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // Ids must be unique within the part and rId1 to rId3 are taken above, so kept[0] becomes rId4
    // and kept[1] rId5.
    const std::string id = "rId" + std::to_string(i + 4);
    xml.emptyElement("Relationship", {{"Id", id}, {"Type", kept[i].type}, {"Target", kept[i].target}});
  }
  return out + xml.take() + "</Relationships>";
}

// A timestamp from the options is returned unchecked, so it must already be in the W3CDTF form the
// core properties declare.
std::string exportTimestamp(const XlsxExportOptions& options) {
  if (!options.timestamp.empty()) return options.timestamp;
  // The first 19 characters run to the seconds, as in "2024-01-15T08:30:00"; whatever follows is
  // cut and the UTC mark put in its place.
  return core::utcTimestamp().substr(0, 19) + "Z";
}

std::string writeCorePropsXml(const model::Workbook& workbook, const XlsxExportOptions& options) {
  // Read once, so that a workbook without a usable creation date gets exactly the same created and
  // modified time.
  const std::string modified = exportTimestamp(options);
  std::string created = modified;
  // Going through the serial rewrites the stored date in one uniform form. The "Z" is only
  // appended, so the parsed value is taken to be UTC already.
  if (const std::optional<double> serial = parseIsoDateTime(workbook.createdAt)) {
    created = formatIsoDateTime(serialToDateTime(*serial), true) + "Z";
  }
  XmlWriter xml;
  xml.declaration(true);
  xml.startElement("cp:coreProperties",
                   {{"xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
                    {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
                    {"xmlns:dcterms", "http://purl.org/dc/terms/"},
                    {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"}});
  // Any kept object, even an empty one, turns off the defaults below: a file that had no title
  // does not gain the workbook's name as one.
  const core::Json* kept = workbook.extra.find(kCorePropertiesMember);
  if (kept != nullptr && kept->kind() == core::Json::Kind::Object) {
    for (const CoreProperty& property : keptCoreProperties()) {
      // Values that are not strings are skipped. The prefix joined to the name must be one of
      // those declared on the root element, or the XML would not be namespace-valid.
      const core::Json& value = (*kept)[property.name];
      if (value.kind() == core::Json::Kind::String) {
        xml.textElement(std::string(property.prefix) + ":" + std::string(property.name), value.stringValue());
      }
    }
  } else {
    xml.textElement("dc:title", workbook.name);
    xml.textElement("dc:creator", "Brivane");
  }
  // Written whichever branch ran. A core property may appear only once, so the kept list must not
  // include this one or the two dates.
  xml.textElement("cp:lastModifiedBy", "Brivane");
  xml.startElement("dcterms:created", {{"xsi:type", "dcterms:W3CDTF"}});
  xml.text(created);
  xml.endElement("dcterms:created");
  xml.startElement("dcterms:modified", {{"xsi:type", "dcterms:W3CDTF"}});
  xml.text(modified);
  xml.endElement("dcterms:modified");
  xml.endElement("cp:coreProperties");
  return xml.take();
}

std::string writeAppPropsXml(const model::Workbook& workbook) {
  XmlWriter xml;
  xml.declaration(true);
  xml.startElement("Properties", {{"xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"}});
  xml.textElement("Application", "Brivane");
  xml.textElement("DocSecurity", "0");
  // The format demands the shape of two digits, a dot and four digits here.
  xml.textElement("AppVersion", "16.0300");
  const core::Json& kept = workbook.extra[kExtendedPropertiesMember];
  // Written in the list's order, not the workbook's; the list must not repeat the three elements
  // above.
  for (const std::string_view name : keptExtendedProperties()) {
    if (kept[name].kind() == core::Json::Kind::String) xml.textElement(name, kept[name].stringValue());
  }
  xml.endElement("Properties");
  return xml.take();
}

std::string writeThemeXml() {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office\">"
      "<a:themeElements><a:clrScheme name=\"Office\">"
      "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
      "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>";
  // The schema fixes the order of the colours, continuing from dk1 and lt1 above, so the rows
  // cannot be rearranged.
  constexpr std::pair<std::string_view, std::string_view> kColors[] = {
      {"dk2", "44546A"},     {"lt2", "E7E6E6"},     {"accent1", "4472C4"}, {"accent2", "ED7C31"},
      {"accent3", "A5A5A5"}, {"accent4", "FFC000"}, {"accent5", "5B9BD5"}, {"accent6", "70AD47"},
      {"hlink", "0563C1"},   {"folHlink", "954F72"}};
  for (const auto& [name, rgb] : kColors) {
    out += "<a:" + std::string(name) + "><a:srgbClr val=\"" + std::string(rgb) + "\"/></a:" + std::string(name) + ">";
  }
  out +=
      "</a:clrScheme><a:fontScheme name=\"Office\">"
      "<a:majorFont><a:latin typeface=\"Aptos Display\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
      "<a:minorFont><a:latin typeface=\"Aptos\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
      "</a:fontScheme><a:fmtScheme name=\"Office\">";
  // phClr stands for the colour of whichever shape applies the style.
  const std::string solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  // The width is in EMU, 12700 to the point, so 9525 is a 0.75 pt line.
  const std::string line = "<a:ln w=\"9525\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">" + solid + "<a:prstDash val=\"solid\"/></a:ln>";
  const std::string effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
  // The schema requires at least three entries in each of these style lists, hence the same one
  // repeated.
  out += "<a:fillStyleLst>" + solid + solid + solid + "</a:fillStyleLst>";
  out += "<a:lnStyleLst>" + line + line + line + "</a:lnStyleLst>";
  out += "<a:effectStyleLst>" + effect + effect + effect + "</a:effectStyleLst>";
  out += "<a:bgFillStyleLst>" + solid + solid + solid + "</a:bgFillStyleLst>";
  out += "</a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
  return out;
}

}  // namespace brivane::io
