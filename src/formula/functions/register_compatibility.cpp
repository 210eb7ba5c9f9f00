// ISOWEEKNUM and AREAS, registered last, one row per function.
#include "formula/functions/args.h"
#include "formula/functions/registration.h"
#include "formula/functions/workday.h"

namespace brivane::formula {

namespace {

// A reference is always one rectangle, so a reference counts one area; anything that is not a
// reference has none.
Value handleAreas(std::span<const Value> args, FunctionContext&) {
  const Value& reference = argAt(args, 0);
  if (reference.isError()) return reference;
  if (reference.isRange() && reference.range().sourceSheet()) return 1.0;
  return ErrorCode::Value;
}

using enum FunctionCategory;

constexpr BuiltinFunction kRows[] = {
    {"ISOWEEKNUM", "ISO.NUM.DE.SEMANA", {DateTime, 22}, 1, 1, "v", handleIsoWeeknum,
     "ISO.NUM.DE.SEMANA(fecha)",
     "Devuelve el número ISO de la semana del año en que cae una fecha.",
     kNoFlags, "FECHA.NUMERO.DE.SEMANA"},
    {"AREAS", "AREAS", {Lookup, 18}, 1, 1, "r", handleAreas,
     "AREAS(referencia)",
     "Devuelve el número de áreas de una referencia.",
     kReferenceArguments | kPositionArgument},
};

}  // namespace

std::span<const BuiltinFunction> compatibilityFamily() { return kRows; }

void registerCompatibilityFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
