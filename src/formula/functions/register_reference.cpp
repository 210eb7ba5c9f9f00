// Registrar slot of the reference functions. It registers nothing until that group's handlers land,
// which replace this file with their own registrar.
#include "formula/registry.h"

namespace brivane::formula {

void FunctionRegistry::registerReferenceFunctions() {}

}  // namespace brivane::formula
