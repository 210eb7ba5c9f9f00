// Conversion of formula text between the local form (Spanish names, ";" between arguments, decimal
// comma) and the English form of XLSX files, in one pass over the text without parsing it, so that
// incomplete or invalid formulas are carried through with only what is recognised changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brivane::formula {

// A number-format code rewritten from one form into the other (decimal and thousands separators,
// year letters, colour names).
using FormatCodeConversion = std::string (*)(std::string_view code);

// Function names the conversion did not recognise are appended to warnings (when given), upper-cased,
// in order of appearance; towards the local form, so are the names it translates but that no
// function of the engine answers to (SORT, UNIQUE, EXPAND, INFO). A leading "=" is copied like any
// other character. Neither ever fails.
// With `formats`, a non-empty text literal that is the whole format argument of TEXT (TEXTO) is
// rewritten by it, as number formats are: `TEXTO(A1;"#.##0,00")` is `TEXT(A1,"#,##0.00")` in files.
std::string xlsxFormulaToLocal(std::string_view text, std::vector<std::string>* warnings = nullptr,
                               FormatCodeConversion formats = nullptr);
std::string localFormulaToXlsx(std::string_view text, std::vector<std::string>* warnings = nullptr,
                               FormatCodeConversion formats = nullptr);

// References a formula may hold that the formula language does not evaluate, as bits: a table's
// columns (Tabla1[Importe], [@Importe]), the intersection of two references (A1:B2 B2:C3), a range
// of sheets (Hoja1:Hoja3!A1) and other workbooks ([1]Hoja1!A1). The same in either form; texts and
// quoted sheet names are looked into only where they name sheets.
enum UnsupportedReference : unsigned {
  kTableReference = 1,
  kIntersection = 2,
  kSheetRange = 4,
  kOtherWorkbook = 8,
};
unsigned unsupportedReferences(std::string_view formula);

}  // namespace brivane::formula
