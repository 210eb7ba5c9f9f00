// The sheets of an XML data import: a frozen header row in the import style, one record per row,
// fitted column widths, the sheets handed to the workbook, and the texts of the limit warnings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/common/file_formats.h"
#include "io/xmldata/records.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace brivane::io {

// Data rows of one table at most, so that with its header a sheet stays within the model's rows.
inline constexpr std::int32_t kXmlTableMaxRows = 1'048'575;

// "s" followed by the 1-based position of a kept list.
std::string xmlSheetId(std::size_t position);

std::unique_ptr<model::Sheet> makeXmlImportSheet(std::string id, std::string name);

// A sheet from the rows of one list, whose keys are already the headers. rowsCut says that rows
// were left out before this call; it warns like the row limit unless the limit cut them itself. The
// rows and columns left out are also listed in `leftOut`.
std::unique_ptr<model::Sheet> buildXmlTableSheet(std::string id, std::string name, const std::vector<XmlRecord>& rows,
                                                 const DataImportLimits& limits, std::vector<std::string>& warnings,
                                                 std::vector<LeftOut>& leftOut, bool rowsCut = false);

// Widths other than the default 64 pixels, keyed by column letters.
void applyColumnWidths(model::Sheet& sheet, const std::vector<std::int32_t>& widths);

// The sheets in order; the first becomes the active one.
void adoptImportedSheets(model::Workbook& workbook, std::vector<std::unique_ptr<model::Sheet>>& sheets);

std::string tooManyTablesWarning(std::int32_t limit);
std::string tooManyColumnsWarning(std::int32_t limit);
std::string tableRowLimitWarning(std::string_view sheetName, std::int64_t rows);

}  // namespace brivane::io
