// What hangs off a worksheet in other parts of the package, reached through the worksheet's
// relationships: its tables (kept as table objects and drawn onto the cells with their built-in
// style) and the notes of its comments parts; also the sheet's print settings. After the last sheet,
// every imported table gets an id and a name unique in the workbook.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "io/common/file_formats.h"
#include "io/xlsx/package/part_names.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/read/read_ledger.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace brivane::io {

// Fills the sheet's page setup, tables and notes. Warnings are added to the list, each text once. A part
// the package holds that cannot be used (the sheet's relationships, a table, a comments part: damaged,
// over a cap, with a DOCTYPE, not well formed) is named in a warning that says what the sheet loses, and
// left out in the list. A table whose cells would take the sheet past maxCells is left out so, its cells
// as the worksheet gave them. A table read with losses (readXlsxTablePart) is named in a warning with
// them, and its part left out in the list as content of the sheet. The tables and notes read, and the
// parts left out, go to the ledger.
void readXlsxSheetParts(const XmlNode& worksheet, std::string_view sheetPath, ZipPackage& package, model::Sheet& sheet,
                        XlsxWarningList& warnings, std::int64_t maxCells, ReadLedger& ledger);
// Ids t1, t2, ... across the workbook, and names made valid and unique among the tables and the defined
// names of the workbook and its sheets (case folded, beyond ASCII too); a name the file form allows
// (isXlsxDefinedName: Umsätze, \_Prime.1) is kept. Each renamed table is named in the warnings (when a
// list is given), and goes to `renamed` (the name in the file, the new name) for the references that
// name it, unless an earlier table bears that name in the file.
void nameImportedTables(model::Workbook& workbook, std::vector<std::string>* warnings = nullptr,
                        std::vector<std::pair<std::string, std::string>>* renamed = nullptr);

// The pieces, for their own use and tests (the relationships' targets are resolved by part_names.h).
// The table object of a table part's root, or the null Json when its ref is not a range. A style
// outside the model's list becomes TableStyleMedium2, with a warning naming it (when a list is given);
// a table without a style name has the empty style. Its totals row entries, calculated column formulas,
// column options, comment and filter criteria are kept (model::TableDetails); what the table holds and
// the object cannot, such as a link to a query or an XML map, is named in `losses` ("su consulta de
// datos externos"...), and criteria the filter cannot hold and a sort order in the warnings.
core::Json readXlsxTablePart(const XmlNode& root, std::vector<std::string>* warnings = nullptr,
                             std::vector<std::string>* losses = nullptr);
// Merges the table's style over every cell of its range; every cell of the range exists afterwards.
// A table without a style changes nothing.
void applyImportedTableStyle(model::Sheet& sheet, const core::Json& table);
// The notes of a comments part's root, keyed by cell address.
core::Json readXlsxCommentsPart(const XmlNode& root);

}  // namespace brivane::io
