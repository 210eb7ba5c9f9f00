// CSV and TSV export: one sheet as delimited text, values as the cells show them (or as stored when
// raw values are asked for); formulas are never written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "io/common/byte_sink.h"
#include "io/common/file_formats.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace brivane::io {

struct CsvWriteResult {
  std::string bytes;  // the whole file
  std::vector<std::string> warnings;
  std::vector<LeftOut> leftOut;  // what the file leaves out: the other sheets, formulas, NUL characters
};

// The sheet of `options.sheet` (an id), else the active sheet, else the first.
core::Result<CsvWriteResult> writeCsv(const model::Workbook& workbook, const CsvWriteOptions& options);
// The same bytes handed to `sink` as they are made, for a caller that saves them; the warnings. A sink
// that refuses bytes gives kCsvOutputFailed (the sink knows why); nothing is written for a workbook
// that cannot be exported. What the file leaves out goes to `leftOut` when given.
core::Result<std::vector<std::string>> writeCsv(const model::Workbook& workbook, const CsvWriteOptions& options,
                                                ByteSink& sink, std::vector<LeftOut>* leftOut = nullptr);
inline constexpr std::string_view kCsvOutputFailed = "No se pudo escribir el archivo de texto";

// The cell's value through its number format in the es-ES locale, except that General numbers keep
// up to 15 significant digits ("3,14159265358979", "8412345678905", "1,5E-07"), as do numbers that
// a date or time format cannot show (a negative time, a date before 1900 or after 9999); booleans as
// "VERDADERO"/"FALSO".
std::string formattedCellText(const model::Sheet& sheet, std::int32_t row, std::int32_t col);

// The stored value: "TRUE"/"FALSE", numbers with "," as the decimal mark unless `delimiter` is ','.
std::string rawCellText(const model::Sheet& sheet, std::int32_t row, std::int32_t col, char delimiter);

// Quoted when it holds the delimiter, a "," or ";", a quote, a line end, or starts or ends with a blank
// (space, TAB, VT, LF, CR).
std::string quoteCsvField(std::string_view text, char delimiter);

}  // namespace brivane::io
