// XML data import: a generic XML file becomes a workbook with one sheet per list of repeated record
// elements. Files up to the whole-file limit are parsed into a node tree; larger ones are streamed
// in two passes that hold a bounded sample and one record at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

#include "core/result.h"
#include "io/common/byte_source.h"
#include "io/common/file_formats.h"

namespace brivane::io {

core::Result<ImportedWorkbook> importXml(const std::filesystem::path& path, const DataImportLimits& limits,
                                         std::uint64_t wholeFileMaxBytes);

// A document held whole; the name names the workbook.
core::Result<ImportedWorkbook> importXmlText(std::string_view text, std::string_view name,
                                             const DataImportLimits& limits);

// The stream from its current position, read in passes; the stream stays open.
core::Result<ImportedWorkbook> importXmlStream(std::istream& stream, std::string_view name,
                                               const DataImportLimits& limits);

// Everything the source still delivers.
std::string readAllBytes(ByteSource& source);

// "No se pudo leer el archivo: " and the name.
std::string xmlReadFailure(std::string_view name);

}  // namespace brivane::io
