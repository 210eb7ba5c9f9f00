/*
 * Gathers the renamed tables into one set, rewrites the workbook's formulas against that whole set
 * in a single walk, then looks for INDIRECT to decide on warnings.
 */
#include "io/xlsx/read/table_renames.h"

#include "formula/table_rename.h"
#include "io/xlsx/workbook_formulas.h"

namespace brivane::io {

void followTableRenames(model::Workbook& workbook, const std::vector<std::pair<std::string, std::string>>& renamed,
                        std::vector<std::string>* warnings) {
  if (renamed.empty()) return;
  formula::TableRenames renames(workbook);
  for (const auto& [from, to] : renamed) renames.add(from, to);
  rewriteWorkbookFormulas(workbook, [&](std::string_view text, WorkbookFormulaPlace place) {
    return formula::renameTableReferences(text, renames, place.sheet, place.locale);
  });
  // The search for INDIRECT walks the formulas again, so it is skipped when the caller takes no
  // warnings.
  if (warnings == nullptr || !anyWorkbookFormula(workbook, formula::mentionsIndirect)) return;
  for (const auto& [from, to] : renamed) {
    warnings->push_back("Tabla \"" + from + "\" renombrada a \"" + to +
                        "\": las fórmulas la siguen, pero no los textos que lee INDIRECTO");
  }
}

}  // namespace brivane::io
