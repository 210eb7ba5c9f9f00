// CSV and TSV import: a delimited-text file, read once front to back in fixed chunks, becomes a
// workbook of one sheet. The encoding is sniffed, and the delimiter too unless the caller gives it (the
// tab of a .tsv file), the first records decide whether there is a header row, and fields are typed
// within the import limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "io/common/file_formats.h"
#include "io/common/import_helpers.h"
#include "io/common/kept_once.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace brivane::io {

struct CsvImport {
  model::Workbook workbook;
  std::vector<std::string> warnings;  // each text once, in the order first raised
  std::vector<LeftOut> leftOut;       // the rows and columns past the limits, beside their warnings
  std::int32_t dataRows = 0;          // last row written, less the header row
  std::int64_t cellCount = 0;
  std::int32_t sheets = 1;
  char delimiter = ',';
  std::int32_t encoding = 0;  // a TextEncoding value
  bool header = false;
};

// Fills one imported sheet row by row within the limits; after the first limit reached (`stop`)
// nothing more is written.
class CsvSheetBuilder {
 public:
  CsvSheetBuilder(model::Sheet& sheet, const DataImportLimits& limits, char delimiter,
                  std::vector<std::string>& warnings);

  // `row` is 1-based; the header row's fields become bold text cells. The fields named in
  // `quotedBlanks` (by position) were quoted with blanks at an end, which stay: such a field is a text
  // as it stands. Fields that become texts are moved into their cells.
  void addRow(std::vector<std::string>& record, const std::vector<std::uint32_t>& quotedBlanks, std::int32_t row,
              bool isHeader);
  void addWarning(std::string text);

  model::Sheet& sheet;
  ImportStyles styles;
  DataImportLimits limits;  // rows and columns within the sheet's bounds
  char delimiter;
  std::vector<std::string>& warnings;
  LeftOutOnce leftOut;  // what the limits left out of the file
  std::vector<std::int32_t> widths;  // widest automatic width per column, 0 where nothing was stored
  std::int64_t cells = 0;
  std::int32_t lastRow = 0;
  bool stop = false;
};

// Reads up to `size` bytes into `buffer` and returns the count; 0 at the end of the input.
using CsvByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;

// The file name in messages and as the workbook's name is the path's last component. `delimiter` 0
// sniffs the delimiter; any other is used unless the file's first line declares one ("sep=;").
core::Result<CsvImport> readCsvFile(const std::filesystem::path& path, const DataImportLimits& limits,
                                    char delimiter = 0);

// A read error anywhere in the stream fails the import rather than cutting it short.
core::Result<CsvImport> readCsv(std::istream& stream, const std::string& fileName, const DataImportLimits& limits,
                                char delimiter = 0);

core::Result<CsvImport> buildCsvWorkbook(const CsvByteSource& read, const std::string& fileName,
                                         const DataImportLimits& limits, char delimiter = 0);

// The file name without directories and without its last extension; "Datos" when nothing is left.
std::string csvSheetBaseName(std::string_view fileName);

}  // namespace brivane::io
