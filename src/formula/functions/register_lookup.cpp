// Registrar of the lookup functions: one row per function, in registration order.
#include "formula/functions/lookup.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

void FunctionRegistry::registerLookupFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"VLOOKUP", 3, 4, vlookupFunction, false}, {"HLOOKUP", 3, 4, hlookupFunction, false},
      {"INDEX", 1, 3, indexFunction, false},     {"MATCH", 2, 3, matchFunction, false},
      {"XLOOKUP", 3, 6, xlookupFunction, false}, {"LOOKUP", 2, 3, lookupFunction, false},
      {"CHOOSE", 2, -1, chooseFunction, false},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
