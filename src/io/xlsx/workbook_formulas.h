// Every formula text a workbook holds, for the passes that look into or rewrite all of them: the cells'
// formulas, the defined names of the workbook and of each sheet, the tables' calculated-column and
// totals formulas, and the conditional-format rules and data validations (their texts for people, such
// as messages, titles and list items, are no formulas and are left out).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/workbook.h"

namespace brivane::io {

// True when `test` is true of any formula text of the workbook.
bool anyWorkbookFormula(const model::Workbook& workbook, const std::function<bool(std::string_view)>& test);

// Replaces each formula text by what `rewrite` makes of it.
void rewriteWorkbookFormulas(model::Workbook& workbook, const std::function<std::string(std::string_view)>& rewrite);

}  // namespace brivane::io
