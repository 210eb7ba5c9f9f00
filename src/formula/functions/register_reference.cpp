// Registrar of the reference functions: one row per function in registration order, then the alias.
#include "formula/functions/reference.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

void FunctionRegistry::registerReferenceFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"OFFSET", 3, 5, offsetFunction, true},
      {"ROW", 0, 1, rowFunction, false},
      {"COLUMN", 0, 1, columnFunction, false},
      {"ROWS", 1, 1, rowsFunction, false},
      {"COLUMNS", 1, 1, columnsFunction, false},
      {"TRANSPOSE", 1, 1, transposeFunction, false},
      {"ADDRESS", 2, 5, addressFunction, false},
      {"INDIRECT", 1, 2, indirectFunction, true},
      {"HYPERLINK", 1, 2, hyperlinkFunction, false},
      {"FORMULATEXT", 1, 1, formulaTextFunction, false},
  };
  registerRows(*this, kRows);
  registerAlias("FORMULATEXTO", "FORMULATEXT");
}

}  // namespace brivane::formula
