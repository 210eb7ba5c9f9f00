#include "io/xlsx/write/package.h"

#include <algorithm>
#include <optional>

#include "formula/reference_renames.h"
#include "io/common/import_helpers.h"
#include "io/xlsx/kept_sheet_settings.h"
#include "io/xlsx/package/zip_writer.h"
#include "io/xlsx/workbook_formulas.h"
#include "io/xlsx/write/kept_parts.h"
#include "io/xlsx/write/package_parts.h"
#include "io/xlsx/write/reopen_check.h"
#include "io/xlsx/write/shared_strings.h"
#include "io/xlsx/write/sheet_settings.h"
#include "io/xlsx/write/sheet_parts.h"
#include "io/xlsx/write/styles.h"
#include "io/xlsx/write/tables.h"
#include "io/xlsx/write/text.h"
#include "io/xlsx/write/workbook.h"
#include "io/xlsx/write/worksheet.h"

namespace brivane::io {

namespace {

constexpr const char* kTooManyParts = "El archivo .xlsx tendría más de 65.535 partes; no se puede crear";
// The parts every package has besides its worksheets and what each sheet brings: content types, package
// and workbook relationships, core and app properties, workbook, styles and theme.
constexpr std::size_t kFixedPartCount = 8;

std::string cutTextsWarning(std::uint64_t cells) {
  if (cells == 1) return "El texto de " + cellCount(cells) + " pasaba de 32.767 caracteres, el máximo de .xlsx, y se ha recortado";
  return "Los textos de " + cellCount(cells) + " pasaban de 32.767 caracteres, el máximo de .xlsx, y se han recortado";
}

}  // namespace

void warnChartsNotExported(const model::Workbook& workbook, XlsxWarningList* warnings) {
  const core::Json::Kind kind = workbook.charts.kind();
  if ((kind == core::Json::Kind::Array || kind == core::Json::Kind::Object) && workbook.charts.size() > 0) {
    leaveOutOnce(warnings, LeftOut{LeftOut::Kind::Charts, {}, {}}, "Los gráficos no se exportan a .xlsx");
  }
}

core::Result<std::vector<XlsxPart>> buildXlsxParts(const model::Workbook& workbook, XlsxWarningList* warnings,
                                                   const XlsxExportOptions& options) {
  using R = core::Result<std::vector<XlsxPart>>;
  const std::size_t sheetCount = workbook.sheetCount();
  if (sheetCount == 0) return R::failure("El libro no tiene hojas");

  std::size_t activeTab = 0;
  if (workbook.activeSheetId) activeTab = workbook.indexOfSheet(*workbook.activeSheetId).value_or(0);
  // The tabs the file selected stand while its active tab is still the active sheet. Once another sheet
  // is (chosen, or the file's left out), its tab alone is selected: readers take several selected tabs
  // for a group, which an edit changes all at once.
  const std::optional<std::size_t> activeIndex =
      workbook.activeSheetId ? workbook.indexOfSheet(*workbook.activeSheetId) : std::nullopt;
  const bool readTabSelectionStands =
      activeIndex && KeptSheetSettings(*workbook.sheetAt(*activeIndex)).unchanged(kReadActiveTab, core::Json(true));

  std::vector<std::size_t> renamed;
  const std::vector<std::string> sheetNames = xlsxSheetNames(workbook, &renamed);
  for (const std::size_t i : renamed) {
    appendWarningOnce(warnings, sheetRenamedWarning(workbook.sheetAt(i)->name, sheetNames[i]));
  }
  // References follow a renamed sheet; a text that INDIRECT reads does not, so it may name no sheet.
  if (warnings != nullptr && !renamed.empty() && anyWorkbookFormula(workbook, formula::mentionsIndirect)) {
    for (const std::size_t i : renamed) {
      warnings->leaveOut(LeftOut::inSheet(LeftOut::Kind::IndirectTexts, workbook.sheetAt(i)->name));
    }
  }
  XlsxPartCounters counters;
  nameXlsxTables(workbook, counters);
  reserveKeptPrinterSettingsNames(workbook, counters);
  formula::ReferenceRenames renames{xlsxSheetRenames(workbook, sheetNames), formula::TableRenames(workbook)};
  for (const auto& [from, to] : counters.tableNamer.renamed()) renames.tables.add(from, to);
  counters.renames = &renames;

  XlsxStyles styles;
  XlsxSharedStrings strings;
  std::vector<XlsxPart> worksheets;
  std::vector<XlsxSheetParts> records;
  std::vector<std::string> autofilterRefs;
  std::uint64_t cutTexts = 0;
  std::uint64_t strippedTexts = 0;
  XlsxReopenFigures reopen;
  worksheets.reserve(sheetCount);
  records.reserve(sheetCount);
  autofilterRefs.reserve(sheetCount);
  // The parts beside each worksheet (notes, tables) come first: with them the package's part count is
  // known, and a workbook past the zip's entry limit is refused before a worksheet is written. Their
  // warnings wait, so that the list keeps the order of a sheet-by-sheet export. The shared strings part
  // is left to the zip writer's own check: whether there is one is known only once the cells are written.
  if (kFixedPartCount + sheetCount > ZipWriteBounds{}.maxParts) return R::failure(kTooManyParts);
  std::vector<XlsxWarningList> sheetPartWarnings(warnings != nullptr ? sheetCount : 0);
  std::size_t partCount = kFixedPartCount + sheetCount;
  for (std::size_t i = 0; i < sheetCount; ++i) {
    records.push_back(writeXlsxSheetParts(*workbook.sheetAt(i), counters,
                                          warnings != nullptr ? &sheetPartWarnings[i] : nullptr, &workbook));
    partCount += records.back().parts.size() + (records.back().rels.empty() ? 0 : 1);
  }
  if (partCount > ZipWriteBounds{}.maxParts) return R::failure(kTooManyParts);

  for (std::size_t i = 0; i < sheetCount; ++i) {
    const model::Sheet& sheet = *workbook.sheetAt(i);
    const bool active = workbook.activeSheetId && *workbook.activeSheetId == sheet.id;
    if (warnings != nullptr) warnings->addAll(sheetPartWarnings[i], sheet.name);
    // The sheet's own list, so that its records name the sheet.
    XlsxWarningList sheetWarnings;
    XlsxSheetWriter writer(sheet, active, styles, strings, warnings != nullptr ? &sheetWarnings : nullptr, options,
                           records[i]);
    writer.setRenames(&renames);
    writer.setReadTabSelectionStands(readTabSelectionStands);
    // Deflated as it is written: a large sheet's text is never held whole.
    PartDeflater packer(options.compressionLevel);
    writer.writeSheet([&](std::string_view piece) { packer.append(piece); });
    worksheets.push_back(packer.finish("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml"));
    autofilterRefs.push_back(writer.autofilterRef());
    cutTexts += writer.cutTexts();
    strippedTexts += writer.strippedTexts();
    if (writer.cutTexts() > 0) sheetWarnings.leaveOut(LeftOut{LeftOut::Kind::LongTexts, {}, {}});
    if (writer.strippedTexts() > 0) sheetWarnings.leaveOut(LeftOut{LeftOut::Kind::Characters, {}, {}});
    if (warnings != nullptr) warnings->addAll(sheetWarnings, sheet.name);
    reopen.sheets.push_back({sheet.name, writer.cellsWritten(), worksheets.back().packed->size});
    reopen.sharedTextBytes += writer.sharedTextBytes();
  }
  if (cutTexts > 0) appendWarningOnce(warnings, cutTextsWarning(cutTexts));
  if (strippedTexts > 0) appendWarningOnce(warnings, strippedCellTextsWarning(strippedTexts));
  warnChartsNotExported(workbook, warnings);

  const bool hasSharedStrings = !strings.empty();
  XlsxKeptParts kept = writeKeptParts(workbook, warnings);
  if (partCount + kept.parts.size() > ZipWriteBounds{}.maxParts) return R::failure(kTooManyParts);
  std::vector<XlsxPart> parts;
  parts.reserve(sheetCount + 9);
  parts.push_back({"[Content_Types].xml", writeContentTypesXml(sheetCount, hasSharedStrings, records, kept)});
  parts.push_back({"_rels/.rels", writePackageRelsXml(kept.packageRelationships)});
  parts.push_back({"docProps/core.xml", writeCorePropsXml(workbook, options)});
  parts.push_back({"docProps/app.xml", writeAppPropsXml(workbook)});
  parts.push_back({"xl/workbook.xml", writeWorkbookXml(workbook, activeTab, sheetNames, autofilterRefs, records, warnings, &renames)});
  parts.push_back({"xl/_rels/workbook.xml.rels", writeWorkbookRelsXml(sheetCount, hasSharedStrings, kept.workbookRelationships)});
  parts.push_back({"xl/styles.xml", styles.toXml()});
  if (hasSharedStrings) {
    PartDeflater packer(options.compressionLevel);
    writeSharedStringsXml(strings, [&](std::string_view piece) { packer.append(piece); });
    parts.push_back(packer.finish("xl/sharedStrings.xml"));
    reopen.sharedStringsBytes = parts.back().packed->size;
  }
  parts.push_back({"xl/theme/theme1.xml", writeThemeXml()});
  for (XlsxPart& worksheet : worksheets) parts.push_back(std::move(worksheet));
  for (std::size_t i = 0; i < sheetCount; ++i) {
    XlsxSheetParts& record = records[i];
    if (!record.rels.empty()) {
      parts.push_back({"xl/worksheets/_rels/sheet" + std::to_string(i + 1) + ".xml.rels", std::move(record.rels)});
    }
    for (XlsxPart& part : record.parts) parts.push_back(std::move(part));
  }
  for (XlsxPart& part : kept.parts) parts.push_back(std::move(part));
  for (const XlsxPart& part : parts) reopen.packageBytes += xlsxPartSize(part);
  warnWhatCannotBeReopened(reopen, warnings);
  return R::success(std::move(parts));
}

core::Result<void> writeXlsxPackage(const model::Workbook& workbook, std::vector<std::string>* warnings,
                                    const XlsxExportOptions& options, ByteSink& sink, std::vector<LeftOut>* leftOut) {
  using R = core::Result<void>;
  // The caller's warnings seed the list, so a text already there is not added again.
  std::optional<XlsxWarningList> list;
  std::size_t known = 0;
  if (warnings != nullptr || leftOut != nullptr) {
    list.emplace(warnings != nullptr ? *warnings : std::vector<std::string>{});
    known = list->size();
  }
  auto built = buildXlsxParts(workbook, list ? &*list : nullptr, options);
  if (warnings != nullptr) {
    const std::vector<std::string>& texts = list->texts();
    warnings->insert(warnings->end(), texts.begin() + static_cast<std::ptrdiff_t>(known), texts.end());
  }
  if (leftOut != nullptr) *leftOut = list->takeLeftOut();
  if (!built.ok()) return R::failure(std::move(built).message());

  const int level = std::clamp(options.compressionLevel, 0, 9);
  std::string lostPart;
  switch (writeZipPackage(std::move(built.value()), level, ZipWriteBounds{}, sink, &lostPart)) {
    case ZipWriteFailure::None: return R::success();
    case ZipWriteFailure::TooManyParts: return R::failure(kTooManyParts);
    case ZipWriteFailure::TooLarge: return R::failure("El archivo .xlsx superaría los 4 GiB; no se puede crear");
    case ZipWriteFailure::Output: return R::failure(std::string(kXlsxOutputFailed));
    case ZipWriteFailure::Source: return R::failure("No se pudo crear el archivo .xlsx: " + model::keptPartLostReason(lostPart));
    case ZipWriteFailure::LongName:
      return R::failure("No se pudo crear el archivo .xlsx: el nombre de la parte " + shownPartName(lostPart) +
                        " pasa de 65.535 bytes, el máximo de un archivo .xlsx");
    default:
      if (lostPart.empty()) return R::failure("No se pudo crear el archivo .xlsx: falló el compresor");
      return R::failure("No se pudo crear el archivo .xlsx: falló el compresor en la parte " + shownPartName(lostPart));
  }
}

core::Result<std::string> exportXlsx(const model::Workbook& workbook, std::vector<std::string>* warnings,
                                     const XlsxExportOptions& options) {
  StringSink sink;
  auto written = writeXlsxPackage(workbook, warnings, options, sink);
  if (!written.ok()) return core::Result<std::string>::failure(std::move(written).message());
  return core::Result<std::string>::success(sink.take());
}

}  // namespace brivane::io
