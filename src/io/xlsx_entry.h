// The XLSX reader and writer live in io/xlsx, a layer above the open and save dispatch; the dispatch
// reaches them only through these declarations, which io/xlsx defines.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"
#include "io/file_formats.h"
#include "model/workbook.h"

namespace brivane::io {

// The workbook of an .xlsx file with its warnings (first-raised order, each once), or the reason the
// file is not a usable workbook. A workbook name of "Importado.xlsx" becomes the file's name.
core::Result<ImportedWorkbook> importXlsx(const std::filesystem::path& path, XlsxImportOptions options);

// The package bytes of the workbook, or a Spanish failure message. New warnings are appended to
// `warnings` (when given) unless an equal text is already there.
core::Result<std::string> exportXlsx(const model::Workbook& workbook, std::vector<std::string>* warnings,
                                     const XlsxExportOptions& options);

}  // namespace brivane::io
