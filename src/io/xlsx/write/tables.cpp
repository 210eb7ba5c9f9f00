// One table part of a worksheet, its name made unique across the workbook and its header cells
// holding its column names; its totals row entries and calculated formulas go back as they were read.
#include "io/xlsx/write/tables.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/number_text.h"
#include "formula/reference_renames.h"
#include "io/common/text_keys.h"
#include "io/xlsx/reference_names.h"
#include "io/xlsx/workbook_formulas.h"
#include "io/xlsx/write/sheet_parts.h"
#include "io/xlsx/write/sheet_rules.h"
#include "io/xlsx/write/text.h"
#include "io/xml/node.h"
#include "model/sheet_objects.h"

namespace brivane::io {
namespace {

using core::Json;

// Gives the key by which writeTablePart compares column names, so that "Total" and "total" count
// as the same name.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = core::asciiLower(c);
  return out;
}

// The name the file form allows made of the table's own, and what it changed.
XlsxTableNamer::Named nameTable(const Json& table, XlsxTableNamer& namer) {
  // A name that is missing or not a text counts as empty.
  const Json& member = table["name"];
  const std::string given = member.kind() == Json::Kind::String ? member.stringValue() : std::string();
  std::string base = sanitizeTableName(given);
  using Why = XlsxTableNamer::Why;
  // Settled before `base` is moved away on the next line. "Ventas 2024" becomes "Ventas_2024" and
  // is Invalid; a changed name that reads as a cell reference or logical value is reported as that
  // instead.
  const Why why = base == given ? Why::Kept : readsAsReferenceOrLogical(given) ? Why::ReadsAsReference : Why::Invalid;
  return namer.name(given, std::move(base), why);
}

const XlsxTableNamer::Named& tableName(const model::Sheet& sheet, std::size_t index, const Json& table,
                                       XlsxPartCounters& counters) {
  // The first call for a sheet and index settles the name and later calls return it, so
  // nameXlsxTables and writeTablePart agree. `index` must be the table's position in the sheet's
  // list in both, or the table would be named twice. The reference points into counters.tableNames
  // and ends when that is cleared.
  const auto [at, added] = counters.tableNames.try_emplace({sheet.id, index});
  if (added) at->second = nameTable(table, counters.tableNamer);
  return at->second;
}

// The formula as the file form writes it, references to renamed sheets and tables following them.
std::string tableFormulaXml(std::string_view element, const model::TableFormula& formula,
                            formula::ScopedRenames renames) {
  // References are renamed in the plain formula text and only then escaped, since the renaming
  // reads a formula and not XML entities.
  const std::string text = formula::renameReferences(formula.text, renames, formula::FormulaLocale::English);
  return '<' + std::string(element) + (formula.array ? " array=\"1\">" : ">") + xmlText(text) + "</" +
         std::string(element) + '>';
}

// What follows a `tableColumn`'s name: its totals row attributes and its formulas, and the end of the element.
std::string tableColumnRest(const model::TableColumnDetails& column, formula::ScopedRenames renames) {
  // The caller has left the start tag open after the name. Attributes therefore come first, and
  // the formulas are gathered apart to decide between closing the tag at once and writing content
  // with an end tag. The calculated formula goes before the totals formula, as the schema orders
  // them.
  std::string out;
  if (column.totalsFunction != model::TotalsFunction::None) {
    out += " totalsRowFunction=\"" + std::string(model::totalsFunctionName(column.totalsFunction)) + '"';
  }
  if (!column.totalsLabel.empty()) out += " totalsRowLabel=\"" + xmlAttribute(column.totalsLabel) + '"';
  std::string formulas;
  if (column.calculatedFormula) {
    formulas += tableFormulaXml("calculatedColumnFormula", *column.calculatedFormula, renames);
  }
  if (column.totalsFormula) formulas += tableFormulaXml("totalsRowFormula", *column.totalsFormula, renames);
  return out + (formulas.empty() ? "/>" : '>' + formulas + "</tableColumn>");
}

// Not the opposite of isTrue: a missing or non-boolean member is neither. That gives the defaults,
// with the header row on unless it is false and the total row off unless it is true.
bool isFalse(const Json& value) { return value.kind() == Json::Kind::Bool && !value.asBool(true); }
bool isTrue(const Json& value) { return value.kind() == Json::Kind::Bool && value.asBool(false); }

}  // namespace

// Makes only the form valid; uniqueness in the workbook is left to the XlsxTableNamer. "2024
// ventas" becomes "2024_ventas" and then, as it starts with a digit, "Tabla2024_ventas".
std::string sanitizeTableName(std::string_view name) {
  // A name the file form allows stays as it is, so that the formulas naming it still find it.
  if (isXlsxDefinedName(name)) return std::string(name);
  std::string out;
  for (char c : name) {
    // Without the cast a signed char would never reach 0x80. Those bytes are kept so that UTF-8
    // letters stay whole.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || core::isAsciiLetter(c) || core::isAsciiDigit(c) || c == '_' || c == '.') {
      out += c;
    } else if (c == ' ') {
      out += '_';
    }
  }
  if (out.empty() || core::isAsciiDigit(out.front()) || out.front() == '.') out.insert(0, "Tabla");
  // Comes last so that the prefixed name is checked as well; a result such as "A1" becomes "_A1".
  if (readsAsReferenceOrLogical(out)) out.insert(0, "_");
  return out;
}

std::string headerCellText(const model::Sheet& sheet, std::int32_t row, std::int32_t col) {
  const model::Cell* cell = sheet.findCell(row, col);
  if (cell == nullptr) return {};
  // The numbers are positions in the cell value's variant: 1 bool, 2 double, 3 string. Reordering
  // its types breaks this switch. Anything else gives "", which makes writeTablePart look for
  // another name.
  switch (cell->value.index()) {
    case 1: return std::get<bool>(cell->value) ? "VERDADERO" : "FALSO";
    case 2: return core::numberToString(std::get<double>(cell->value));
    case 3: return std::get<std::string>(cell->value);
    default: return {};
  }
}

// Decides whether a table can be written, for both the naming pass and the writing pass. `range`
// is set as soon as the text parses, so it may hold a value even when the outcome is not Written.
TablePart::Outcome tableOutcome(const Json& table, const std::vector<core::Range>& written, core::Range& range) {
  const Json& rangeMember = table["range"];
  const std::optional<core::Range> parsed =
      core::tryParseRange(rangeMember.kind() == Json::Kind::String ? rangeMember.stringValue() : std::string());
  if (!parsed) return TablePart::Outcome::InvalidRange;
  range = parsed->normalized();
  // Widened first so that the subtraction cannot overflow.
  const std::int64_t rows = static_cast<std::int64_t>(range.r2) - range.r1 + 1;
  // Without a header row, a total row needs at least one data row above it: a one-row range with
  // only a total row is refused, a two-row one passes.
  if (isFalse(table["headerRow"]) && rows < (isTrue(table["totalRow"]) ? 2 : 1)) return TablePart::Outcome::InvalidRange;
  for (const core::Range& other : written) {
    // Both ends belong to a range, so A1:B5 and B5:C9 overlap in B5, while A1:B5 and A6:B9 only
    // touch and pass.
    if (range.r1 <= other.r2 && other.r1 <= range.r2 && range.c1 <= other.c2 && other.c1 <= range.c2) {
      return TablePart::Outcome::Overlaps;
    }
  }
  return TablePart::Outcome::Written;
}

// Settles all table names in workbook order, starting from a fresh namer and an empty map, so that
// nothing remains from an earlier run.
void nameXlsxTables(const model::Workbook& workbook, XlsxPartCounters& counters) {
  counters.tableNamer = XlsxTableNamer(workbook);
  counters.tableNames.clear();
  for (const model::Sheet* sheet : workbook.sheets()) {
    if (sheet->tables.kind() != Json::Kind::Array) continue;
    std::vector<core::Range> written;
    const auto& tables = sheet->tables.elements();
    for (std::size_t i = 0; i < tables.size(); ++i) {
      core::Range range;
      // The same test as in writeTablePart, so a table that will not be written takes no name from
      // one that will.
      if (tableOutcome(tables[i], written, range) != TablePart::Outcome::Written) continue;
      written.push_back(range);
      // Called for what it stores in `counters`; writeTablePart picks the name up from there.
      tableName(*sheet, i, tables[i], counters);
    }
  }
  // The workbook's formulas are searched only when some table was renamed, because the left side
  // is tested first.
  counters.indirect = !counters.tableNamer.renamed().empty() && anyWorkbookFormula(workbook, formula::mentionsIndirect);
}

// `written` must hold the ranges of the sheet's tables written before this one, as nameXlsxTables
// collects them, or the two passes could decide differently. A refused table returns with its
// outcome alone, without name, range or XML.
TablePart writeTablePart(const model::Sheet& sheet, const Json& table, std::size_t index, std::int32_t number,
                         XlsxPartCounters& counters, const std::vector<core::Range>& written) {
  TablePart part;
  core::Range range;
  part.outcome = tableOutcome(table, written, range);
  if (part.outcome != TablePart::Outcome::Written) return part;
  const bool header = !isFalse(table["headerRow"]);
  const bool total = isTrue(table["totalRow"]);
  const std::int64_t rows = static_cast<std::int64_t>(range.r2) - range.r1 + 1;
  const std::int32_t columns = range.c2 - range.c1 + 1;
  part.range = range;
  const model::TableDetails details = model::tableDetailsFromJson(table);
  const Json& cols = table["cols"];
  std::unordered_set<std::string> taken;
  std::string columnsXml;
  for (std::int32_t c = 0; c < columns; ++c) {
    // The name comes from the header cell, then from the table's own `cols`, then from the
    // position, as in "Columna3" for the third column.
    std::string name = header ? headerCellText(sheet, range.r1, range.c1 + c) : std::string();
    if (name.empty() && cols.kind() == Json::Kind::Array && static_cast<std::size_t>(c) < cols.size() &&
        cols.at(static_cast<std::size_t>(c)).kind() == Json::Kind::String) {
      name = cols.at(static_cast<std::size_t>(c)).stringValue();
    }
    if (name.empty()) name = "Columna" + std::to_string(c + 1);
    if (taken.contains(lowerAscii(name))) {
      // Headers "Total", "total" and "Total2" become "Total", "total2" and "Total22": the third
      // finds "total2" taken and gets a 2 of its own.
      for (std::int64_t n = 2;; ++n) {
        if (!taken.contains(lowerAscii(name + std::to_string(n)))) {
          name += std::to_string(n);
          break;
        }
      }
    }
    taken.insert(lowerAscii(name));
    columnsXml += "<tableColumn id=\"" + std::to_string(c + 1) + "\" name=\"" + xmlAttribute(name) + '"';
    // The details may list fewer columns than the range has; the remaining columns get an element
    // with only id and name.
    columnsXml += static_cast<std::size_t>(c) < details.columns.size()
                      ? tableColumnRest(details.columns[static_cast<std::size_t>(c)], {counters.renames, &sheet})
                      : std::string("/>");
    // Moves the name away, so it must stay the last use in the loop. Entry c belongs to column
    // range.c1 + c.
    if (header) part.headerNames.push_back(std::move(name));
  }

  part.name = tableName(sheet, index, table, counters);
  const std::string name = xmlAttribute(part.name.name);
  const std::string ref = xlsxRangeRef(range).value_or(std::string());
  std::string& out = part.xml;
  out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"" +
        std::to_string(number) + "\" name=\"" + name + "\" displayName=\"" + name + '"';
  if (!details.comment.empty()) out += " comment=\"" + xmlAttribute(details.comment) + '"';
  out += " ref=\"" + ref + '"';
  if (!header) out += " headerRowCount=\"0\"";
  if (total) out += " totalsRowCount=\"1\"";
  out += '>';
  if (header) {
    core::Range filter = range;
    // The filter must not cover the total row: A1:C10 with totals filters A1:C9. A single row is
    // left as it is, since shortening it would turn the range upside down.
    if (total && rows > 1) --filter.r2;
    std::string criteria;
    for (const auto& [offset, column] : model::autoFilterColumnsFromJson(table)) {
      // Offsets count from the table's first column, and criteria beyond its width are dropped.
      if (offset < columns) criteria += filterColumnXml(offset, column);
    }
    out += "<autoFilter ref=\"" + xlsxRangeRef(filter).value_or(ref) + '"';
    out += criteria.empty() ? "/>" : '>' + criteria + "</autoFilter>";
  }
  out += "<tableColumns count=\"" + std::to_string(columns) + "\">" + columnsXml + "</tableColumns>";
  const Json& styleMember = table["style"];
  // The empty style is a table without one, as a file may have it.
  std::string style = styleMember.kind() == Json::Kind::String ? styleMember.stringValue() : "TableStyleMedium2";
  // Only names starting with "TableStyle" pass: "TableStyleLight9" stays, "MyStyle" becomes
  // "TableStyleMedium2", and an empty name stays empty so that no name attribute is written below.
  if (!style.empty() && (style.size() < 10 || !style.starts_with("TableStyle"))) style = "TableStyleMedium2";
  out += "<tableStyleInfo";
  if (!style.empty()) out += " name=\"" + xmlAttribute(style) + '"';
  // Row stripes are on unless bandedRows is false, so a table that does not say gets them.
  out += std::string(" showFirstColumn=\"") + (details.firstColumn ? "1" : "0") + "\" showLastColumn=\"" +
         (details.lastColumn ? "1" : "0") + "\" showRowStripes=\"" + (isFalse(table["bandedRows"]) ? "0" : "1") +
         "\" showColumnStripes=\"" + (details.columnStripes ? "1" : "0") + "\"/></table>";
  return part;
}

}  // namespace brivane::io
