// The descriptive statistics, one row per function.
#include "formula/functions/registration.h"
#include "formula/functions/statistics.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Maps averages, counts, extremes and measures of spread to their handlers; the rows take any
// number of arguments from one up. PROMEDIO, CONTAR, MAX and MIN end with a range finish, and the
// empty braces before it fill the second-name field so that the finish lands in its own.
// registerRangeFinishes() names the same four finishes, so change both places together. Sample and
// population forms are separate rows: for 2 and 4, VAR divides the squared deviations, 2, by one
// and gives 2, while VAR.P divides by two and gives 1.
constexpr BuiltinFunction kRows[] = {
    {"AVERAGE", "PROMEDIO", {Statistical, 1}, 1, -1, "*r", handleAverage,
     "PROMEDIO(número1; [número2]; ...)",
     "Devuelve la media aritmética de los números de los argumentos y rangos.",
     kReferenceArguments, {}, finishAverage},
    {"COUNT", "CONTAR", {Statistical, 4}, 1, -1, "*r", handleCount,
     "CONTAR(valor1; [valor2]; ...)",
     "Cuenta los números que hay en los argumentos y rangos.",
     kReferenceArguments, {}, finishCount},
    {"COUNTA", "CONTARA", {Statistical, 5}, 1, -1, "*r", handleCountA,
     "CONTARA(valor1; [valor2]; ...)",
     "Cuenta los valores no vacíos que hay en los argumentos y rangos."},
    {"COUNTBLANK", "CONTAR.BLANCO", {Statistical, 6}, 1, -1, "*r", handleCountBlank,
     "CONTAR.BLANCO(rango1; [rango2]; ...)",
     "Cuenta las celdas vacías de los rangos."},
    {"MAX", "MAX", {Statistical, 7}, 1, -1, "*r", handleMax,
     "MAX(número1; [número2]; ...)",
     "Devuelve el mayor de los valores.",
     kReferenceArguments, {}, finishMax},
    {"MIN", "MIN", {Statistical, 8}, 1, -1, "*r", handleMin,
     "MIN(número1; [número2]; ...)",
     "Devuelve el menor de los valores.",
     kReferenceArguments, {}, finishMin},
    {"MEDIAN", "MEDIANA", {Statistical, 9}, 1, -1, "*r", handleMedian,
     "MEDIANA(número1; [número2]; ...)",
     "Devuelve la mediana de los números.",
     kReferenceArguments},
    {"MODE", "MODA", {Statistical, 10}, 1, -1, "*r", handleMode,
     "MODA(número1; [número2]; ...)",
     "Devuelve el valor que más se repite en un conjunto de datos.",
     kReferenceArguments},
    {"STDEV", "DESVEST", {Statistical, 11}, 1, -1, "*r", handleStDev,
     "DESVEST(número1; [número2]; ...)",
     "Calcula la desviación estándar de una muestra.",
     kReferenceArguments},
    {"STDEV.P", "DESVEST.P", {Statistical, 12}, 1, -1, "*r", handleStDevP,
     "DESVEST.P(número1; [número2]; ...)",
     "Calcula la desviación estándar de toda la población.",
     kReferenceArguments},
    {"VAR", "VAR", {Statistical, 13}, 1, -1, "*r", handleVar,
     "VAR(número1; [número2]; ...)",
     "Calcula la varianza de una muestra.",
     kReferenceArguments},
    {"VAR.P", "VAR.P", {Statistical, 14}, 1, -1, "*r", handleVarP,
     "VAR.P(número1; [número2]; ...)",
     "Calcula la varianza de toda la población.",
     kReferenceArguments},
};

}  // namespace

// Numbers are not contiguous here: 1 is followed by 4, and the table ends at 14. The order
// statistics take over from 15.
std::span<const BuiltinFunction> statisticalFamily() { return kRows; }

// The finishes go along with the rows, in the field after the second name.
void registerStatisticalFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
