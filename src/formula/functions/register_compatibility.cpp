// Registrar of ISOWEEKNUM and AREAS, registered last, and of the Spanish names that the name table
// does not map: XO, NSHORA, FECHANUMERO and HORANUMERO.
#include "formula/functions/args.h"
#include "formula/functions/registration.h"
#include "formula/functions/workday.h"

namespace brivane::formula {

namespace {

// A reference is always one rectangle, so a reference counts one area; anything that is not a
// reference has none.
Value areasFunction(std::span<const Value> args, FunctionContext&) {
  const Value& reference = argAt(args, 0);
  if (reference.isError()) return reference;
  if (reference.isRange() && reference.range().sourceSheet()) return 1.0;
  return ErrorCode::Value;
}

}  // namespace

void FunctionRegistry::registerCompatibilityFunctions() {
  static constexpr RegistrationRow kRows[] = {
      {"ISOWEEKNUM", 1, 1, isoWeeknumFunction},
      {"AREAS", 1, 1, areasFunction},
  };
  registerRows(*this, kRows);
  registerAlias("XO", "XOR");
  registerAlias("NSHORA", "TIME");
  registerAlias("FECHANUMERO", "DATEVALUE");
  registerAlias("HORANUMERO", "TIMEVALUE");
}

}  // namespace brivane::formula
