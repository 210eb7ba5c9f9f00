// The package-level parts of an XLSX export: content types, package relationships, document
// properties and the fixed theme.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "io/common/file_formats.h"
#include "io/xlsx/write/kept_parts.h"
#include "io/xlsx/write/sheet_parts.h"
#include "model/workbook.h"

namespace brivane::io {

// `kept` are the content types of the parts kept from the workbook's file (kept_parts.h).
std::string writeContentTypesXml(std::size_t sheetCount, bool hasSharedStrings, const std::vector<XlsxSheetParts>& parts,
                                 const XlsxKeptParts& kept = {});
std::string writePackageRelsXml(const std::vector<XlsxRelationship>& kept = {});
// The properties the workbook kept from its file (document_parts.h) with this save's author and time; a
// workbook that kept none gets its name as the title and this program as the author. The created and
// modified times are W3CDTF, UTC.
std::string writeCorePropsXml(const model::Workbook& workbook, const XlsxExportOptions& options);
// The application, its version and the extended properties the workbook kept.
std::string writeAppPropsXml(const model::Workbook& workbook);
std::string writeThemeXml();

// The options' timestamp when given, else now in UTC to the second: "2024-01-15T08:30:00Z".
std::string exportTimestamp(const XlsxExportOptions& options);

}  // namespace brivane::io
