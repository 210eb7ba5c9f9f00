// Fuzzes the XLSX import from the bytes of a file: the zip package, then the whole reading of the
// workbook. Properties: a failure is one of the import's own messages, and a workbook has sheets with
// ids s1, s2, ... within the cell limit, an active sheet among them, and warnings and what was left out
// each given once.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "fuzz_require.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/read/workbook.h"

namespace {

using namespace brivane::io;
using brivane::fuzz::require;

// Small enough that a short input can pass it, so that the limit's path is fuzzed too.
constexpr std::int64_t kMaxCells = 20'000;

bool knownFailure(std::string_view message) {
  return message.starts_with("El archivo no es un libro de Excel (.xlsx): ") ||
         message.ends_with(" no es XML válido") ||
         (message.starts_with("El archivo .xlsx es ambiguo: la parte ") && message.ends_with(" aparece dos veces")) ||
         (message.starts_with("El archivo .xlsx está dañado: la parte ") && message.ends_with(" no se puede leer")) ||
         message.starts_with("El archivo .xlsx no es un ZIP válido: la parte ") ||
         (message.starts_with("La parte ") && message.find(" es demasiado grande para leerla: ") != std::string_view::npos) ||
         message.starts_with("El libro no contiene ninguna hoja de cálculo utilizable") ||
         (message.starts_with("La hoja \"") && message.ends_with(" celdas; importación abortada")) ||
         message.starts_with("Las celdas del libro repiten más de 256 MiB de textos y fórmulas compartidos") ||
         (message.starts_with("La hoja \"") && message.find("\" es demasiado grande para abrirla: su parte ") !=
                                                   std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto package = ZipPackage::open(bytes, kXlsxImportZipLimits);
  if (!package) return 0;
  auto result = readWorkbookPackage(*package, XlsxImportOptions{kMaxCells, "fuzz.xlsx"});
  if (!result.ok()) {
    require(knownFailure(result.message()), "an unknown failure message");
    return 0;
  }
  const ImportedWorkbook& imported = result.value();
  const auto& workbook = imported.workbook;
  require(workbook.sheetCount() > 0, "a workbook without sheets");
  for (std::size_t i = 0; i < workbook.sheetCount(); ++i) {
    const auto* sheet = workbook.sheetAt(i);
    require(sheet->id == "s" + std::to_string(i + 1), "sheet ids out of order");
    require(static_cast<std::int64_t>(sheet->cellCount()) <= kMaxCells, "a sheet past the cell limit");
  }
  require(workbook.activeSheetId && workbook.findSheetById(*workbook.activeSheetId) != nullptr,
          "the active sheet is not one of the sheets");
  const std::set<std::string> distinct(imported.warnings.begin(), imported.warnings.end());
  require(distinct.size() == imported.warnings.size(), "a warning given twice");
  std::set<std::tuple<int, std::string, std::string>> leftOut;
  for (const LeftOut& item : imported.leftOut) {
    leftOut.emplace(static_cast<int>(item.kind), item.sheetName, item.partPath);
  }
  require(leftOut.size() == imported.leftOut.size(), "something left out listed twice");
  return 0;
}
