#include "io/xlsx/read/sheet_parts.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "core/ascii.h"
#include "io/common/import_helpers.h"
#include "io/xlsx/package/part_tree.h"
#include "io/xlsx/read/autofilter.h"
#include "io/xlsx/read/left_out_parts.h"
#include "io/xlsx/read/page_setup.h"
#include "io/xlsx/read/sheet_settings.h"
#include "io/xlsx/reference_names.h"
#include "io/xlsx/table_names.h"
#include "model/a1.h"
#include "model/json_merge.h"
#include "model/sheet_objects.h"
#include "model/table_styles.h"

namespace brivane::io {

using core::Json;

namespace {

constexpr std::string_view kTableWarning = "Una tabla de Excel no se pudo leer y se importa como rango plano";
constexpr std::string_view kNotesWarning = "Las notas de una hoja no se pudieron leer y se descartan";

bool isXmlTrue(std::string_view text) { return text == "1" || text == "true"; }

bool jsonFlag(const Json& object, std::string_view key, bool fallback) {
  const Json* value = object.find(key);
  return value != nullptr ? value->asBool(fallback) : fallback;
}


// The leading decimal digits as a number; 0 without digits or past 64 bits.
std::uint64_t leadingDigits(std::string_view text) {
  std::uint64_t value = 0;
  bool any = false;
  for (const char c : text) {
    if (!core::isAsciiDigit(c)) break;
    any = true;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return any ? value : 0;
}

std::string noteText(const XmlNode& comment) {
  std::string text;
  const XmlNode* body = comment.firstChild("text");
  if (body == nullptr) return text;
  for (const XmlNode& child : body->childNodes) {
    if (!child.isElement()) continue;
    if (child.localName == "t") {
      child.appendText(text);
    } else if (child.localName == "r") {
      if (const XmlNode* t = child.firstChild("t")) t->appendText(text);
    }
  }
  return text;
}

std::optional<model::TableFormula> tableFormula(const XmlNode* element) {
  if (element == nullptr) return std::nullopt;
  std::string text = element->text();
  if (isXmlBlank(text)) return std::nullopt;
  return model::TableFormula{std::move(text), element->boolAttribute("array")};
}

// The totals entry and calculated formula of one `tableColumn`; a function this program does not know
// (and a custom one without its formula) reads as none.
model::TableColumnDetails readTableColumnDetails(const XmlNode& column) {
  model::TableColumnDetails details;
  details.totalsLabel = column.attribute("totalsRowLabel");
  details.totalsFunction =
      model::totalsFunctionFromName(column.attribute("totalsRowFunction")).value_or(model::TotalsFunction::None);
  if (details.totalsFunction == model::TotalsFunction::Custom) {
    details.totalsFormula = tableFormula(column.firstChild("totalsRowFormula"));
    if (!details.totalsFormula) details.totalsFunction = model::TotalsFunction::None;
  }
  details.calculatedFormula = tableFormula(column.firstChild("calculatedColumnFormula"));
  return details;
}

// Whether the table is linked to a query or an XML map (by its type or connection, or by a column's
// XML map path when `columns` is set).
bool tableSourceLink(const XmlNode& root, bool columns = true) {
  const std::string type = root.attribute("tableType");
  if ((!type.empty() && type != "worksheet") || root.findAttribute("connectionId") != nullptr) return true;
  if (!columns) return false;
  if (const XmlNode* list = root.firstChild("tableColumns")) {
    for (const XmlNode* column : list->children("tableColumn")) {
      if (column->firstChild("xmlColumnPr") != nullptr) return true;
    }
  }
  return false;
}

std::int64_t cellsStoredIn(const model::Sheet& sheet, const core::Range& range) {
  std::int64_t count = 0;
  sheet.peekEachCellIn(range, [&](std::int32_t, std::int32_t, const model::Cell&) { ++count; });
  return count;
}

}  // namespace

Json readXlsxTablePart(const XmlNode& root, std::vector<std::string>* warnings, std::vector<std::string>* losses) {
  const std::string ref = root.attribute("ref");
  const std::optional<core::Range> range = core::tryParseRange(ref);
  if (!range) return Json();
  std::string name = root.attribute("displayName");
  if (name.empty()) name = root.attribute("name");
  std::string rangeText = core::tryRangeToA1(*range).value_or(ref);
  std::vector<std::string> lost;

  // A table the file gives no style name stays without one: nothing is laid over its cells.
  std::string style;
  bool banded = true;
  model::TableDetails details;
  if (const XmlNode* info = root.firstChild("tableStyleInfo")) {
    const std::string styleName = info->attribute("name");
    if (!styleName.empty() && model::findTableStyle(styleName).name == styleName) {
      style = styleName;
    } else if (!styleName.empty()) {
      style = "TableStyleMedium2";
      if (warnings != nullptr) {
        appendUnique(*warnings, "Estilo de tabla \"" + styleName + "\" no disponible: la tabla usa " + style);
      }
    }
    if (const std::string* stripes = info->findAttribute("showRowStripes")) banded = isXmlTrue(*stripes);
    details.firstColumn = isXmlTrue(info->attribute("showFirstColumn"));
    details.lastColumn = isXmlTrue(info->attribute("showLastColumn"));
    details.columnStripes = isXmlTrue(info->attribute("showColumnStripes"));
  }
  details.comment = root.attribute("comment");
  const bool headerRow = root.attribute("headerRowCount") != "0";
  const std::string totals = root.attribute("totalsRowCount");
  const bool totalRow = !totals.empty() && totals != "0";
  // A table filled by a query or from an XML map keeps its cells; the link to its source goes.
  const std::string type = root.attribute("tableType");
  if (tableSourceLink(root, false)) {
    lost.emplace_back(type == "xml" ? "su vínculo con un mapa XML" : "su consulta de datos externos");
  }
  bool extension = root.firstChild("extLst") != nullptr;
  Json cols = Json::array();
  if (const XmlNode* columns = root.firstChild("tableColumns")) {
    for (const XmlNode* column : columns->children("tableColumn")) {
      cols.pushBack(column->attribute("name"));
      model::TableColumnDetails& kept = details.columns.emplace_back(readTableColumnDetails(*column));
      const std::string function = column->attribute("totalsRowFunction");
      // A custom function without its formula (as some writers leave it) has nothing to lose: the
      // totals cell holds its own formula.
      if (!function.empty() && function != "none" && function != "custom" &&
          kept.totalsFunction == model::TotalsFunction::None) {
        lost.push_back("la función de totales \"" + function + "\" de la columna " + std::to_string(cols.size()));
      }
      if (column->firstChild("xmlColumnPr") != nullptr) lost.emplace_back("su vínculo con un mapa XML");
      extension = extension || column->firstChild("extLst") != nullptr;
    }
  }
  if (extension) lost.emplace_back("datos de una extensión del archivo");
  Json filters;
  if (const XmlNode* autoFilter = root.firstChild("autoFilter")) {
    XlsxWarningList filterWarnings;
    filters = readXlsxAutoFilter(*autoFilter, filterWarnings)["filters"];
    if (warnings != nullptr) {
      for (std::string& text : filterWarnings.take()) appendUnique(*warnings, std::move(text));
    }
  }
  if (root.firstChild("sortState") != nullptr && warnings != nullptr) {
    appendUnique(*warnings, "Criterio de ordenación del autofiltro descartado");
  }
  Json table = Json::object();
  table.set("id", "");
  table.set("name", name);
  table.set("range", rangeText);
  table.set("style", style);
  table.set("headerRow", headerRow);
  table.set("bandedRows", banded);
  table.set("totalRow", totalRow);
  table.set("firstCol", false);
  table.set("lastCol", false);
  table.set("cols", std::move(cols));
  setTableDetails(table, details);  // the two options in their places, what else the table has after them
  if (filters.kind() == Json::Kind::Object && !filters.empty()) table.set("filters", std::move(filters));
  if (losses != nullptr) {
    for (std::string& loss : lost) appendUnique(*losses, std::move(loss));
  }
  return table;
}

void applyImportedTableStyle(model::Sheet& sheet, const Json& table) {
  const std::optional<core::Range> parsed = core::tryParseRange(table["range"].asString(""));
  if (!parsed || table["style"].asString("").empty()) return;
  const core::Range range = parsed->normalized();
  model::TableOptions options;
  options.headerRow = jsonFlag(table, "headerRow", true);
  options.bandedRows = jsonFlag(table, "bandedRows", true);
  options.totalRow = jsonFlag(table, "totalRow", false);
  const model::TableStyle& style = model::findTableStyle(table["style"].asString(""));
  for (const model::TableStylePatch& group : model::applyTableStyle(range, style, options, false)) {
    // Cells that share a style share its merge with this patch.
    std::unordered_map<std::int32_t, std::int32_t> merged;
    for (const core::Range& patchRange : group.ranges) {
      const core::Range area = patchRange.normalized();
      for (std::int32_t row = area.r1; row <= area.r2; ++row) {
        for (std::int32_t col = area.c1; col <= area.c2; ++col) {
          const model::Cell* existing = sheet.findCell(row, col);
          const std::int32_t old = existing != nullptr ? existing->styleIndex : 0;
          auto found = merged.find(old);
          if (found == merged.end()) {
            const auto index = static_cast<std::int32_t>(
                sheet.styles.intern(core::mergeJson(sheet.styles.at(static_cast<std::size_t>(old)), group.style)));
            found = merged.emplace(old, index).first;
          }
          model::Cell cell = existing != nullptr ? *existing : model::Cell::empty();
          cell.styleIndex = found->second;
          sheet.setCell(row, col, std::move(cell));
        }
      }
    }
  }
}

namespace {

// Sets a member of an object whose members `at` indexes by key: a sheet's notes may be hundreds of
// thousands, and a search of the object for each would make reading them quadratic.
void setMember(Json& object, std::unordered_map<std::string, std::size_t>& at, const std::string& key, Json value) {
  const auto [found, added] = at.try_emplace(key, object.size());
  if (added) {
    object.objectMembers().emplace_back(key, std::move(value));
  } else {
    object.objectMembers()[found->second].second = std::move(value);
  }
}

}  // namespace

Json readXlsxCommentsPart(const XmlNode& root) {
  std::vector<std::string> authors;
  if (const XmlNode* list = root.firstChild("authors")) {
    for (const XmlNode* author : list->children("author")) authors.push_back(author->text());
  }
  Json notes = Json::object();
  const XmlNode* comments = root.firstChild("commentList");
  if (comments == nullptr) return notes;
  std::unordered_map<std::string, std::size_t> at;  // a cell's member: a later note of a cell replaces it
  for (const XmlNode* comment : comments->children("comment")) {
    auto ref = core::parseCellRef(comment->attribute("ref"));
    if (!ref.ok()) continue;
    const std::string key = core::columnLetters(ref.value().col) + std::to_string(ref.value().row);
    std::string text = noteText(*comment);
    const std::uint64_t authorId = leadingDigits(comment->attribute("authorId"));
    const std::string author = authorId < authors.size() ? authors[authorId] : std::string();
    if (!author.empty() && text.starts_with(author + ":\n")) text.erase(0, author.size() + 2);
    Json note{{"author", author}, {"text", std::move(text)}, {"resolved", false}, {"kind", "note"}};
    setMember(notes, at, key, std::move(note));
  }
  return notes;
}

void readXlsxSheetParts(const XmlNode& worksheet, std::string_view sheetPath, ZipPackage& package, model::Sheet& sheet,
                        XlsxWarningList& warnings, std::int64_t maxCells, ReadLedger& ledger) {
  Json pageSetup = readXlsxPageSetup(worksheet);
  if (pageSetup.kind() == Json::Kind::Object) sheet.pageSetup = std::move(pageSetup);
  const std::string sheetName = "\"" + sheet.name + "\"";
  if (hasCustomHeaderFooter(worksheet)) {
    warnings.add("Encabezados o pies de página personalizados: se conservan al guardar, pero este programa imprime "
                 "los predeterminados");
  }
  if (const std::vector<std::string> unused = printSettingsLeftOut(worksheet); !unused.empty()) {
    std::string text = "Hoja " + sheetName + ": ajustes de impresión que se conservan al guardar, pero que este "
                       "programa no aplica al imprimir: ";
    for (std::size_t i = 0; i < unused.size(); ++i) text += (i > 0 ? "; " : "") + unused[i];
    warnings.add(std::move(text));
  }
  const auto leavePartOut = [&](std::string_view path, const PartProblem& problem, const std::string& loss) {
    warnings.add(leftOutPartWarning(path, problem, loss));
    warnings.leaveOut(LeftOut::part(std::string(path)));
    ledger.leftOut(path);
  };

  const std::string relsPath = sheetRelsPath(sheetPath);
  const PartTree rels = readPartTree(package, relsPath);
  if (rels.fault) {
    // What the relationships led to is not known; tables and notes are what the sheet would have held.
    leavePartOut(relsPath, rels, "las tablas y notas de la hoja " + sheetName + " no se importan");
    return;
  }
  if (rels.root == nullptr) return;
  const std::vector<PackageRelationship> listed = readRelationships(*rels.root, sheetPath);
  ledger.readRelationshipsOf(sheetPath, listed);
  std::map<std::string, PackageRelationship> relationships;
  for (const PackageRelationship& rel : listed) {
    if (!rel.external) relationships.insert_or_assign(rel.id, rel);
  }
  // A printer settings part is kept where it is, named by its entry, and copied by a save that writes it.
  std::vector<std::pair<std::string, PartFault>> unkept;
  const auto printerPart = [&](std::string_view id) -> const std::string* {
    const auto rel = relationships.find(std::string(id));
    const bool printer = rel != relationships.end() && rel->second.type.ends_with("/printerSettings");
    return printer ? &rel->second.target : nullptr;
  };
  const std::vector<std::string> printersTooLarge = keepPrinterSettings(
      sheet,
      [&](std::string_view id) -> std::optional<std::uint64_t> {
        const std::string* part = printerPart(id);
        return part != nullptr ? package.entrySize(*part) : std::nullopt;
      },
      [&](std::string_view id) -> std::optional<std::string> {
        const std::string* part = printerPart(id);
        std::optional<ZipEntryRef> entry = part != nullptr ? package.reserveEntry(*part) : std::nullopt;
        if (entry) return std::move(entry->name);
        // Past what the caps leave, or not where the directory says: said below, like one too large.
        if (part != nullptr) {
          if (const std::optional<PartFault> fault = failedReadFault(package, *part)) unkept.emplace_back(*part, *fault);
        }
        return std::nullopt;
      });
  // Printer settings no setting names were looked at too: nothing uses them, so nothing is lost.
  for (const auto& [id, rel] : relationships) {
    if (rel.type.ends_with("/printerSettings")) ledger.read(rel.target, sheet.name);
  }
  for (const std::string& id : printersTooLarge) {
    const std::string& path = relationships.at(id).target;
    warnings.add("Configuración de impresora de la hoja " + sheetName + " (parte " + path +
                 ") descartada: pasa de 1 MiB");
    warnings.leaveOut(LeftOut::part(path));
    ledger.leftOut(path);
  }
  for (const auto& [path, fault] : unkept) {
    warnings.add(leftOutPartWarning(path, fault, "la configuración de impresora de la hoja " + sheetName + " no se conserva"));
    warnings.leaveOut(LeftOut::part(path));
    ledger.leftOut(path);
  }

  if (const XmlNode* parts = worksheet.firstChild("tableParts")) {
    const std::string plainRange = "la tabla se importa como rango plano en la hoja " + sheetName;
    for (const XmlNode* part : parts->children("tablePart")) {
      const std::string* id = part->findAttribute("id");
      const auto rel = id != nullptr ? relationships.find(*id) : relationships.end();
      if (rel == relationships.end()) {
        warnings.add(std::string(kTableWarning));
        continue;
      }
      const PartTree tablePart = readPartTree(package, rel->second.target);
      if (tablePart.fault) {
        leavePartOut(rel->second.target, tablePart, plainRange);
        continue;
      }
      std::vector<std::string> losses;
      std::vector<std::string> tableWarnings;
      // A part of another kind named as a table is not one: the account takes it for what it holds.
      Json table = tablePart.root != nullptr && tablePart.root->localName == "table"
                       ? readXlsxTablePart(*tablePart.root, &tableWarnings, &losses)
                       : Json();
      warnings.addAll(tableWarnings);
      if (table.kind() != Json::Kind::Object) {
        warnings.add(std::string(kTableWarning));
        continue;
      }
      if (const auto range = core::tryParseRange(table["range"].asString(""))) {
        // Styling the table would store a cell in each of its positions: one whose cells would pass the
        // limit keeps the sheet's cells as they are, without the table, rather than losing the workbook.
        const core::Range area = range->normalized();
        const std::int64_t size = std::int64_t{area.r2 - area.r1 + 1} * (area.c2 - area.c1 + 1);
        const auto stored = static_cast<std::int64_t>(sheet.cellCount());
        if (stored + size - cellsStoredIn(sheet, area) > maxCells) {
          warnings.add("Tabla \"" + table["name"].asString("") + "\" (parte " + rel->second.target +
                                     ") importada como rango plano en la hoja " + sheetName + ": sus celdas pasarían el "
                                     "límite de " + formatGroupedInteger(maxCells) + " celdas de una hoja");
          warnings.leaveOut(LeftOut::part(rel->second.target));
          ledger.leftOut(rel->second.target);
          continue;
        }
      }
      if (!losses.empty()) {
        std::string text = "Tabla \"" + table["name"].asString("") + "\" de la hoja " + sheetName + " importada sin ";
        for (std::size_t i = 0; i < losses.size(); ++i) {
          if (i > 0) text += i + 1 == losses.size() ? " y " : ", ";
          text += losses[i];
        }
        const LeftOut::Kind kind =
            tableSourceLink(*tablePart.root) ? LeftOut::Kind::TableLinks : LeftOut::Kind::TableDetails;
        warnings.leaveOut(LeftOut{kind, sheet.name, rel->second.target}, std::move(text));
      }
      ledger.read(rel->second.target, sheet.name);
      applyImportedTableStyle(sheet, table);
      if (sheet.tables.kind() != Json::Kind::Array) sheet.tables = Json::array();
      sheet.tables.pushBack(std::move(table));
    }
  }

  for (const auto& [id, rel] : relationships) {
    if (!rel.type.ends_with("/comments")) continue;
    const PartTree notes = readPartTree(package, rel.target);
    if (notes.fault) {
      leavePartOut(rel.target, notes, "las notas de la hoja " + sheetName + " se descartan");
      continue;
    }
    if (notes.root == nullptr || notes.root->localName != "comments") {
      warnings.add(std::string(kNotesWarning));
      continue;
    }
    ledger.read(rel.target, sheet.name);
    Json read = readXlsxCommentsPart(*notes.root);
    if (sheet.comments.kind() != Json::Kind::Object || sheet.comments.empty()) {
      sheet.comments = std::move(read);
      continue;
    }
    std::unordered_map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < sheet.comments.size(); ++i) at.emplace(sheet.comments.members()[i].first, i);
    for (auto& member : read.objectMembers()) setMember(sheet.comments, at, member.first, std::move(member.second));
  }
}

void nameImportedTables(model::Workbook& workbook, std::vector<std::string>* warnings,
                        std::vector<std::pair<std::string, std::string>>* renamed) {
  XlsxTableNamer namer(workbook);
  std::int64_t number = 1;
  for (model::Sheet* sheet : workbook.sheets()) {
    if (sheet->tables.kind() != Json::Kind::Array) continue;
    for (Json& table : sheet->tables.arrayElements()) {
      const std::string n = std::to_string(number);
      table.set("id", "t" + n);
      const std::string given = table["name"].asString("");
      // The file form's rules for a table's name are those for a defined name; the "_xlnm." names are
      // the built-in ones (a print area, a filter's range).
      const bool reference = readsAsReferenceOrLogical(given);
      const bool builtin = core::equalsIgnoringAsciiCase(std::string_view(given).substr(0, 6), "_xlnm.");
      const bool valid = !given.empty() && !builtin &&
                         (model::isValidTableName(given) || isXlsxDefinedName(reference ? "_" + given : given));
      // A valid name that reads as a reference takes here the name the file form gives it on saving,
      // so that the rename is named once, now.
      using Why = XlsxTableNamer::Why;
      XlsxTableNamer::Named named = !valid    ? namer.name(given, "Tabla" + n, Why::Invalid)
                                    : reference ? namer.name(given, "_" + given, Why::ReadsAsReference)
                                                : namer.name(given, given, Why::Kept);
      // Each name is new to the workbook, so its warning is too: no search of the list.
      if (warnings != nullptr && named.why != Why::Kept) {
        warnings->push_back("Tabla \"" + given + "\" renombrada a \"" + named.name + "\": " +
                            std::string(tableRenameReason(named.why)));
      }
      table.set("name", std::move(named.name));
      ++number;
    }
  }
  if (renamed != nullptr) renamed->insert(renamed->end(), namer.renamed().begin(), namer.renamed().end());
}

}  // namespace brivane::io
