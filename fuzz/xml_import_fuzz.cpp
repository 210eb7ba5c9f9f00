// Fuzzes the XML data import through the open dispatch, once read whole and once streamed: every
// input must end in a failure message or in a workbook within the import limits.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_require.h"
#include "io/open_save.h"

namespace {

using namespace brivane::io;
using brivane::fuzz::require;

const std::filesystem::path& inputPath() {
  // The static is built once, so each run in this process reuses one path; the process id keeps
  // fuzzers running side by side from overwriting each other's file.
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("brivane-xml-import-fuzz-" + std::to_string(::getpid()) + ".xml");
  return path;
}

void check(const brivane::core::Result<LoadedWorkbook>& result, const DataImportLimits& limits) {
  if (!result.ok()) {
    require(result.message().rfind("No se pudo importar el .xml: ", 0) == 0, "failure without the import message");
    return;
  }
  const auto& workbook = result.value().workbook;
  require(static_cast<std::int64_t>(workbook.sheetCount()) <= std::max(limits.maxTables, 1), "too many sheets");
  for (const auto* sheet : workbook.sheets()) {
    const auto used = sheet->usedRange();
    if (!used) continue;
    // Rows may pass maxRows by one, and the cell bound below grows by maxColumns to match, the
    // most cells that one extra row can hold.
    require(used->c2 <= limits.maxColumns && used->r2 <= limits.maxRows + 1, "a sheet beyond the row or column limit");
    require(static_cast<std::int64_t>(sheet->cellCount()) <= limits.maxCells + limits.maxColumns, "too many cells");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    // The inner block closes the stream, and so flushes its buffer, before openWorkbook reads the
    // file; trunc drops what a longer earlier input may have left.
    std::ofstream out(inputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  OpenOptions options;
  options.limits = DataImportLimits{2'000, 200, 16, 4};
  // Both passes open the same file, so it is removed only after the loop.
  for (const std::uint64_t wholeFileMaxBytes : {std::uint64_t{1} << 30, std::uint64_t{0}}) {
    options.xmlWholeFileMaxBytes = wholeFileMaxBytes;
    check(openWorkbook(inputPath(), options), options.limits);
  }
  // The error_code overload reports a failed removal through ec instead of throwing.
  std::error_code ec;
  std::filesystem::remove(inputPath(), ec);
  return 0;
}
