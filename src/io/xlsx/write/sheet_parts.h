// What the export writes beside each worksheet: notes, tables, their relationships and page setup.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/local_time.h"
#include "formula/reference_renames.h"
#include "io/xlsx/package/zip_writer.h"
#include "io/xlsx/table_names.h"
#include "model/sheet.h"
#include "model/sheet_objects.h"

namespace brivane::model {
class Workbook;
}  // namespace brivane::model

namespace brivane::io {

class XlsxStyles;
class XlsxWarningList;

// Numbers of the table and comments parts, and the names of the tables, across the workbook.
struct XlsxPartCounters {
  std::int32_t nextTable = 1;
  std::int32_t nextComments = 1;
  std::int32_t nextPrinterSettings = 1;
  // Printer settings parts by partKey: the names kept parts came under (reserved before any sheet is
  // written, so that a numbered name never takes one) and the names written.
  std::unordered_set<std::string> printerSettingsReserved;
  std::unordered_set<std::string> printerSettingsWritten;
  XlsxTableNamer tableNamer;
  // The name each table is written with, by sheet id and place in the sheet's list: named when first
  // asked (nameXlsxTables asks for all of them before any part is written).
  std::map<std::pair<std::string, std::size_t>, XlsxTableNamer::Named> tableNames;
  // Whether a formula of the workbook calls INDIRECT, whose texts do not follow a renamed table.
  bool indirect = false;
  // The renames every formula written follows; none when null.
  const formula::ReferenceRenames* renames = nullptr;
};

// A header cell of a written table: the worksheet holds exactly its column name there, as a text.
struct XlsxHeaderCell {
  std::int32_t row;
  std::int32_t col;
  std::string text;
};

struct XlsxSheetParts {
  std::vector<XlsxPart> parts;  // the sheet's own parts, in order
  std::vector<std::pair<std::string, std::string>> contentTypeOverrides;  // part name (with "/"), type
  std::string rels;  // the sheet's relationships part; empty when it has none
  bool hasVml = false;
  std::string sheetPr;
  std::string pageSetupXml;
  std::string legacyDrawing;
  std::string tableParts;
  std::vector<std::string> tableRanges;
  std::vector<XlsxHeaderCell> headerCells;  // by row, then column
  // The relationship ids of the printer settings parts written back, by the ids the file gave them.
  std::map<std::string, std::string> keptRelationshipIds;
  std::optional<std::string> printArea;
  std::optional<std::string> printTitles;
};

// `workbook` holds the sheet (null for a sheet alone): a print area naming a sheet finds it through it,
// and kept printer settings are copied from its source package.
XlsxSheetParts writeXlsxSheetParts(const model::Sheet& sheet, XlsxPartCounters& counters, XlsxWarningList* warnings,
                                   const model::Workbook* workbook = nullptr);

// Reserves in `counters` the names the workbook's kept printer settings parts came under, those that
// writeXlsxSheetParts writes them back under.
void reserveKeptPrinterSettingsNames(const model::Workbook& workbook, XlsxPartCounters& counters);

// The name a table gets in the file: letters, digits, "_" and "." kept (and every non-ASCII
// character), blanks as "_", "Tabla" before a leading digit or point, "_" before a name that readers
// take for a reference or a logical value (A1, R1C1, C, TRUE), which a table cannot be called.
std::string sanitizeTableName(std::string_view name);
// The value of a cell as a header text: texts as they are, numbers in their shortest form, booleans
// as VERDADERO / FALSO, anything else empty.
std::string headerCellText(const model::Sheet& sheet, std::int32_t row, std::int32_t col);

}  // namespace brivane::io
