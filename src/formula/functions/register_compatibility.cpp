// Registrar slot of the compatibility functions. It registers nothing until that group's handlers land,
// which replace this file with their own registrar.
#include "formula/registry.h"

namespace brivane::formula {

void FunctionRegistry::registerCompatibilityFunctions() {}

}  // namespace brivane::formula
