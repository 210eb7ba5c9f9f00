// The XLSX export: a workbook becomes the bytes of an OOXML spreadsheet package, every part built as
// text in the fixed order and packed by the zip writer. What the file form cannot carry is left out
// with one Spanish warning per kind.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "io/file_formats.h"
#include "io/xlsx_entry.h"
#include "io/xlsx/warning_list.h"
#include "io/xlsx/zip_package.h"
#include "model/workbook.h"

namespace brivane::io {

// exportXlsx (declared for the save dispatch in io/xlsx_entry.h) fails with "El libro no tiene hojas",
// a zip limit's message or "No se pudo crear el archivo .xlsx".

// Every part of the package in its order.
core::Result<std::vector<XlsxPart>> buildXlsxParts(const model::Workbook& workbook, XlsxWarningList* warnings,
                                                   const XlsxExportOptions& options);

void warnChartsNotExported(const model::Workbook& workbook, XlsxWarningList* warnings);

}  // namespace brivane::io
