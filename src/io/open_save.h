// Opening and saving workbook files: the format is detected (or given), the matching reader or writer
// runs, and written files go through the atomic replacement.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"
#include "edit/session.h"
#include "io/common/file_formats.h"
#include "model/workbook.h"

namespace brivane::io {

core::Result<LoadedWorkbook> openWorkbook(const std::filesystem::path& path, const OpenOptions& options);

// The format comes from the options or the target's extension. A failure leaves the target as it was.
core::Result<SaveInfo> saveWorkbookAs(model::Workbook& workbook, const std::filesystem::path& path,
                                      const SaveOptions& options);

// A load wrapped in an editing session.
struct OpenedWorkbook {
  FileFormat format = kFormatNone;
  std::vector<std::string> warnings;
  bool imported = false;
  std::unique_ptr<edit::Session> session;
  std::vector<LeftOut> leftOut{};  // what of the file the import left out
};

// openWorkbook, then a session over the workbook named with the path as the caller spelled it.
core::Result<OpenedWorkbook> openWorkbookFile(const std::filesystem::path& path, const OpenOptions& options);

// Stores the session's selections into the sheets and saves without touching "modifiedAt".
core::Result<SaveInfo> saveWorkbookFile(edit::Session& session, const std::filesystem::path& path,
                                        SaveOptions options);

// "No se pudo importar el .<ext>: <message>", for the failures of the data and XLSX importers.
core::Result<LoadedWorkbook> importFailure(FileFormat format, const std::string& message);

}  // namespace brivane::io
