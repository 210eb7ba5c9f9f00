#include "io/xlsx/write/sheet_parts.h"

#include <algorithm>

#include "core/ascii.h"
#include "io/xlsx/kept_sheet_settings.h"
#include "io/xlsx/package/part_names.h"
#include "io/xlsx/warning_list.h"
#include "io/xlsx/write/comments.h"
#include "io/xlsx/write/kept_parts.h"
#include "io/xlsx/write/page_setup.h"
#include "io/xlsx/write/tables.h"
#include "io/xlsx/write/text.h"
#include "io/xlsx/write/workbook.h"
#include "model/page_setup_read.h"
#include "model/workbook.h"

namespace brivane::io {
namespace {

using core::Json;

constexpr std::string_view kRelsNamespace = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The relationships of one worksheet, numbered from rId1.
class SheetRels {
 public:
  std::string add(std::string_view type, const std::string& target) {
    std::string id = "rId" + std::to_string(++count_);
    text_ += "<Relationship Id=\"" + id + "\" Type=\"" + std::string(kRelTypes) + std::string(type) + "\" Target=\"" +
             target + "\"/>";
    return id;
  }
  std::string part() const {
    if (count_ == 0) return {};
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"" +
           std::string(kRelsNamespace) + "\">" + text_ + "</Relationships>";
  }

 private:
  std::int32_t count_ = 0;
  std::string text_;
};

// The name a warning gives a table: its name, else its id, else "?".
std::string tableLabel(const Json& table) {
  const Json& name = table["name"];
  if (name.kind() == Json::Kind::String && !name.stringValue().empty()) return name.stringValue();
  const Json* id = nonNullMember(table, "id");
  const std::string text = id != nullptr ? jsonScalarText(*id) : std::string();
  return text.empty() ? std::string("?") : text;
}

// Whether the model already holds exactly this text at the header cell.
bool holdsText(const model::Sheet& sheet, std::int32_t row, std::int32_t col, const std::string& text) {
  const model::Cell* cell = sheet.findCell(row, col);
  if (cell == nullptr || cell->type != model::CellType::Text || (cell->formula && !cell->formula->empty())) return false;
  const std::string* held = std::get_if<std::string>(&cell->value);
  return held != nullptr && *held == text;
}

// Writing the column's name over an empty header cell (or one holding only a style) loses nothing; over a
// value or a formula other than the name it does.
bool holdsSomething(const model::Sheet& sheet, std::int32_t row, std::int32_t col) {
  const model::Cell* cell = sheet.findCell(row, col);
  return cell != nullptr && (cell->type != model::CellType::Empty || (cell->formula && !cell->formula->empty()));
}

void writeNotes(const model::Sheet& sheet, XlsxPartCounters& counters, XlsxWarningList* warnings, SheetRels& rels,
                XlsxSheetParts& out) {
  if (sheet.comments.kind() != Json::Kind::Object || sheet.comments.empty()) return;
  const std::int32_t k = counters.nextComments++;
  const std::string number = std::to_string(k);
  const SheetNotes notes = collectSheetNotes(sheet.comments);
  out.parts.push_back({"xl/comments" + number + ".xml", writeCommentsPart(notes)});
  out.parts.push_back({"xl/drawings/vmlDrawing" + number + ".vml", writeVmlDrawing(notes, k)});
  out.contentTypeOverrides.emplace_back("/xl/comments" + number + ".xml",
                                        "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml");
  out.hasVml = true;
  rels.add("comments", "../comments" + number + ".xml");
  out.legacyDrawing = "<legacyDrawing r:id=\"" + rels.add("vmlDrawing", "../drawings/vmlDrawing" + number + ".vml") + "\"/>";
  if (notes.hadReplies) appendWarningOnce(warnings, "Las respuestas de los comentarios se exportan dentro del texto de la nota");
  if (notes.merged) appendWarningOnce(warnings, "Varias notas de una celda se exportan como una sola");
}

// One warning for each table written under another name than its own; where its references follow it
// and a formula calls INDIRECT, the texts INDIRECT reads, which do not, are named as lost.
void warnTableRenamed(const Json& table, const XlsxTableNamer::Named& named, bool indirect, XlsxWarningList* warnings) {
  const Json& member = table["name"];
  if (named.why == XlsxTableNamer::Why::Kept || member.kind() != Json::Kind::String || member.stringValue().empty()) {
    return;
  }
  std::string text = "La tabla \"" + member.stringValue() + "\" se exporta como \"" + named.name + "\" (" +
                     std::string(tableRenameReason(named.why)) + ")";
  if (!named.followed) {
    appendWarningOnce(warnings, std::move(text));
  } else if (!indirect) {
    appendWarningOnce(warnings, text + ": las fórmulas la siguen");
  } else {
    leaveOutOnce(warnings, LeftOut{LeftOut::Kind::RenamedTables, {}, {}},
                 text + ": las fórmulas la siguen, pero no los textos que lee INDIRECTO");
  }
}

void writeTables(const model::Sheet& sheet, XlsxPartCounters& counters, XlsxWarningList* warnings, SheetRels& rels,
                 XlsxSheetParts& out) {
  if (sheet.tables.kind() != Json::Kind::Array) return;
  std::vector<core::Range> written;
  std::string elements;
  bool headersChanged = false;
  bool headersLost = false;
  const auto& tables = sheet.tables.elements();
  for (std::size_t index = 0; index < tables.size(); ++index) {
    const Json& table = tables[index];
    const std::int32_t number = counters.nextTable;
    TablePart part = writeTablePart(sheet, table, index, number, counters, written);
    if (part.outcome == TablePart::Outcome::InvalidRange) {
      leaveOutOnce(warnings, LeftOut{LeftOut::Kind::UnwrittenTables, {}, {}},
                   "Una tabla con un rango no válido no se exporta: " + tableLabel(table));
      continue;
    }
    if (part.outcome == TablePart::Outcome::Overlaps) {
      leaveOutOnce(warnings, LeftOut{LeftOut::Kind::UnwrittenTables, {}, {}},
                   "Una tabla se superpone a otra y no se exporta: " + tableLabel(table));
      continue;
    }
    ++counters.nextTable;
    warnTableRenamed(table, part.name, counters.indirect, warnings);
    const std::string name = "tables/table" + std::to_string(number) + ".xml";
    out.parts.push_back({"xl/" + name, std::move(part.xml)});
    out.contentTypeOverrides.emplace_back("/xl/" + name,
                                          "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml");
    const Json& range = table["range"];
    out.tableRanges.push_back(range.kind() == Json::Kind::String ? range.stringValue() : std::string());
    elements += "<tablePart r:id=\"" + rels.add("table", "../" + name) + "\"/>";
    written.push_back(part.range);
    for (std::size_t c = 0; c < part.headerNames.size(); ++c) {
      const std::int32_t col = part.range.c1 + static_cast<std::int32_t>(c);
      if (!holdsText(sheet, part.range.r1, col, part.headerNames[c])) {
        headersChanged = true;
        if (holdsSomething(sheet, part.range.r1, col)) headersLost = true;
      }
      out.headerCells.push_back({part.range.r1, col, std::move(part.headerNames[c])});
    }
  }
  if (written.empty()) return;
  out.tableParts = "<tableParts count=\"" + std::to_string(written.size()) + "\">" + elements + "</tableParts>";
  std::sort(out.headerCells.begin(), out.headerCells.end(), [](const XlsxHeaderCell& a, const XlsxHeaderCell& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  if (headersLost) {
    leaveOutOnce(warnings, LeftOut{LeftOut::Kind::TableHeaders, {}, {}},
                 "Los encabezados de una tabla se han ajustado a los nombres de sus columnas");
  } else if (headersChanged) {
    appendWarningOnce(warnings, "Los encabezados de una tabla se han ajustado a los nombres de sus columnas");
  }
}

constexpr std::string_view kPrinterSettingsFolder = "xl/printerSettings/";

// The name a kept printer settings part came under, when the writer can write it back so: a plain
// file name (letters, digits, "_", "-", ".") in the printer settings folder, where nothing else the
// writer makes can stand. None for a part of a workbook document, which holds its bytes alone.
std::optional<std::string> keptPrinterSettingsName(const Json& content) {
  const std::string* stored = model::keptPartReferenced(content);
  if (stored == nullptr || !stored->starts_with(kPrinterSettingsFolder)) return std::nullopt;
  const std::string_view file = std::string_view(*stored).substr(kPrinterSettingsFolder.size());
  const bool plain = !file.empty() && file.front() != '.' && std::all_of(file.begin(), file.end(), [](char c) {
    return core::isAsciiLetter(c) || core::isAsciiDigit(c) || c == '_' || c == '-' || c == '.';
  });
  return plain ? std::optional<std::string>(*stored) : std::nullopt;
}

// The path a printer settings part is written under: the name it came under while no part written
// before took it, else the next "printerSettingsN.bin" that no part takes or keeps.
std::string printerSettingsPath(const Json& content, XlsxPartCounters& counters) {
  if (const std::optional<std::string> kept = keptPrinterSettingsName(content)) {
    if (counters.printerSettingsWritten.insert(partKey(*kept)).second) return *kept;
  }
  for (;;) {
    std::string path = std::string(kPrinterSettingsFolder) + "printerSettings" +
                       std::to_string(counters.nextPrinterSettings++) + ".bin";
    const std::string key = partKey(path);
    if (!counters.printerSettingsReserved.contains(key) && counters.printerSettingsWritten.insert(key).second) {
      return path;
    }
  }
}

// The printer settings parts the file the sheet was read from held, written back as they were (copied
// from that file when the workbook's source holds them), under the names they came under; one that
// cannot be is left out with a warning, and the page setup that named it names none.
void writePrinterSettings(const model::Sheet& sheet, const model::KeptPartSource* source, XlsxPartCounters& counters,
                          SheetRels& rels, XlsxSheetParts& out, XlsxWarningList* warnings) {
  for (const auto& [id, content] : KeptSheetSettings(sheet).printerSettings()) {
    const std::string path = printerSettingsPath(*content, counters);
    std::optional<XlsxPart> part = keptPartContent(path, *content, source, warnings);
    if (!part) {
      counters.printerSettingsWritten.erase(partKey(path));
      continue;
    }
    out.parts.push_back(std::move(*part));
    out.contentTypeOverrides.emplace_back("/" + path, std::string(kPrinterSettingsContentType));
    out.keptRelationshipIds[id] = rels.add("printerSettings", "../" + path.substr(3));
  }
}

}  // namespace

void reserveKeptPrinterSettingsNames(const model::Workbook& workbook, XlsxPartCounters& counters) {
  for (const model::Sheet* sheet : workbook.sheets()) {
    for (const auto& [id, content] : KeptSheetSettings(*sheet).printerSettings()) {
      if (const std::optional<std::string> kept = keptPrinterSettingsName(*content)) {
        counters.printerSettingsReserved.insert(partKey(*kept));
      }
    }
  }
}

XlsxSheetParts writeXlsxSheetParts(const model::Sheet& sheet, XlsxPartCounters& counters, XlsxWarningList* warnings,
                                   const model::Workbook* workbook) {
  XlsxSheetParts out;
  out.sheetPr = writeXlsxPageSetupProperties(sheet);
  if (sheet.pageSetup.kind() == Json::Kind::Object) {
    const model::PageSetup setup = model::pageSetupOf(sheet);
    if (setup.printArea) {
      // An area may name its own sheet; the file's names it by the sheet they belong to.
      const model::PrintAreaRead read = model::readPrintArea(*setup.printArea, sheet, workbook);
      std::string area = read.range ? absoluteRangeRef(core::rangeText(*read.range)) : std::string();
      if (!area.empty()) {
        out.printArea = std::move(area);
      } else {
        appendWarningOnce(warnings, model::unusedPrintAreaWarning(*setup.printArea, sheet.name, read, "no se exporta"));
      }
    }
    if (const auto rows = model::parseTitleRows(setup.titleRows)) {
      out.printTitles = "$" + std::to_string(rows->first) + ":$" + std::to_string(rows->last);
    }
  }
  SheetRels rels;
  writeNotes(sheet, counters, warnings, rels, out);
  writeTables(sheet, counters, warnings, rels, out);
  writePrinterSettings(sheet, workbook != nullptr ? workbook->keptSource.get() : nullptr, counters, rels, out, warnings);
  out.pageSetupXml = writeXlsxPageSetup(sheet, KeptIds{&out.keptRelationshipIds, nullptr});
  out.rels = rels.part();
  return out;
}

}  // namespace brivane::io
