// Registrar of the information functions and the Spanish names that the name table does not map.
#include "formula/functions/information.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

void FunctionRegistry::registerInformationFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"ISERROR", 1, 1, handleIsError, false},
      {"ISERR", 1, 1, handleIsErr, false},
      {"ISNA", 1, 1, handleIsNa, false},
      {"ISBLANK", 1, 1, handleIsBlank, false},
      {"ISNUMBER", 1, 1, handleIsNumber, false},
      {"ISTEXT", 1, 1, handleIsText, false},
      {"ISLOGICAL", 1, 1, handleIsLogical, false},
      {"ISEVEN", 1, 1, handleIsEven, false},
      {"ISODD", 1, 1, handleIsOdd, false},
      {"TYPE", 1, 1, handleType, false},
      {"N", 1, 1, handleN, false},
      {"NA", 0, 0, handleNa, false},
      {"ERROR.TYPE", 1, 1, handleErrorType, false},
      {"CELL", 1, 2, handleCell, false},
      {"ISFORMULA", 1, 1, handleIsFormula, false},
      {"SHEET", 0, 1, handleSheet, false},
      {"SHEETS", 0, 1, handleSheets, false},
  };
  registerRows(*this, kRows);
  static constexpr std::string_view kAliases[][2] = {
      {"ESFORMULA", "ISFORMULA"}, {"HOJA", "SHEET"},     {"HOJAS", "SHEETS"}, {"ESERR", "ISERR"},
      {"ES.PAR", "ISEVEN"},       {"ES.IMPAR", "ISODD"}, {"NOD", "NA"},       {"TIPO.DE.ERROR", "ERROR.TYPE"},
  };
  for (const auto& [alias, target] : kAliases) registerAlias(alias, target);
}

}  // namespace brivane::formula
