// The financial functions, one row per function.
#include "formula/functions/financial.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Describes the annuity and cash-flow functions as constant data that pairs names, argument
// limits, signature, handler and help texts. A row with a fixed maximum carries one signature
// letter per possible argument, so PAGO takes 3 to 5 and spells out five. In VNA the -1 leaves the
// count open and the part after the star repeats: one rate, then the flows. RATE has number 5 and
// precedes NPER with 4, so numbers do not follow row order.
constexpr BuiltinFunction kRows[] = {
    {"PMT", "PAGO", {Financial, 1}, 3, 5, "vvvvv", handlePmt,
     "PAGO(tasa; nper; va; [vf]; [tipo])",
     "Calcula el pago periódico de un préstamo con pagos y tasa de interés constantes."},
    {"PV", "VA", {Financial, 2}, 3, 5, "vvvvv", handlePv,
     "VA(tasa; nper; pago; [vf]; [tipo])",
     "Devuelve el valor actual de una inversión."},
    {"FV", "VF", {Financial, 3}, 3, 5, "vvvvv", handleFv,
     "VF(tasa; nper; pago; [va]; [tipo])",
     "Devuelve el valor futuro de una inversión con pagos periódicos y tasa de interés constantes."},
    {"RATE", "TASA", {Financial, 5}, 3, 6, "vvvvvv", handleRate,
     "TASA(nper; pago; va; [vf]; [tipo]; [estimar])",
     "Devuelve la tasa de interés por período de una anualidad."},
    {"NPER", "NPER", {Financial, 4}, 3, 5, "vvvvv", handleNper,
     "NPER(tasa; pago; va; [vf]; [tipo])",
     "Devuelve el número de períodos de una inversión."},
    {"NPV", "VNA", {Financial, 6}, 1, -1, "v*r", handleNpv,
     "VNA(tasa; [valor1]; ...)",
     "Devuelve el valor neto actual de una serie de flujos de caja periódicos con una tasa de descuento.",
     kReferenceArguments},
    {"IRR", "TIR", {Financial, 7}, 1, 2, "rv", handleIrr,
     "TIR(valores; [estimar])",
     "Devuelve la tasa interna de retorno de una serie de flujos de caja periódicos."},
};

}  // namespace

// The array has static storage, so the returned span stays valid for the whole run.
std::span<const BuiltinFunction> financialFamily() { return kRows; }

// Uses the same array as financialFamily(), so the two cannot disagree.
void registerFinancialFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
