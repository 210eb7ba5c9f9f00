// CSV import and export under small limits. Besides not crashing: the imported sheet is the same
// whether the input arrives whole or in short reads after the first (sizes taken from the first
// byte), it stays within the limits, its texts are valid UTF-8, and its export (shown and raw)
// imports again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "core/utf.h"
#include "fuzz_require.h"
#include "io/csv/csv_export.h"
#include "io/csv/csv_import.h"

namespace {

using brivane::fuzz::require;
using brivane::io::CsvImport;
using brivane::io::DataImportLimits;

brivane::core::Result<CsvImport> importBytes(std::string_view bytes, std::size_t pieceSize,
                                             const DataImportLimits& limits) {
  std::size_t at = 0;
  return brivane::io::buildCsvWorkbook(
      [&](char* buffer, std::size_t size) {
        // The first read is whole, as a stream gives it: the sniffer decides on it alone.
        const std::size_t n = std::min({size, at == 0 ? size : pieceSize, bytes.size() - at});
        if (n > 0) std::memcpy(buffer, bytes.data() + at, n);  // an empty input has no data pointer
        at += n;
        return n;
      },
      "fuzz.csv", limits);
}

bool sameCells(const brivane::model::Sheet& a, const brivane::model::Sheet& b) {
  if (a.cellCount() != b.cellCount()) return false;
  bool same = true;
  a.forEachCell([&](std::int32_t row, std::int32_t col, const brivane::model::Cell& cell) {
    const brivane::model::Cell* other = b.findCell(row, col);
    same = same && other != nullptr && brivane::model::cellToJson(cell).dump(-1) == brivane::model::cellToJson(*other).dump(-1);
  });
  return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DataImportLimits limits;
  limits.maxCells = 2000;
  limits.maxRows = 300;
  limits.maxColumns = 40;

  auto whole = importBytes(bytes, bytes.size() + 1, limits);
  auto pieces = importBytes(bytes, size == 0 ? 1 : 1 + data[0] % 29, limits);
  require(whole.ok() == pieces.ok(), "whole and piecewise reads disagree on success");
  if (!whole.ok()) {
    require(whole.message() == pieces.message(), "whole and piecewise reads fail differently");
    return 0;
  }
  const CsvImport& csv = whole.value();
  const brivane::model::Sheet& sheet = *csv.workbook.sheetAt(0);
  require(sameCells(sheet, *pieces.value().workbook.sheetAt(0)), "whole and piecewise reads give other cells");
  require(csv.warnings == pieces.value().warnings, "whole and piecewise reads warn differently");
  require(csv.cellCount == static_cast<std::int64_t>(sheet.cellCount()), "cell count differs from the sheet");
  require(csv.cellCount <= limits.maxCells + limits.maxColumns, "too many cells");
  if (const auto used = sheet.usedRange()) {
    require(used->r2 <= limits.maxRows && used->c2 <= limits.maxColumns, "a cell beyond the row or column limit");
  }
  sheet.forEachCell([](std::int32_t, std::int32_t, const brivane::model::Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell.value)) {
      require(brivane::core::isValidUtf8(*text), "invalid UTF-8 text");
    }
  });

  for (std::int32_t raw : {0, 1}) {
    brivane::io::CsvWriteOptions options;
    options.rawValues = raw;
    auto written = brivane::io::writeCsv(csv.workbook, options);
    require(written.ok(), "export failed");
    if (sheet.cellCount() == 0) continue;
    auto again = importBytes(written.value().bytes, written.value().bytes.size() + 1, DataImportLimits{});
    // Texts holding NUL (read past the sniffed head) make the export look binary.
    if (!again.ok()) {
      require(again.message().starts_with("El archivo no es un texto delimitado"), "export does not import again");
    }
  }
  return 0;
}
