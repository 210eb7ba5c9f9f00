// Opening and saving workbook files: the format is detected (or given), the matching reader or writer
// runs, and written files go through the atomic replacement.
#pragma once

#include <filesystem>
#include <string>

#include "core/result.h"
#include "io/file_formats.h"
#include "model/workbook.h"

namespace brivane::io {

core::Result<LoadedWorkbook> openWorkbook(const std::filesystem::path& path, const OpenOptions& options);

// The format comes from the options or the target's extension. A failure leaves the target as it was.
core::Result<SaveInfo> saveWorkbookAs(model::Workbook& workbook, const std::filesystem::path& path,
                                      const SaveOptions& options);

// "No se pudo importar el .<ext>: <message>", for the failures of the data and XLSX importers.
core::Result<LoadedWorkbook> importFailure(FileFormat format, const std::string& message);

}  // namespace brivane::io
