// The lookup functions, one row per function.
#include "formula/functions/lookup.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Sets out the searches by value and the picks by position. The signature letters follow the
// argument order, so the searched range is the second letter in BUSCARV and the first in INDICE.
// That is also why INDICE has kFirstArgumentReference while the searches have kReferenceArguments.
// In BUSCARX the p stands on the value for a failed search, the fourth argument. ELEGIR has one
// index and then a repeating p, so its minimum of 2 means the index and one choice.
constexpr BuiltinFunction kRows[] = {
    {"VLOOKUP", "BUSCARV", {Lookup, 1}, 3, 4, "vrvv", handleVlookup,
     "BUSCARV(valor_buscado; matriz_buscar_en; indicador_columnas; [ordenado])",
     "Busca un valor en la primera columna de una tabla y devuelve el de otra columna de la misma fila.",
     kReferenceArguments},
    {"HLOOKUP", "BUSCARH", {Lookup, 2}, 3, 4, "vrvv", handleHlookup,
     "BUSCARH(valor_buscado; matriz_buscar_en; indicador_filas; [ordenado])",
     "Busca un valor en la primera fila de una tabla y devuelve el de otra fila de la misma columna.",
     kReferenceArguments},
    {"INDEX", "INDICE", {Lookup, 3}, 1, 3, "rvv", handleIndex,
     "INDICE(matriz; [núm_fila]; [núm_columna])",
     "Devuelve el valor que ocupa la fila y la columna indicadas de una matriz o un rango.",
     kFirstArgumentReference},
    {"MATCH", "COINCIDIR", {Lookup, 4}, 2, 3, "vrv", handleMatch,
     "COINCIDIR(valor_buscado; matriz_buscada; [tipo_de_coincidencia])",
     "Devuelve la posición de un valor dentro de una fila o una columna.",
     kReferenceArguments},
    {"XLOOKUP", "BUSCARX", {Lookup, 5}, 3, 6, "vrrpvv", handleXlookup,
     "BUSCARX(valor_buscado; matriz_buscada; matriz_devuelta; [si_no_se_encuentra]; [modo_de_coincidencia]; "
     "[modo_de_búsqueda])",
     "Busca un valor en un rango y devuelve el elemento que le corresponde en otro rango.",
     kReferenceArguments},
    {"LOOKUP", "BUSCAR", {Lookup, 6}, 2, 3, "vrr", handleLookup,
     "BUSCAR(valor_buscado; vector_de_comparación; [vector_resultado])",
     "Busca un valor en una fila o una columna y devuelve el de la misma posición en otra.",
     kReferenceArguments},
    {"CHOOSE", "ELEGIR", {Lookup, 7}, 2, -1, "v*p", handleChoose,
     "ELEGIR(núm_índice; valor1; [valor2]; ...)",
     "Devuelve el valor de la lista que ocupa la posición indicada."},
};

}  // namespace

// The span covers the seven rows here; numbers 8 onwards in the Lookup category belong to
// referenceFamily().
std::span<const BuiltinFunction> lookupFamily() { return kRows; }

// Relies on kRows being private to its source file, which lets the other families use the same
// array name.
void registerLookupFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
