// Registrar of the lookup functions: one row per function, in registration order.
#include "formula/functions/lookup.h"
#include "formula/registry.h"

namespace brivane::formula {

void FunctionRegistry::registerLookupFunctions() {
  struct Row {
    const char* name;
    std::int32_t minArgs;
    std::int32_t maxArgs;
    FunctionHandler handler;
    bool isVolatile;
  };
  static constexpr Row kRows[] = {
      {"VLOOKUP", 3, 4, vlookupFunction, false}, {"HLOOKUP", 3, 4, hlookupFunction, false},
      {"INDEX", 1, 3, indexFunction, false},     {"MATCH", 2, 3, matchFunction, false},
      {"XLOOKUP", 3, 6, xlookupFunction, false}, {"LOOKUP", 2, 3, lookupFunction, false},
      {"CHOOSE", 2, -1, chooseFunction, false},
  };
  for (const Row& row : kRows) registerFunction(row.name, row.minArgs, row.maxArgs, row.handler, row.isVolatile);
}

}  // namespace brivane::formula
