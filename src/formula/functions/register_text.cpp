// The text functions that join, cut, measure, search and compare text, one row per function.
#include "formula/functions/registration.h"
#include "formula/functions/text.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Declares the functions that work on pieces of text and on positions within it. CONCATENAR
// repeats v and CONCAT repeats r with kReferenceArguments, which is what lets the latter join
// whole ranges. ENCONTRAR and HALLAR have the same limits and signature and differ in the handler:
// searching for "A" in "casa", the first finds nothing and the second matches. SUSTITUIR picks
// what to change by its content and may omit the instance, while REEMPLAZAR picks it by position
// and needs its four arguments.
constexpr BuiltinFunction kRows[] = {
    {"CONCATENATE", "CONCATENAR", {Text, 1}, 1, -1, "*v", handleConcatenate,
     "CONCATENAR(texto1; [texto2]; ...)",
     "Une varios textos en uno solo."},
    {"CONCAT", "CONCAT", {Text, 2}, 1, -1, "*r", handleConcat,
     "CONCAT(texto1; [texto2]; ...)",
     "Une en un solo texto los textos de los argumentos y de los rangos.",
     kReferenceArguments},
    {"LEFT", "IZQUIERDA", {Text, 3}, 1, 2, "vv", handleLeft,
     "IZQUIERDA(texto; [núm_caracteres])",
     "Devuelve los primeros caracteres de un texto."},
    {"RIGHT", "DERECHA", {Text, 4}, 1, 2, "vv", handleRight,
     "DERECHA(texto; [núm_caracteres])",
     "Devuelve los últimos caracteres de un texto."},
    {"MID", "EXTRAE", {Text, 5}, 3, 3, "vvv", handleMid,
     "EXTRAE(texto; posición_inicial; núm_caracteres)",
     "Devuelve los caracteres de un texto a partir de la posición indicada."},
    {"LEN", "LARGO", {Text, 6}, 1, 1, "v", handleLen,
     "LARGO(texto)",
     "Devuelve el número de caracteres de un texto."},
    {"FIND", "ENCONTRAR", {Text, 7}, 2, 3, "vvv", handleFind,
     "ENCONTRAR(texto_buscado; dentro_del_texto; [núm_inicial])",
     "Devuelve la posición de un texto dentro de otro, distinguiendo mayúsculas de minúsculas."},
    {"SEARCH", "HALLAR", {Text, 8}, 2, 3, "vvv", handleSearch,
     "HALLAR(texto_buscado; dentro_del_texto; [núm_inicial])",
     "Devuelve la posición de un texto dentro de otro sin distinguir mayúsculas de minúsculas y con comodines."},
    {"SUBSTITUTE", "SUSTITUIR", {Text, 9}, 3, 4, "vvvv", handleSubstitute,
     "SUSTITUIR(texto; texto_original; texto_nuevo; [núm_de_instancia])",
     "Sustituye un texto por otro dentro de un texto."},
    {"REPLACE", "REEMPLAZAR", {Text, 21}, 4, 4, "vvvv", handleReplace,
     "REEMPLAZAR(texto_original; núm_inicial; núm_de_caracteres; texto_nuevo)",
     "Reemplaza parte de un texto, a partir de la posición indicada, por otro texto."},
    {"EXACT", "EXACTO", {Text, 22}, 2, 2, "vv", handleExact,
     "EXACTO(texto1; texto2)",
     "Comprueba si dos textos son exactamente iguales, distinguiendo mayúsculas de minúsculas."},
    {"T", "T", {Text, 24}, 1, 1, "v", handleT,
     "T(valor)",
     "Devuelve el texto si el valor es un texto y un texto vacío en los demás casos."},
};

}  // namespace

// The numbers jump from 9 to 21, 22 and 24, because textConversionFamily() holds 10 to 20 and 23
// in the same category. Check both tables before giving a number to a new function.
std::span<const BuiltinFunction> textFamily() { return kRows; }

// Covers only the rows above; the conversions have their own registration call.
void registerTextFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
