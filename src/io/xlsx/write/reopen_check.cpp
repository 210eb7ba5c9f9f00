/*
 * Compares the figures of an exported .xlsx with the limits of this program's own importer and
 * appends a Spanish warning for what it could not open again. It only adds texts and returns
 * nothing, so it does not stop an export. Sheets are checked one by one, then the shared texts,
 * then the package as a whole. A figure exactly at its limit gives no warning.
 */
#include "io/xlsx/write/reopen_check.h"

#include "io/common/import_helpers.h"
#include "io/xlsx/import_limits.h"
#include "io/xlsx/package/zip_reader.h"

namespace brivane::io {
namespace {

// Closes each warning after a colon, hence the lower-case start.
constexpr std::string_view kKeepElsewhere = "para volver a abrir el libro aquí, guárdelo como .json o .brivane";

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::string grouped(std::uint64_t n) { return formatGroupedInteger(static_cast<std::int64_t>(n)); }

}  // namespace

void warnWhatCannotBeReopened(const XlsxReopenFigures& figures, XlsxWarningList* warnings) {
  const std::uint64_t maxCells = kMaxSheetCells;
  const std::uint64_t maxPart = kXlsxImportZipLimits.maxEntryBytes;
  // The messages spell these limits out in words, so changing a constant stops the build until the
  // texts are changed too.
  static_assert(kXlsxImportZipLimits.maxEntryBytes == std::uint64_t{256} << 20, "the texts say 256 MiB");
  static_assert(kXlsxImportZipLimits.maxTotalBytes == std::uint64_t{1} << 30, "the texts say 1 GiB");
  static_assert(kMaxCopiedTextBytes == std::uint64_t{256} << 20, "the texts say 256 MiB");
  for (const XlsxReopenFigures::Sheet& sheet : figures.sheets) {
    // A sheet gets at most one of the two warnings, and the cell count wins over the part's size.
    if (sheet.cells > maxCells) {
      appendWarningOnce(warnings, "La hoja " + quoted(sheet.name) + " tiene " + grouped(sheet.cells) +
                                      " celdas y este programa no abre hojas .xlsx de más de " + grouped(maxCells) +
                                      ": " + std::string(kKeepElsewhere));
    } else if (sheet.partBytes > maxPart) {
      appendWarningOnce(warnings, "La hoja " + quoted(sheet.name) +
                                      " ocupa más de 256 MiB en el .xlsx y este programa no la abrirá: " +
                                      std::string(kKeepElsewhere));
    }
  }
  // Text repeated across cells can pass the limit while the part stays small: 1 MiB shared by 300
  // cells makes 300 MiB.
  if (figures.sharedTextBytes > kMaxCopiedTextBytes) {
    appendWarningOnce(warnings, "Las celdas del libro repiten más de 256 MiB de texto compartido y este programa no "
                                "abre un .xlsx así: " + std::string(kKeepElsewhere));
  } else if (figures.sharedStringsBytes > maxPart) {
    appendWarningOnce(warnings, "Los textos del libro ocupan más de 256 MiB en el .xlsx y este programa no los "
                                "abrirá: " + std::string(kKeepElsewhere));
  }
  // Independent of the checks above: five sheets of 250 MiB each pass singly but total 1250 MiB,
  // over the 1024 allowed.
  if (figures.packageBytes > kXlsxImportZipLimits.maxTotalBytes) {
    appendWarningOnce(warnings, "El .xlsx se descomprime en más de 1 GiB y este programa no abrirá sus últimas "
                                "hojas: " + std::string(kKeepElsewhere));
  }
}

}  // namespace brivane::io
