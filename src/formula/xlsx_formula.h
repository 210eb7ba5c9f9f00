// Conversion of formula text between the local form (Spanish names, ";" between arguments, decimal
// comma) and the English form of XLSX files, in one pass over the text without parsing it, so that
// incomplete or invalid formulas are carried through with only what is recognised changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brivane::formula {

// Function names the conversion did not recognise are appended to warnings (when given), upper-cased,
// in order of appearance. A leading "=" is copied like any other character. Neither ever fails.
std::string xlsxFormulaToLocal(std::string_view text, std::vector<std::string>* warnings = nullptr);
std::string localFormulaToXlsx(std::string_view text, std::vector<std::string>* warnings = nullptr);

}  // namespace brivane::formula
