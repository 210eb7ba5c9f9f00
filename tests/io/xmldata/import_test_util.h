// Helpers of the XML import tests: imports through either path and a comparable dump of a workbook.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/number_text.h"
#include "io/xmldata/xmldata_import.h"
#include "model/workbook.h"

namespace brivane::io::xmltest {

// The four limits are given by position, so this line depends on the member order of
// DataImportLimits. Callers get a copy and can lower one field for a single test.
inline DataImportLimits commandLineLimits() { return DataImportLimits{3'000'000, 1'048'576, 1'024, 50}; }

inline core::Result<ImportedWorkbook> importWhole(std::string_view doc, const DataImportLimits& limits = commandLineLimits()) {
  return importXmlText(doc, "datos.xml", limits);
}

inline core::Result<ImportedWorkbook> importStreamed(std::string_view doc,
                                                     const DataImportLimits& limits = commandLineLimits()) {
  // The stream owns a copy of the text. The file name matches the one in importWhole, so results
  // of both paths can be compared directly.
  std::istringstream stream{std::string(doc)};
  return importXmlStream(stream, "datos.xml", limits);
}

// The leading quote keeps text apart from other values: the text 1 prints as '1 and the number as
// 1. A cell with none of the three value types prints as a dash.
inline std::string valueText(const model::Cell& cell) {
  if (const auto* text = std::get_if<std::string>(&cell.value)) return "'" + *text;
  if (const auto* number = std::get_if<double>(&cell.value)) return core::numberToString(*number);
  if (const auto* flag = std::get_if<bool>(&cell.value)) return *flag ? "TRUE" : "FALSE";
  return "-";
}

// Rows of a sheet as "A1=value|B1=value" lines, the header row included.
inline std::vector<std::string> sheetRows(const model::Sheet& sheet) {
  std::vector<std::string> rows;
  std::int32_t current = 0;
  sheet.forEachCell([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
    // This relies on cells arriving row by row, with rows numbered from 1 so that the first cell
    // opens a line. Rows without cells add no entry, so an index in the result is not a row
    // number. Columns are written as numbers, as in "1=5|2='x".
    if (row != current) {
      rows.emplace_back();
      current = row;
    } else {
      rows.back() += '|';
    }
    rows.back() += std::to_string(col) + "=" + valueText(cell);
  });
  return rows;
}

// Everything an import decides about a workbook, as one text.
inline std::string dumpWorkbook(const model::Workbook& workbook) {
  std::string out = "name " + workbook.name + " active " + workbook.activeSheetId.value_or("-") + "\n";
  for (const model::Sheet* sheet : workbook.sheets()) {
    out += "sheet " + sheet->id + " " + sheet->name + " freeze " + std::to_string(sheet->freeze.rows) + "," +
           std::to_string(sheet->freeze.cols) + " styles " + std::to_string(sheet->styles.size()) + "\n widths";
    for (const auto& [column, width] : sheet->colWidths) out += " " + column + "=" + core::numberToString(width);
    out += "\n";
    sheet->forEachCell([&](std::int32_t row, std::int32_t col, const model::Cell& cell) {
      // Type and style index are printed beside the value, so workbooks showing equal values but
      // differing in format do not compare as equal.
      out += " " + std::to_string(row) + "," + std::to_string(col) + " t" + std::to_string(static_cast<int>(cell.type)) +
             " s" + std::to_string(cell.styleIndex) + " " + valueText(cell) + "\n";
    });
  }
  return out;
}

}  // namespace brivane::io::xmltest
