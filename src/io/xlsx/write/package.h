// The XLSX export: a workbook becomes the bytes of an OOXML spreadsheet package, every part built as
// text in the fixed order and packed by the zip writer. What the file form cannot carry is left out
// with one Spanish warning per kind.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "io/common/byte_sink.h"
#include "io/common/file_formats.h"
#include "io/xlsx/package/zip_writer.h"
#include "io/xlsx/warning_list.h"
#include "model/workbook.h"

namespace brivane::io {

// The package bytes of the workbook, or a Spanish failure message: "El libro no tiene hojas", a zip
// limit's message or "No se pudo crear el archivo .xlsx: " and why (a kept part changed in its file
// while it was copied, a part's name too long for the package, the compressor). New warnings are appended to `warnings`
// (when given) unless an equal text is already there.
core::Result<std::string> exportXlsx(const model::Workbook& workbook, std::vector<std::string>* warnings,
                                     const XlsxExportOptions& options);

// The same package written to `sink` as it is made, for a caller that saves it. A sink that refuses
// bytes gives kXlsxOutputFailed; the sink itself knows why. The records of what the file cuts or leaves
// out go to `leftOut` when given, beside the warnings that say so.
core::Result<void> writeXlsxPackage(const model::Workbook& workbook, std::vector<std::string>* warnings,
                                    const XlsxExportOptions& options, ByteSink& sink,
                                    std::vector<LeftOut>* leftOut = nullptr);
inline constexpr std::string_view kXlsxOutputFailed = "No se pudo escribir el archivo .xlsx";

// Every part of the package in its order; the worksheets and the shared strings already packed
// (PartDeflater) at the options' level.
core::Result<std::vector<XlsxPart>> buildXlsxParts(const model::Workbook& workbook, XlsxWarningList* warnings,
                                                   const XlsxExportOptions& options);

void warnChartsNotExported(const model::Workbook& workbook, XlsxWarningList* warnings);

}  // namespace brivane::io
