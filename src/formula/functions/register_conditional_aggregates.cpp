// The conditional aggregates and SUBTOTAL, one row per function.
#include "formula/functions/conditional_aggregates.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Holds the table that ties each function's English and Spanish names to its argument limits,
// handler and help text, and hands it out for listing and registration. Fields are positional, so
// a row must keep their order. A maximum of -1 leaves the argument count open. In the pattern, r
// stands at range arguments and v at plain values, with * before the part that repeats: "r*rv" is
// a sum range followed by range and criterion pairs.
constexpr BuiltinFunction kRows[] = {
    {"SUMIF", "SUMAR.SI", {Math, 33}, 2, 3, "rvr", handleSumIf,
     "SUMAR.SI(rango; criterio; [rango_suma])",
     "Suma las celdas que cumplen un criterio.",
     kReferenceArguments, "SUMA.SI"},
    {"SUMIFS", "SUMAR.SI.CONJUNTO", {Math, 34}, 3, -1, "r*rv", handleSumIfs,
     "SUMAR.SI.CONJUNTO(rango_suma; rango_criterios1; criterio1; [rango_criterios2; criterio2]; ...)",
     "Suma las celdas que cumplen todos los criterios indicados.",
     kReferenceArguments, "SUMA.SI.CONJUNTO"},
    {"COUNTIF", "CONTAR.SI", {Math, 35}, 2, 2, "rv", handleCountIf,
     "CONTAR.SI(rango; criterio)",
     "Cuenta las celdas de un rango que cumplen un criterio.",
     kReferenceArguments},
    {"COUNTIFS", "CONTAR.SI.CONJUNTO", {Math, 36}, 2, -1, "*rv", handleCountIfs,
     "CONTAR.SI.CONJUNTO(rango_criterios1; criterio1; [rango_criterios2; criterio2]; ...)",
     "Cuenta las celdas que cumplen todos los criterios indicados.",
     kReferenceArguments},
    {"SUBTOTAL", "SUBTOTALES", {Math, 37}, 2, -1, "v*r", handleSubtotal,
     "SUBTOTALES(núm_función; ref1; [ref2]; ...)",
     "Calcula un subtotal de una lista con la función indicada por su número.",
     kReferenceArguments},
    {"AVERAGEIF", "PROMEDIO.SI", {Statistical, 2}, 2, 3, "rvr", handleAverageIf,
     "PROMEDIO.SI(rango; criterio; [rango_promedio])",
     "Devuelve la media de las celdas que cumplen un criterio.",
     kReferenceArguments},
    {"AVERAGEIFS", "PROMEDIO.SI.CONJUNTO", {Statistical, 3}, 3, -1, "r*rv", handleAverageIfs,
     "PROMEDIO.SI.CONJUNTO(rango_promedio; rango_criterios1; criterio1; [rango_criterios2; criterio2]; ...)",
     "Devuelve la media de las celdas que cumplen todos los criterios indicados.",
     kReferenceArguments},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const BuiltinFunction> conditionalAggregateFamily() { return kRows; }

// Registers the same array that the family function returns, so a new row reaches both.
void registerConditionalAggregateFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
