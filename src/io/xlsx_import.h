// The entry of the XLSX reader for the open dispatch. The reader itself lives a layer up (io/xlsx),
// over the zip package and the other parts of this layer; the dispatch knows it only by this
// declaration.
#pragma once

#include <filesystem>

#include "core/result.h"
#include "io/file_formats.h"

namespace brivane::io {

// The workbook of an .xlsx file with its warnings (first-raised order, each once), or the reason the
// file is not a usable workbook. A workbook name of "Importado.xlsx" becomes the file's name.
core::Result<ImportedWorkbook> importXlsx(const std::filesystem::path& path, XlsxImportOptions options);

}  // namespace brivane::io
