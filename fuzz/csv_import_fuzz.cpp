// CSV import and export under small limits. Besides not crashing: the imported sheet is the same
// whether the input arrives whole or in short reads after the first (sizes taken from the first
// byte), it stays within the limits, its texts are valid UTF-8, and its export (shown and raw)
// imports again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "core/utf.h"
#include "io/csv_export.h"
#include "io/csv_import.h"

namespace {

using brivane::io::CsvImport;
using brivane::io::DataImportLimits;

void check(bool condition) {
  if (!condition) std::abort();
}

brivane::core::Result<CsvImport> importBytes(std::string_view bytes, std::size_t pieceSize,
                                             const DataImportLimits& limits) {
  std::size_t at = 0;
  return brivane::io::buildCsvWorkbook(
      [&](char* buffer, std::size_t size) {
        // The first read is whole, as a stream gives it: the sniffer decides on it alone.
        const std::size_t n = std::min({size, at == 0 ? size : pieceSize, bytes.size() - at});
        std::memcpy(buffer, bytes.data() + at, n);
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
  check(whole.ok() == pieces.ok());
  if (!whole.ok()) {
    check(whole.message() == pieces.message());
    return 0;
  }
  const CsvImport& csv = whole.value();
  const brivane::model::Sheet& sheet = *csv.workbook.sheetAt(0);
  check(sameCells(sheet, *pieces.value().workbook.sheetAt(0)));
  check(csv.warnings == pieces.value().warnings);
  check(csv.cellCount == static_cast<std::int64_t>(sheet.cellCount()));
  check(csv.cellCount <= limits.maxCells + limits.maxColumns);
  if (const auto used = sheet.usedRange()) check(used->r2 <= limits.maxRows && used->c2 <= limits.maxColumns);
  sheet.forEachCell([](std::int32_t, std::int32_t, const brivane::model::Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell.value)) check(brivane::core::isValidUtf8(*text));
  });

  for (std::int32_t raw : {0, 1}) {
    brivane::io::CsvWriteOptions options;
    options.rawValues = raw;
    auto written = brivane::io::writeCsv(csv.workbook, options);
    check(written.ok());
    if (sheet.cellCount() == 0) continue;
    auto again = importBytes(written.value().bytes, written.value().bytes.size() + 1, DataImportLimits{});
    // Texts holding NUL (read past the sniffed head) make the export look binary.
    if (!again.ok()) check(again.message().starts_with("El archivo no es un texto delimitado"));
  }
  return 0;
}
