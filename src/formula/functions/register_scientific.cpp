// The scientific family: number theory, random numbers, logarithms and trigonometry, one row per
// function; RAND and RANDBETWEEN draw a new number on every recalculation.
#include "formula/functions/math.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Ties divisors, random draws, powers, logarithms and angles to handlers declared in math.h.
// ALEATORIO and ALEATORIO.ENTRE need kVolatile because their results change though their arguments
// do not; without the flag nothing in the row would set them apart from PI, which also takes no
// argument but is constant. LOG allows one or two arguments, the base being 10 when left out.
// ATAN2 takes x before y, the reverse of std::atan2(y, x): ATAN2(0; 1) is a quarter turn, about
// 1.5708, whereas unswapped coordinates would give 0.
constexpr BuiltinFunction kRows[] = {
    {"GCD", "M.C.D", {Math, 17}, 1, -1, "*r", handleGcd,
     "M.C.D(número1; [número2]; ...)",
     "Devuelve el máximo común divisor de los números.",
     kReferenceArguments},
    {"LCM", "M.C.M", {Math, 18}, 1, -1, "*r", handleLcm,
     "M.C.M(número1; [número2]; ...)",
     "Devuelve el mínimo común múltiplo de los números.",
     kReferenceArguments},
    {"RAND", "ALEATORIO", {Math, 19}, 0, 0, "", handleRand,
     "ALEATORIO()",
     "Devuelve un número aleatorio mayor o igual que 0 y menor que 1.",
     kVolatile},
    {"RANDBETWEEN", "ALEATORIO.ENTRE", {Math, 20}, 2, 2, "vv", handleRandBetween,
     "ALEATORIO.ENTRE(inferior; superior)",
     "Devuelve un número entero aleatorio entre los dos límites indicados.",
     kVolatile},
    {"PI", "PI", {Math, 21}, 0, 0, "", handlePi,
     "PI()",
     "Devuelve el número pi con 15 dígitos de precisión."},
    {"EXP", "EXP", {Math, 22}, 1, 1, "v", handleExp,
     "EXP(número)",
     "Devuelve e elevado a la potencia indicada."},
    {"LN", "LN", {Math, 23}, 1, 1, "v", handleLn,
     "LN(número)",
     "Devuelve el logaritmo natural de un número."},
    {"LOG", "LOG", {Math, 24}, 1, 2, "vv", handleLog,
     "LOG(número; [base])",
     "Devuelve el logaritmo de un número en la base indicada, o en base 10 si se omite."},
    {"LOG10", "LOG10", {Math, 25}, 1, 1, "v", handleLog10,
     "LOG10(número)",
     "Devuelve el logaritmo en base 10 de un número."},
    {"SIN", "SENO", {Math, 26}, 1, 1, "v", handleSin,
     "SENO(número)",
     "Devuelve el seno de un ángulo expresado en radianes."},
    {"COS", "COS", {Math, 27}, 1, 1, "v", handleCos,
     "COS(número)",
     "Devuelve el coseno de un ángulo expresado en radianes."},
    {"TAN", "TAN", {Math, 28}, 1, 1, "v", handleTan,
     "TAN(número)",
     "Devuelve la tangente de un ángulo expresado en radianes."},
    {"ASIN", "ASENO", {Math, 29}, 1, 1, "v", handleAsin,
     "ASENO(número)",
     "Devuelve el arco seno de un número, en radianes."},
    {"ACOS", "ACOS", {Math, 30}, 1, 1, "v", handleAcos,
     "ACOS(número)",
     "Devuelve el arco coseno de un número, en radianes."},
    {"ATAN", "ATAN", {Math, 31}, 1, 1, "v", handleAtan,
     "ATAN(número)",
     "Devuelve el arco tangente de un número, en radianes."},
    {"ATAN2", "ATAN2", {Math, 32}, 2, 2, "vv", handleAtan2,
     "ATAN2(coord_x; coord_y)",
     "Devuelve el arco tangente de las coordenadas x e y indicadas, en radianes."},
};

}  // namespace

// The numbers 17 to 32 follow on from mathFamily() inside the same Math category, so the two
// tables together fill 1 to 32 without a repeat.
std::span<const BuiltinFunction> scientificFamily() { return kRows; }

// Separate from registerMathFunctions() although the handlers share a header; calling one does not
// register the rows of the other.
void registerScientificFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
