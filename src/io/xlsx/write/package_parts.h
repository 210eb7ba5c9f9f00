// The package-level parts of an XLSX export: content types, package relationships, document
// properties and the fixed theme.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "io/common/file_formats.h"
#include "io/xlsx/write/sheet_parts.h"
#include "model/workbook.h"

namespace brivane::io {

std::string writeContentTypesXml(std::size_t sheetCount, bool hasSharedStrings, const std::vector<XlsxSheetParts>& parts);
std::string writePackageRelsXml();
// Title, creator and the created and modified times (W3CDTF, UTC).
std::string writeCorePropsXml(const model::Workbook& workbook, const XlsxExportOptions& options);
std::string writeAppPropsXml();
std::string writeThemeXml();

// The options' timestamp when given, else now in UTC to the second: "2024-01-15T08:30:00Z".
std::string exportTimestamp(const XlsxExportOptions& options);

}  // namespace brivane::io
