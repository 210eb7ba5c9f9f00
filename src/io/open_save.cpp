#include "io/open_save.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <system_error>

#include "formula/engine.h"
#include "formula/translate.h"
#include "io/common/atomic_write.h"
#include "io/common/import_helpers.h"
#include "io/csv/csv_export.h"
#include "io/csv/csv_import.h"
#include "io/native/native_file.h"
#include "io/xmldata/xmldata_export.h"
#include "io/xmldata/xmldata_import.h"
#include "io/xlsx/read/workbook.h"
#include "io/xlsx/write/package.h"

namespace brivane::io {
namespace {

using LoadResult = core::Result<LoadedWorkbook>;
using SaveResult = core::Result<SaveInfo>;

constexpr const char* kUnsupportedOpen = "Solo se admiten archivos .brivane, .json, .xlsx, .xml, .csv y .tsv";
constexpr const char* kUnsupportedSave = "Formato no soportado: use .brivane, .json, .xlsx, .xml o .csv";

// The readers of the imported formats:
//   XLSX: importXlsx(path, XlsxImportOptions{options.xlsxMaxCells, "Importado.xlsx"})
//   CSV and TSV: readCsvFile(path, options.limits), its workbook, warnings and what it left out (the
//   summary is dropped);
//   a .tsv file is read with the tab, the delimiter its name promises, whatever else its lines hold
//   XML: importXml(path, options.limits, options.xmlWholeFileMaxBytes)
core::Result<ImportedWorkbook> importData(FileFormat format, const std::filesystem::path& path,
                                          const OpenOptions& options) {
  switch (format) {
    case kFormatCsv:
    case kFormatTsv: {
      auto csv = readCsvFile(path, options.limits, format == kFormatTsv ? '\t' : '\0');
      if (!csv.ok()) return core::Result<ImportedWorkbook>::failure(std::move(csv).message());
      return core::Result<ImportedWorkbook>::success(ImportedWorkbook{
          std::move(csv.value().workbook), std::move(csv.value().warnings), std::move(csv.value().leftOut)});
    }
    case kFormatXml: return importXml(path, options.limits, options.xmlWholeFileMaxBytes);
    case kFormatXlsx: return importXlsx(path, XlsxImportOptions{options.xlsxMaxCells, "Importado.xlsx"});
    default: return core::Result<ImportedWorkbook>::failure("este formato aún no se puede abrir");
  }
}

// The refusal the caller gives a save whose writer left something out, when it gives one; the written
// file is then never moved over the target.
std::optional<std::string> refusal(const SaveOptions& options, const std::vector<LeftOut>& leftOut) {
  if (leftOut.empty() || !options.refuseLoss) return std::nullopt;
  return options.refuseLoss(leftOut);
}

// The writers of the other formats; each writes through the atomic replacement (whole, or streamed as
// the bytes are made), so a failed or refused save leaves the target as it was.
SaveResult exportData(FileFormat format, const model::Workbook& workbook, const std::filesystem::path& path,
                      const SaveOptions& options) {
  if (format == kFormatCsv || format == kFormatTsv) {
    CsvWriteOptions csv = options.csv;
    if (format == kFormatTsv) csv.delimiter = '\t';
    // The lines go to the file as they are made; the temporary file is created at the first byte, so a
    // workbook that cannot be exported touches nothing.
    ReplacementFile file(path);
    std::vector<LeftOut> leftOut;
    auto written = writeCsv(workbook, csv, file, &leftOut);
    if (written.ok()) {
      if (auto refused = refusal(options, leftOut)) return SaveResult::failure(std::move(*refused));
    }
    if (written.ok() && file.commit()) {
      return SaveResult::success(SaveInfo{format, std::move(written.value()), std::move(leftOut)});
    }
    if (!written.ok() && written.message() != kCsvOutputFailed) {
      return SaveResult::failure(std::move(written).message());
    }
    return SaveResult::failure(saveFailure(file).message());
  }
  if (format == kFormatXml) {
    XmlExport exported = exportXml(workbook, options.xmlSheet);
    if (auto refused = refusal(options, exported.leftOut)) return SaveResult::failure(std::move(*refused));
    auto written = writeFileAtomically(path, exported.xml);
    if (!written.ok()) return SaveResult::failure(std::move(written).message());
    return SaveResult::success(SaveInfo{format, std::move(exported.warnings), std::move(exported.leftOut)});
  }
  if (format == kFormatXlsx) {
    // The package goes to the file as it is made; the temporary file is created at its first byte,
    // so a workbook that cannot be exported touches nothing.
    std::vector<std::string> warnings;
    std::vector<LeftOut> leftOut;
    ReplacementFile file(path);
    auto exported = writeXlsxPackage(workbook, &warnings, options.xlsx, file, &leftOut);
    if (exported.ok()) {
      if (auto refused = refusal(options, leftOut)) return SaveResult::failure(std::move(*refused));
    }
    if (exported.ok() && file.commit()) {
      return SaveResult::success(SaveInfo{format, std::move(warnings), std::move(leftOut)});
    }
    if (!exported.ok() && exported.message() != kXlsxOutputFailed) return SaveResult::failure(std::move(exported).message());
    return SaveResult::failure(saveFailure(file).message());
  }
  return SaveResult::failure("Formato no soportado: los archivos " + std::string(fileFormatExtension(format)) +
                             " aún no se pueden guardar");
}

}  // namespace

LoadResult importFailure(FileFormat format, const std::string& message) {
  std::string_view extension = fileFormatExtension(format);
  if (!extension.empty()) extension.remove_prefix(1);
  return LoadResult::failure("No se pudo importar el ." + std::string(extension) + ": " + message);
}

LoadResult openWorkbook(const std::filesystem::path& path, const OpenOptions& options) {
  FileFormat format = options.format.value_or(kFormatNone);
  if (format == kFormatNone) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return LoadResult::failure("No se pudo leer el archivo: " + pathText(path));
    format = detectFileFormat(path);
  }
  if (format < kFormatNative || format > kFormatXml) return LoadResult::failure(kUnsupportedOpen);

  if (format == kFormatNative || format == kFormatJson) {
    std::vector<std::string> warnings;
    std::vector<LeftOut> leftOut;
    auto workbook = readNativeWorkbook(path, &warnings, &leftOut);
    if (!workbook.ok()) return LoadResult::failure(std::move(workbook).message());
    return LoadResult::success(LoadedWorkbook{LoadInfo{format, std::move(warnings), false, std::move(leftOut)},
                                              std::move(workbook).value()});
  }

  auto imported = importData(format, path, options);
  if (!imported.ok()) return importFailure(format, imported.message());
  ImportedWorkbook& result = imported.value();
  const bool wholeWorkbook = findFileFormat(format)->keepsWholeWorkbook;
  return LoadResult::success(LoadedWorkbook{
      LoadInfo{format, result.warnings, !wholeWorkbook, std::move(result.leftOut)}, std::move(result.workbook)});
}

SaveResult saveWorkbookAs(model::Workbook& workbook, const std::filesystem::path& path, const SaveOptions& options) {
  const FileFormat format = options.format ? *options.format : formatFromExtension(path);
  const FileFormatInfo* row = findFileFormat(format);
  if (row == nullptr || !row->canSave) return SaveResult::failure(kUnsupportedSave);

  if (format == kFormatNative || format == kFormatJson) {
    NativeWriteOptions native = options.native;
    // A JSON document is plain unless compression is asked for.
    if (format == kFormatJson && !native.compress) native.compress = false;
    DocumentLeftOut leftOut;
    auto written = writeNativeWorkbook(workbook, path, native, &leftOut, options.refuseLoss);
    if (!written.ok()) return SaveResult::failure(std::move(written).message());
    return SaveResult::success(SaveInfo{format, std::move(leftOut.warnings), std::move(leftOut.leftOut)});
  }
  return exportData(format, workbook, path, options);
}

namespace {

// The formula cells the engine keeps with their file's values, but for array formulas (the XLSX
// import names those): how many, the first few, and why; none when there are none.
std::optional<std::string> keptFormulasWarning(std::span<const formula::KeptFormula> kept,
                                               const model::Workbook& workbook) {
  constexpr std::size_t kNamed = 5;
  std::vector<formula::Uncomputable> reasons;
  std::vector<std::string> named;
  std::int64_t count = 0;
  for (const formula::KeptFormula& cell : kept) {
    if (cell.reason == formula::Uncomputable::ArrayFormula) continue;
    ++count;
    if (std::find(reasons.begin(), reasons.end(), cell.reason) == reasons.end()) reasons.push_back(cell.reason);
    if (named.size() < kNamed) {
      const model::Sheet* sheet = workbook.findSheetById(cell.sheetId);
      named.push_back((sheet != nullptr ? formula::quoteSheetName(sheet->name) + "!" : std::string()) +
                      formula::cellAddressText(cell.row, cell.col));
    }
  }
  if (count == 0) return std::nullopt;
  std::string text = "Fórmulas que el motor no puede calcular (";
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    if (i > 0) text += ", ";
    text += formula::uncomputableText(reasons[i]);
  }
  text += ") conservadas con el valor que tenían en el archivo, sin recalcular: ";
  text += cellCount(static_cast<std::uint64_t>(count));
  text += " (";
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (i > 0) text += ", ";
    text += named[i];
  }
  if (count > static_cast<std::int64_t>(named.size())) {
    text += " y " + formatGroupedInteger(count - static_cast<std::int64_t>(named.size())) + " más";
  }
  return text + ")";
}

}  // namespace

core::Result<OpenedWorkbook> openWorkbookFile(const std::filesystem::path& path, const OpenOptions& options) {
  auto loaded = openWorkbook(path, options);
  if (!loaded.ok()) return core::Result<OpenedWorkbook>::failure(std::move(loaded).message());
  LoadedWorkbook& load = loaded.value();
  auto session = std::make_unique<edit::Session>(std::move(load.workbook), pathText(path), options.recalculate);
  if (auto kept = keptFormulasWarning(session->engine().keptFormulas(), session->workbook())) {
    load.info.warnings.push_back(std::move(*kept));
  }
  return core::Result<OpenedWorkbook>::success(OpenedWorkbook{load.info.format, std::move(load.info.warnings),
                                                              load.info.imported, std::move(session),
                                                              std::move(load.info.leftOut)});
}

SaveResult saveWorkbookFile(edit::Session& session, const std::filesystem::path& path, SaveOptions options) {
  session.storeSelections();
  options.native.stampModified = false;
  return saveWorkbookAs(session.workbook(), path, options);
}

}  // namespace brivane::io
