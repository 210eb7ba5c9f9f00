// Registrar of the financial functions, in their registration order.
#include "formula/functions/financial.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

void FunctionRegistry::registerFinancialFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"PMT", 3, 5, handlePmt, false},  {"PV", 3, 5, handlePv, false},     {"FV", 3, 5, handleFv, false},
      {"RATE", 3, 6, handleRate, false}, {"NPER", 3, 5, handleNper, false}, {"NPV", 1, -1, handleNpv, false},
      {"IRR", 1, 2, handleIrr, false},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
