// The logical family, one row per function.
#include "formula/functions/logical.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

constexpr BuiltinFunction kRows[] = {
    {"IF", "SI", {Logical, 1}, 1, 3, "vpp", handleIf,
     "SI(prueba_lógica; [valor_si_verdadero]; [valor_si_falso])",
     "Devuelve un valor si la condición es verdadera y otro si es falsa."},
    {"AND", "Y", {Logical, 2}, 1, -1, "*r", handleAnd,
     "Y(valor_lógico1; [valor_lógico2]; ...)",
     "Devuelve VERDADERO si todos los argumentos son verdaderos.",
     kReferenceArguments},
    {"OR", "O", {Logical, 3}, 1, -1, "*r", handleOr,
     "O(valor_lógico1; [valor_lógico2]; ...)",
     "Devuelve VERDADERO si alguno de los argumentos es verdadero.",
     kReferenceArguments},
    {"XOR", "XO", {Logical, 4}, 1, -1, "*r", handleXor,
     "XO(valor_lógico1; [valor_lógico2]; ...)",
     "Devuelve VERDADERO si es verdadero un número impar de argumentos.",
     kReferenceArguments | kSpanishAlias},
    {"NOT", "NO", {Logical, 5}, 1, 1, "v", handleNot,
     "NO(valor_lógico)",
     "Invierte el valor lógico de su argumento."},
    {"IFERROR", "SI.ERROR", {Logical, 6}, 2, 2, "vp", handleIfError,
     "SI.ERROR(valor; valor_si_error)",
     "Devuelve el valor indicado si una expresión da un error y, si no, el resultado de la expresión."},
    {"IFNA", "SI.ND", {Logical, 7}, 2, 2, "vp", handleIfNa,
     "SI.ND(valor; valor_si_nd)",
     "Devuelve el valor indicado si una expresión da #N/A y, si no, el resultado de la expresión."},
    {"IFS", "SI.CONJUNTO", {Logical, 8}, 2, -1, "*vp", handleIfs,
     "SI.CONJUNTO(prueba_lógica1; valor_si_verdadero1; [prueba_lógica2; valor_si_verdadero2]; ...)",
     "Comprueba varias condiciones y devuelve el valor de la primera que se cumple."},
    {"SWITCH", "CAMBIAR", {Logical, 9}, 3, -1, "v*vp", handleSwitch,
     "CAMBIAR(expresión; valor1; resultado1; [predeterminado_o_valor2; resultado2]; ...)",
     "Compara una expresión con una lista de valores y devuelve el resultado del primero que coincide.",
     kNoFlags, "CAMBIA"},
    {"TRUE", "VERDADERO", {Logical, 10}, 0, 0, "", handleTrue,
     "VERDADERO()",
     "Devuelve el valor lógico VERDADERO."},
    {"FALSE", "FALSO", {Logical, 11}, 0, 0, "", handleFalse,
     "FALSO()",
     "Devuelve el valor lógico FALSO."},
};

}  // namespace

// Exposes the same constants that registration uses, as a span that stays valid because the array
// is never destroyed during the run.
std::span<const BuiltinFunction> logicalFamily() { return kRows; }

// Hands over the rows in table order.
void registerLogicalFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
