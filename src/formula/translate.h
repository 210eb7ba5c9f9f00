// Text operations on formulas that need no tree: moving the relative references of a formula written
// for one cell so that it fits another, and writing a sheet name so that it can stand before "!".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formula/tokenizer.h"

namespace brivane::formula {

// The formula with every relative reference moved by dRow rows and dCol columns; a reference moved off
// the sheet becomes "#REF!" after its sheet prefix. Texts that do not start with "=" or do not tokenize
// come back unchanged. The locale only tells the tokenizer the decimal separator.
std::string translateFormula(std::string_view text, std::int64_t dRow, std::int64_t dCol,
                             FormulaLocale locale = FormulaLocale::Spanish);

// The name as is when it may stand unquoted, else in apostrophes with inner apostrophes doubled;
// with `always`, in apostrophes whatever the name.
std::string quoteSheetName(std::string_view name, bool always = false);

}  // namespace brivane::formula
