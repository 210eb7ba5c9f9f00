// The workbook file formats: the constant format table, the options and results that pass between the
// command line and the readers and writers, and how the format of a file is recognised from its name
// and its first bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/local_time.h"
#include "io/common/left_out.h"
#include "model/date_serial.h"
#include "model/workbook.h"

namespace brivane::io {

// A format id: 0 none (to be detected, or not recognised), then the six rows of the table.
using FileFormat = std::int32_t;
inline constexpr FileFormat kFormatNone = 0;
inline constexpr FileFormat kFormatNative = 1;
inline constexpr FileFormat kFormatJson = 2;
inline constexpr FileFormat kFormatXlsx = 3;
inline constexpr FileFormat kFormatCsv = 4;
inline constexpr FileFormat kFormatTsv = 5;
inline constexpr FileFormat kFormatXml = 6;

struct FileFormatInfo {
  FileFormat id;
  std::string_view extension;    // with its dot
  std::string_view description;  // Spanish
  bool canOpen;
  bool canSave;
  bool keepsWholeWorkbook;  // false: a data table imported into a new workbook
};

// The six rows, ids 1 to 6 in order.
std::span<const FileFormatInfo> fileFormats();
// The row of an id, or null.
const FileFormatInfo* findFileFormat(FileFormat id);

// The most cells any import puts in one sheet, whatever the format: the CSV, TSV and XML data importers
// stop before a row that would pass it, and the XLSX import refuses a sheet of more (counting its `c`
// elements, which is what the export writes for the cells it stores).
inline constexpr std::int64_t kMaxSheetCells = 3'000'000;

struct DataImportLimits {
  std::int64_t maxCells = kMaxSheetCells;
  std::int32_t maxRows = 1'048'576;
  std::int32_t maxColumns = 1'024;
  std::int32_t maxTables = 50;
};

struct OpenOptions {
  std::optional<FileFormat> format;  // absent or 0: detect
  DataImportLimits limits;
  std::int64_t xlsxMaxCells = kMaxSheetCells;
  std::uint64_t xmlWholeFileMaxBytes = 4'194'304;  // larger XML files are streamed
  bool recalculate = true;  // openWorkbookFile: the session recalculates when it opens; false for a caller that does
};

struct XlsxImportOptions {
  std::int64_t maxCells = kMaxSheetCells;
  std::string workbookName = "Importado.xlsx";
};

// What the XLSX and XML readers give on success.
struct ImportedWorkbook {
  model::Workbook workbook;
  std::vector<std::string> warnings;
  std::vector<LeftOut> leftOut{};
};

struct LoadInfo {
  FileFormat format = kFormatNone;
  std::vector<std::string> warnings;
  bool imported = false;  // CSV, TSV and XML: rows of data, not a whole workbook
  std::vector<LeftOut> leftOut{};  // see ImportedWorkbook
};

struct LoadedWorkbook {
  LoadInfo info;
  model::Workbook workbook;
};

// Defaults are the command line's settings.
struct NativeWriteOptions {
  std::optional<bool> compress;  // absent: compress above 4,194,304 bytes of text
  std::int32_t jsonIndent = -1;  // negative: compact
  bool stampModified = true;
  std::string modifiedAt;  // empty: now, in UTC
};

struct XlsxExportOptions {
  std::string timestamp;  // empty: now, in UTC
  std::function<core::LocalTime()> clock = model::systemClock();
  std::int32_t compressionLevel = 6;
};

struct CsvWriteOptions {
  char delimiter = ';';
  std::int32_t rawValues = 0;  // 0: values as displayed
  bool utf8Bom = true;
  bool crlf = true;
  std::optional<std::string> sheet;  // a sheet id; absent: the active sheet
  bool skipHidden = false;
};

struct SaveOptions {
  std::optional<FileFormat> format;  // absent: from the target's extension
  NativeWriteOptions native;
  XlsxExportOptions xlsx;
  CsvWriteOptions csv;
  std::optional<std::string> xmlSheet;  // a sheet id: an XML data file holds that sheet alone; absent: every sheet
  // Asked, when the writer left anything out, before the written file replaces the target: a text
  // refuses the save (the temporary file goes, the target stays as it was) and is its failure message.
  std::function<std::optional<std::string>(const std::vector<LeftOut>&)> refuseLoss{};
};

struct SaveInfo {
  FileFormat format = kFormatNone;
  std::vector<std::string> warnings;
  std::vector<LeftOut> leftOut{};  // what the writer cut or left out, beside its warnings
};

// The extension of an id's row, with its dot; empty for an id without a row.
std::string_view fileFormatExtension(FileFormat id);

// What the first bytes of a file (up to 4096) look like: 0 nothing usable, 1 gzip, 3 zip, 2 a text
// starting with "{", 6 one starting with "<", 4 any other text.
FileFormat sniffContentFormat(std::string_view head);

// True when the bytes start with the two bytes of a gzip member.
bool hasGzipSignature(std::string_view bytes);

// The row whose extension equals the path's, compared with A-Z lower-cased; 0 when none.
FileFormat formatFromExtension(const std::filesystem::path& path);

// The extension's format reconciled with what the content looks like (zip and gzip files carry their
// own kind whatever they are called).
FileFormat detectFileFormat(const std::filesystem::path& path);

// The path's UTF-8 text (malformed bytes as U+FFFD), for messages and names.
std::string pathText(const std::filesystem::path& path);

}  // namespace brivane::io
