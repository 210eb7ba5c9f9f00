/*
 * Tallies how many formula cells hold each unsupported kind of reference and words the tallies as
 * import warnings. Counting and merging both add a kind to order_ when its count leaves zero, so
 * each kind is listed once and addWarnings follows first-met order.
 */
#include "io/xlsx/read/formula_references.h"

#include <string>
#include <string_view>

#include "formula/xlsx_formula.h"
#include "io/common/import_helpers.h"

namespace brivane::io {
namespace {

// By bit position of formula::UnsupportedReference.
constexpr std::array<std::string_view, 4> kKinds = {
    "Referencias de tabla (Tabla1[Columna])",
    "Intersecciones de rangos (A1:B2 B2:C3)",
    "Referencias a varias hojas (Hoja1:Hoja3!A1)",
    "Referencias a otros libros ([1]Hoja1!A1)",
};
constexpr std::size_t kOtherWorkbookKind = 3;
// Ties the position in kKinds to the flag: 1u << 3 is 8.
static_assert(formula::kOtherWorkbook == 1u << kOtherWorkbookKind);

}  // namespace

void UnsupportedReferenceCount::countCell(unsigned kinds) {
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    if ((kinds & (1u << k)) == 0) continue;
    // The count is tested before it grows: kinds 0b1001 raises positions 0 and 3, and only a
    // kind's first cell lists it.
    if (cells_[k]++ == 0) order_.push_back(k);
  }
}

void UnsupportedReferenceCount::add(const UnsupportedReferenceCount& other) {
  for (const std::size_t k : other.order_) {
    // Tested before the sum below, which would hide that the kind is new here.
    if (cells_[k] == 0) order_.push_back(k);
    cells_[k] += other.cells_[k];
  }
}

void UnsupportedReferenceCount::addWarnings(XlsxWarningList& warnings) const {
  for (const std::size_t k : order_) {
    const std::int64_t cells = cells_[k];
    const std::string count = cellCount(static_cast<std::uint64_t>(cells));
    if (k == kOtherWorkbookKind) {
      warnings.leaveOut(LeftOut::inSheet(LeftOut::Kind::ExternalLinks, {}),
                        std::string(kKinds[k]) + " no soportadas: " + count +
                            " conservan el último valor calculado en el archivo, sin su fórmula");
      // These cells keep their value, so the warning about recalculation errors is not for them.
      continue;
    }
    const std::string where = count + (cells == 1 ? ": dará" : ": darán");
    warnings.add(std::string(kKinds[k]) + " no soportadas en las fórmulas de " + where + " error al recalcular");
  }
}

}  // namespace brivane::io
