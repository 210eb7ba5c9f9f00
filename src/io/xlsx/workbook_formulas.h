// Every formula text a workbook holds, for the passes that look into or rewrite all of them: the cells'
// formulas, the defined names of the workbook and of each sheet, the tables' calculated-column and
// totals formulas, and the conditional-format rules and data validations (their texts for people, such
// as messages, titles and list items, are no formulas and are left out).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "formula/tokenizer.h"
#include "model/workbook.h"

namespace brivane::io {

// Where a formula text stands: the sheet whose cells, rules, validations, tables or own names hold it
// (null for a definition among the workbook's names), and its form: the tables' formulas are kept in
// the file's English form, every other in the local one.
struct WorkbookFormulaPlace {
  const model::Sheet* sheet = nullptr;
  formula::FormulaLocale locale = formula::FormulaLocale::Spanish;
};

// True when `test` is true of any formula text of the workbook.
bool anyWorkbookFormula(const model::Workbook& workbook, const std::function<bool(std::string_view)>& test);

// Replaces each formula text by what `rewrite` makes of it where it stands.
void rewriteWorkbookFormulas(model::Workbook& workbook,
                             const std::function<std::string(std::string_view, WorkbookFormulaPlace)>& rewrite);

}  // namespace brivane::io
