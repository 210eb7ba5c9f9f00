// The math family: aggregation, rounding and arithmetic, one row per function.
#include "formula/functions/math.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Lists the aggregates, the rounding functions and basic arithmetic, each tied to the handler that
// computes it. SUMA writes an empty second name only to reach the last field, finishSum;
// registerRangeFinishes() sets the same pair, so keep the two in step. The rounding rows differ in
// direction, as their help texts say: -2.5 becomes -2 with REDONDEAR.MENOS to 0 decimals, which
// goes towards zero, but -3 with ENTERO, which goes down. TRUNCAR may omit the decimals, so its
// minimum is 1 where REDONDEAR has 2.
constexpr BuiltinFunction kRows[] = {
    {"SUM", "SUMA", {Math, 1}, 1, -1, "*r", handleSum,
     "SUMA(número1; [número2]; ...)",
     "Suma todos los números de los argumentos y rangos.",
     kReferenceArguments, {}, finishSum},
    {"PRODUCT", "PRODUCTO", {Math, 2}, 1, -1, "*r", handleProduct,
     "PRODUCTO(número1; [número2]; ...)",
     "Multiplica todos los números de los argumentos y rangos.",
     kReferenceArguments},
    {"SUMSQ", "SUMA.CUADRADOS", {Math, 3}, 1, -1, "*r", handleSumSq,
     "SUMA.CUADRADOS(número1; [número2]; ...)",
     "Devuelve la suma de los cuadrados de los números de los argumentos y rangos.",
     kReferenceArguments},
    {"SUMPRODUCT", "SUMAPRODUCTO", {Math, 4}, 1, -1, "*r", handleSumProduct,
     "SUMAPRODUCTO(matriz1; [matriz2]; ...)",
     "Multiplica los elementos correspondientes de las matrices y devuelve la suma de los productos."},
    {"ROUND", "REDONDEAR", {Math, 5}, 2, 2, "vv", handleRound,
     "REDONDEAR(número; núm_decimales)",
     "Redondea un número al número de decimales indicado."},
    {"ROUNDUP", "REDONDEAR.MAS", {Math, 6}, 2, 2, "vv", handleRoundUp,
     "REDONDEAR.MAS(número; núm_decimales)",
     "Redondea un número hacia arriba, alejándolo de cero."},
    {"ROUNDDOWN", "REDONDEAR.MENOS", {Math, 7}, 2, 2, "vv", handleRoundDown,
     "REDONDEAR.MENOS(número; núm_decimales)",
     "Redondea un número hacia abajo, acercándolo a cero."},
    {"MROUND", "REDOND.MULT", {Math, 8}, 2, 2, "vv", handleMRound,
     "REDOND.MULT(número; múltiplo)",
     "Redondea un número al múltiplo más próximo del valor indicado."},
    {"INT", "ENTERO", {Math, 9}, 1, 1, "v", handleInt,
     "ENTERO(número)",
     "Redondea un número hacia abajo hasta el entero más próximo."},
    {"TRUNC", "TRUNCAR", {Math, 10}, 1, 2, "vv", handleTrunc,
     "TRUNCAR(número; [núm_decimales])",
     "Quita la parte decimal de un número, o los decimales que sobran del número indicado."},
    {"ABS", "ABS", {Math, 11}, 1, 1, "v", handleAbs,
     "ABS(número)",
     "Devuelve el valor absoluto de un número."},
    {"SIGN", "SIGNO", {Math, 12}, 1, 1, "v", handleSign,
     "SIGNO(número)",
     "Devuelve 1 si el número es positivo, 0 si es cero y -1 si es negativo."},
    {"POWER", "POTENCIA", {Math, 13}, 2, 2, "vv", handlePower,
     "POTENCIA(número; potencia)",
     "Devuelve el resultado de elevar un número a una potencia."},
    {"SQRT", "RAIZ", {Math, 14}, 1, 1, "v", handleSqrt,
     "RAIZ(número)",
     "Devuelve la raíz cuadrada positiva de un número."},
    {"MOD", "RESIDUO", {Math, 15}, 2, 2, "vv", handleMod,
     "RESIDUO(número; divisor)",
     "Devuelve el resto de dividir un número entre un divisor.",
     kNoFlags, "MOD"},
    {"QUOTIENT", "COCIENTE", {Math, 16}, 2, 2, "vv", handleQuotient,
     "COCIENTE(numerador; denominador)",
     "Devuelve la parte entera de una división."},
};

}  // namespace

// The category numbers run from 1 to 16 here and go on from 17 in scientificFamily(), so a
// function added to either table must take a number that neither uses.
std::span<const BuiltinFunction> mathFamily() { return kRows; }

// Registers aggregates and plain arithmetic in one call. The range finish of SUMA travels inside
// its row, as the final field.
void registerMathFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
