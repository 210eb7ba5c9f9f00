// Registrar slot of the date and time functions. It registers nothing until that group's handlers land,
// which replace this file with their own registrar.
#include "formula/registry.h"

namespace brivane::formula {

void FunctionRegistry::registerDateTimeFunctions() {}

}  // namespace brivane::formula
