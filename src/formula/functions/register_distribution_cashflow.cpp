// Registrar slot of the distribution and cash-flow functions. It registers nothing until that group's handlers land,
// which replace this file with their own registrar.
#include "formula/registry.h"

namespace brivane::formula {

void FunctionRegistry::registerDistributionAndCashflowFunctions() {}

}  // namespace brivane::formula
