// Registrar slot of the order and regression functions. It registers nothing until that group's handlers land,
// which replace this file with their own registrar.
#include "formula/registry.h"

namespace brivane::formula {

void FunctionRegistry::registerOrderAndRegressionFunctions() {}

}  // namespace brivane::formula
