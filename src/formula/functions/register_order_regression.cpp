// The order statistics and regression, one row per function.
#include "formula/functions/order_regression.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Covers ranking, quantiles and straight-line fitting over sets of data. Argument order matters
// when editing a signature: K.ESIMO.MAYOR takes the data first, "rv", but JERARQUIA takes the
// number first, "vrv". PENDIENTE and INTERSECCION.EJE take y before x; for the points (1, 2) and
// (2, 4) the slope is 2, and swapping the ranges would give 0.5. The rows end at the help text, so
// the optional fields after it keep their defaults.
constexpr BuiltinFunction kRows[] = {
    {"LARGE", "K.ESIMO.MAYOR", {Statistical, 15}, 2, 2, "rv", handleLarge,
     "K.ESIMO.MAYOR(matriz; k)",
     "Devuelve el k-ésimo mayor valor de un conjunto de datos."},
    {"SMALL", "K.ESIMO.MENOR", {Statistical, 16}, 2, 2, "rv", handleSmall,
     "K.ESIMO.MENOR(matriz; k)",
     "Devuelve el k-ésimo menor valor de un conjunto de datos."},
    {"RANK", "JERARQUIA", {Statistical, 17}, 2, 3, "vrv", handleRank,
     "JERARQUIA(número; referencia; [orden])",
     "Devuelve la posición de un número dentro de una lista de números."},
    {"CORREL", "COEF.DE.CORREL", {Statistical, 18}, 2, 2, "rr", handleCorrel,
     "COEF.DE.CORREL(matriz1; matriz2)",
     "Devuelve el coeficiente de correlación entre dos conjuntos de datos."},
    {"SLOPE", "PENDIENTE", {Statistical, 19}, 2, 2, "rr", handleSlope,
     "PENDIENTE(conocido_y; conocido_x)",
     "Devuelve la pendiente de la recta de regresión lineal de los datos."},
    {"INTERCEPT", "INTERSECCION.EJE", {Statistical, 20}, 2, 2, "rr", handleIntercept,
     "INTERSECCION.EJE(conocido_y; conocido_x)",
     "Devuelve el punto en que la recta de regresión lineal de los datos corta el eje y."},
    {"QUARTILE", "CUARTIL", {Statistical, 21}, 2, 2, "rv", handleQuartile,
     "CUARTIL(matriz; cuartil)",
     "Devuelve el cuartil indicado de un conjunto de datos."},
    {"PERCENTILE", "PERCENTIL", {Statistical, 22}, 2, 2, "rv", handlePercentile,
     "PERCENTIL(matriz; k)",
     "Devuelve el percentil k de un conjunto de datos."},
    {"FREQUENCY", "FRECUENCIA", {Statistical, 23}, 2, 2, "rr", handleFrequency,
     "FRECUENCIA(datos; grupos)",
     "Cuenta los valores que caen en cada intervalo y devuelve las cuentas en una columna."},
};

}  // namespace

// The numbers 15 to 23 continue those of statisticalFamily(), which ends at 14; both tables share
// the Statistical category.
std::span<const BuiltinFunction> orderAndRegressionFamily() { return kRows; }

// Passes the constants themselves, so no other initialisation has to run before this call.
void registerOrderAndRegressionFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
