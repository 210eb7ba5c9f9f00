// Registrar of the distributions and cash-flow schedules, in their registration order.
#include "formula/functions/cashflow.h"
#include "formula/functions/distributions.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

void FunctionRegistry::registerDistributionAndCashflowFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"NORM.DIST", 4, 4, handleNormDist, false}, {"NORM.INV", 3, 3, handleNormInv, false},
      {"T.TEST", 4, 4, handleTTest, false},       {"IPMT", 4, 6, handleIpmt, false},
      {"PPMT", 4, 6, handlePpmt, false},          {"XNPV", 3, 3, handleXnpv, false},
      {"XIRR", 2, 3, handleXirr, false},
  };
  registerRows(*this, kRows);
}

}  // namespace brivane::formula
