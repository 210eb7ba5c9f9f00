// Sheets of the XML data import, shared by the whole-file and the streaming paths.
#include "io/xmldata/table_sheets.h"

#include <algorithm>
#include <unordered_map>

#include "io/common/import_helpers.h"
#include "io/common/text_keys.h"
#include "io/csv/csv_import.h"

namespace brivane::io {
namespace {

// Turns the flattened records of one list into a sheet in two passes. The first gives each
// distinct key a column in order of first appearance; the second writes the values row by row and
// widens the columns to fit them. The column limit cuts in the first pass and the row and cell
// limits in the second, each cut leaving a warning and a left-out entry. The finished sheets are
// then handed to the workbook together.
constexpr std::int32_t kDefaultWidth = 64;

}  // namespace

std::string tooManyTablesWarning(std::int32_t limit) {
  return "El XML contiene más de " + std::to_string(limit) + " tablas: solo se importan las primeras";
}

std::string tooManyColumnsWarning(std::int32_t limit) {
  return "Alguna tabla supera las " + std::to_string(limit) + " columnas: las sobrantes se han descartado";
}

std::string tableRowLimitWarning(std::string_view sheetName, std::int64_t rows) {
  return "La tabla «" + std::string(sheetName) + "» supera el límite de la hoja: se han importado las primeras " +
         formatGroupedInteger(rows) + " filas";
}

std::string xmlSheetId(std::size_t position) {
  std::string id = "s";
  id += std::to_string(position);
  return id;
}

std::unique_ptr<model::Sheet> makeXmlImportSheet(std::string id, std::string name) {
  auto sheet = std::make_unique<model::Sheet>(std::move(id), std::move(name));
  sheet->setStyles(importHeaderStyle());
  sheet->freeze = model::FrozenPanes{1, 0};
  return sheet;
}

void applyColumnWidths(model::Sheet& sheet, const std::vector<std::int32_t>& widths) {
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // The vector counts from 0 and columns from 1: widths {64, 90} store nothing for A and 90
    // under B.
    if (widths[i] != kDefaultWidth) sheet.colWidths[columnLetters(static_cast<int>(i + 1))] = widths[i];
  }
}

void adoptImportedSheets(model::Workbook& workbook, std::vector<std::unique_ptr<model::Sheet>>& sheets) {
  // The id is copied before the move, after which the vector no longer owns the sheets. An empty
  // list leaves the active id empty.
  const std::string firstId = sheets.empty() ? std::string() : sheets.front()->id;
  workbook.adoptSheets(std::move(sheets));
  sheets.clear();
  workbook.activeSheetId = firstId;
}

std::unique_ptr<model::Sheet> buildXmlTableSheet(std::string id, std::string name, const std::vector<XmlRecord>& rows,
                                                 const DataImportLimits& limits, std::vector<std::string>& warnings,
                                                 std::vector<LeftOut>& leftOut, bool rowsCut) {
  // The map and the key list view strings inside `rows`, so the records must stay unchanged until
  // the sheet is filled.
  std::unordered_map<std::string_view, std::int32_t> columnOf;
  std::vector<std::string_view> keys;
  bool refused = false;
  for (const XmlRecord& row : rows) {
    for (const XmlRecord::Field& field : row.fields()) {
      if (columnOf.contains(field.first)) continue;
      if (static_cast<std::int64_t>(keys.size()) < limits.maxColumns) {
        keys.push_back(field.first);
        // The size is taken after the push, so the first key gets column 1, as setCell counts.
        columnOf.emplace(field.first, static_cast<std::int32_t>(keys.size()));
      } else {
        // A refused key gets no entry in columnOf, which is how the second pass recognises the
        // values to skip.
        refused = true;
      }
    }
  }
  if (refused) {
    appendUnique(warnings, tooManyColumnsWarning(limits.maxColumns));
    appendUnique(leftOut, LeftOut::inSheet(LeftOut::Kind::Columns, name));
  }
  std::vector<std::string> headers;
  headers.reserve(keys.size());
  // Only the header text is decoded; columnOf keeps the raw keys, since the fields are looked up
  // by them.
  for (const std::string_view key : keys) headers.push_back(decodeOoxmlEscapes(std::string(key)));
  // Records without fields still get one column, which also keeps the division by `columns` below
  // from dividing by zero.
  if (headers.empty()) headers.emplace_back("valor");

  auto sheet = makeXmlImportSheet(std::move(id), std::move(name));
  ImportStyles styles(sheet->styles);
  std::vector<std::int32_t> widths;
  widths.reserve(headers.size());
  for (std::size_t i = 0; i < headers.size(); ++i) {
    widths.push_back(autoColumnWidth(headers[i]));
    sheet->setCell(1, static_cast<std::int32_t>(i + 1), model::Cell::text(headers[i], kImportHeaderStyle));
  }

  // The header row's cells count within the limit too.
  const auto columns = static_cast<std::int64_t>(headers.size());
  // With maxCells 100 and 3 columns, (100 - 3) / 3 allows 32 data rows. A header that alone
  // exceeds the limit gives 0 rows, not a negative count.
  const std::int64_t byCells = std::max<std::int64_t>(limits.maxCells - columns, 0) / columns;
  const std::int64_t allowed =
      std::max<std::int64_t>(0, std::min<std::int64_t>(byCells, std::min(limits.maxRows, kXmlTableMaxRows)));
  std::int64_t written = 0;
  for (const XmlRecord& row : rows) {
    // Tested before writing, so exactly `allowed` records give no warning; only one more does.
    if (written >= allowed) {
      appendUnique(warnings, tableRowLimitWarning(sheet->name, allowed));
      appendUnique(leftOut, LeftOut::inSheet(LeftOut::Kind::Rows, sheet->name));
      // This cut is now reported, so the check after the loop must not report the rows again.
      rowsCut = false;
      break;
    }
    ++written;
    // Row 1 holds the header, so the first record goes to row 2.
    const auto sheetRow = static_cast<std::int32_t>(written + 1);
    for (const XmlRecord::Field& field : row.fields()) {
      const auto column = columnOf.find(field.first);
      if (column == columnOf.end()) continue;
      std::optional<ImportedValue> value = inferCellValue(field.second, LongNumbers::WrittenShortest);
      // A field without a value leaves its cell unset and does not widen the column.
      if (!value) continue;
      sheet->setCell(sheetRow, column->second, styles.styled(std::move(*value)));
      std::int32_t& width = widths[static_cast<std::size_t>(column->second - 1)];
      width = std::max(width, autoColumnWidth(field.second));
    }
  }
  if (rowsCut) {
    appendUnique(warnings, tableRowLimitWarning(sheet->name, written));
    appendUnique(leftOut, LeftOut::inSheet(LeftOut::Kind::Rows, sheet->name));
  }
  applyColumnWidths(*sheet, widths);
  return sheet;
}

}  // namespace brivane::io
