// The distributions and cash-flow schedules, one row per function.
#include "formula/functions/cashflow.h"
#include "formula/functions/distributions.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Joins two groups in one table, the statistical distributions and the financial schedules, each
// row naming its own category, so that one call registers both. Where arguments are optional, the
// pattern covers the longest form: IPMT accepts 4 to 6 arguments and has six letters, XIRR 2 to 3
// and has three. Fields are filled by position, which is why NORM.DIST and T.TEST write kNoFlags
// before their additional Spanish name.
constexpr BuiltinFunction kRows[] = {
    {"NORM.DIST", "DISTR.NORM.N", {Statistical, 24}, 4, 4, "vvvv", handleNormDist,
     "DISTR.NORM.N(x; media; desv_estándar; acumulado)",
     "Devuelve la distribución normal para la media y la desviación estándar indicadas.",
     kNoFlags, "DISTR.NORM"},
    {"NORM.INV", "INV.NORM", {Statistical, 25}, 3, 3, "vvv", handleNormInv,
     "INV.NORM(probabilidad; media; desv_estándar)",
     "Devuelve el inverso de la distribución normal acumulada."},
    {"T.TEST", "PRUEBA.T.N", {Statistical, 26}, 4, 4, "rrvv", handleTTest,
     "PRUEBA.T.N(matriz1; matriz2; colas; tipo)",
     "Devuelve la probabilidad de la prueba t de Student.",
     kNoFlags, "PRUEBA.T"},
    {"IPMT", "PAGOINT", {Financial, 8}, 4, 6, "vvvvvv", handleIpmt,
     "PAGOINT(tasa; período; nper; va; [vf]; [tipo])",
     "Devuelve el interés pagado en un período de una inversión."},
    {"PPMT", "PAGOPRIN", {Financial, 9}, 4, 6, "vvvvvv", handlePpmt,
     "PAGOPRIN(tasa; período; nper; va; [vf]; [tipo])",
     "Devuelve el pago de capital de un período de una inversión."},
    {"XNPV", "VNA.NO.PER", {Financial, 10}, 3, 3, "vrr", handleXnpv,
     "VNA.NO.PER(tasa; valores; fechas)",
     "Devuelve el valor neto actual de flujos de caja que no son necesariamente periódicos."},
    {"XIRR", "TIR.NO.PER", {Financial, 11}, 2, 3, "rrv", handleXirr,
     "TIR.NO.PER(valores; fechas; [estimar])",
     "Devuelve la tasa interna de retorno de flujos de caja que no son necesariamente periódicos."},
};

}  // namespace

// Returns the rows of both groups in table order, as a span over static data that the caller does
// not own.
std::span<const BuiltinFunction> distributionAndCashflowFamily() { return kRows; }

// Both groups enter the registry together, from the same array.
void registerDistributionAndCashflowFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
