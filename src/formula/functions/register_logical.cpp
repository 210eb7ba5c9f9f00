// Registrar slot of the logical functions. It registers nothing until that group's handlers land,
// which replace this file with their own registrar.
#include "formula/registry.h"

namespace brivane::formula {

void FunctionRegistry::registerLogicalFunctions() {}

}  // namespace brivane::formula
