/*
 * Checks that the warnings given on export agree with what the import really refuses. The first
 * test hands made-up figures to warnWhatCannotBeReopened, so limits of hundreds of MiB are tried
 * without building workbooks of that size. The second builds real sheets and takes each through
 * exportXlsx, ZipPackage::open and readWorkbookPackage, so the warning and the refusal are
 * compared on one and the same package.
 */
#include "io/xlsx/write/reopen_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/read/workbook.h"
#include "io/xlsx/write/package.h"
#include "model/workbook.h"

namespace brivane::io {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// Shared tail of the expected warnings. The tests compare whole texts, so a changed word here must
// change in the writer too.
const std::string kKeep = "para volver a abrir el libro aquí, guárdelo como .json o .brivane";

// Each limit at its edge: up to it nothing is said, one past it the warning.
TEST(XlsxReopenCheck, EachImportLimitAtItsEdge) {
  const struct {
    const char* what;
    // Each sheet has its name, cells and part size; after the sheets come the copied shared text,
    // the shared strings part and the whole unpacked package.
    XlsxReopenFigures figures;
    std::vector<std::string> warnings;
  } cases[] = {
      {"all at the limits", {{{"Datos", 3'000'000, 256 * kMiB}}, 256 * kMiB, 256 * kMiB, 1024 * kMiB}, {}},
      {"one cell past",
       {{{"Datos", 3'000'001, 10}}, 0, 0, 10},
       {"La hoja \"Datos\" tiene 3.000.001 celdas y este programa no abre hojas .xlsx de más de 3.000.000: " + kKeep}},
      {"a worksheet part one byte past",
       {{{"Ok", 5, 10}, {"Grande", 5, 256 * kMiB + 1}}, 0, 0, 300 * kMiB},
       {"La hoja \"Grande\" ocupa más de 256 MiB en el .xlsx y este programa no la abrirá: " + kKeep}},
      {"copied text one byte past",
       {{{"Ok", 5, 10}}, 256 * kMiB + 1, 10, 20},
       {"Las celdas del libro repiten más de 256 MiB de texto compartido y este programa no abre un .xlsx así: " +
        kKeep}},
      {"shared strings part one byte past",
       {{{"Ok", 5, 10}}, 0, 256 * kMiB + 1, 300 * kMiB},
       {"Los textos del libro ocupan más de 256 MiB en el .xlsx y este programa no los abrirá: " + kKeep}},
      {"the package one byte past",
       {{{"A", 5, 200 * kMiB}}, 0, 0, 1024 * kMiB + 1},
       {"El .xlsx se descomprime en más de 1 GiB y este programa no abrirá sus últimas hojas: " + kKeep}},
  };
  for (const auto& c : cases) {
    // A fresh list for each case, compared whole, so an extra warning fails as surely as a missing
    // one.
    XlsxWarningList warnings;
    warnWhatCannotBeReopened(c.figures, &warnings);
    EXPECT_EQ(warnings.texts(), c.warnings) << c.what;
  }
  warnWhatCannotBeReopened(cases[1].figures, nullptr);  // no list: nothing to say it to
}

// A sheet of one cell more than the import takes: the package is written, with the warning, and the
// import refuses it as it says; a cell fewer, no warning and it opens.
TEST(XlsxReopenCheck, ASheetPastTheCellLimitIsSavedWithAWarning) {
  for (const std::int64_t cells : {kMaxSheetCells, kMaxSheetCells + 1}) {
    model::Workbook workbook("Libro");
    auto sheet = std::make_unique<model::Sheet>("s1", "Datos");
    for (std::int64_t i = 0; i < cells; ++i) {
      // Ten cells a row: i = 9 is row 1, column 10 and i = 10 is row 2, column 1. Three million
      // cells thus take 300,000 rows, where a single column would run past the 1,048,576 rows of
      // an .xlsx sheet.
      sheet->setCell(static_cast<std::int32_t>(i / 10 + 1), static_cast<std::int32_t>(i % 10 + 1),
                     model::Cell::number(static_cast<double>(i % 7)));
    }
    workbook.adoptSheet(std::move(sheet));
    std::vector<std::string> warnings;
    XlsxExportOptions options;
    options.compressionLevel = 1;
    auto exported = exportXlsx(workbook, &warnings, options);
    ASSERT_TRUE(exported.ok()) << exported.message();
    const bool past = cells > kMaxSheetCells;
    EXPECT_EQ(warnings.size(), past ? 1u : 0u) << cells;
    // The exported bytes are moved out here, so `exported` must not be read again below.
    auto package = ZipPackage::open(std::move(exported.value()), kXlsxImportZipLimits);
    ASSERT_TRUE(package);
    auto imported = readWorkbookPackage(*package, XlsxImportOptions{});
    // The package itself opens at both sizes; the refusal comes from reading the workbook in it.
    EXPECT_EQ(imported.ok(), !past) << cells;
    if (past) {
      EXPECT_EQ(imported.message(), "La hoja \"Datos\" supera el límite de 3.000.000 celdas; importación abortada");
    }
  }
}

}  // namespace
}  // namespace brivane::io
