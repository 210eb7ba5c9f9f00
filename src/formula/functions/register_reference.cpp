// The reference functions, one row per function; OFFSET and INDIRECT answer references that a
// reference-taking call around them keeps.
#include "formula/functions/reference.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Collects the functions that work on where cells are, or that build references, addresses and
// links. DESREF and INDIRECTO are volatile because the cells they reach depend on computed values
// and cannot be read off the formula text. FILA and COLUMNA accept no argument, while FILAS and
// COLUMNAS need one. Their signatures differ too: FILA has v with kFirstArgumentReference, FILAS
// has r without it, so a flag set cannot be copied from one to the other by likeness of name.
constexpr BuiltinFunction kRows[] = {
    {"OFFSET", "DESREF", {Lookup, 8}, 3, 5, "rvvvv", handleOffset,
     "DESREF(referencia; filas; columnas; [alto]; [ancho])",
     "Devuelve una referencia desplazada el número de filas y de columnas indicado desde otra referencia.",
     kVolatile | kFirstArgumentReference | kKeepsReference},
    {"ROW", "FILA", {Lookup, 9}, 0, 1, "v", handleRow,
     "FILA([referencia])",
     "Devuelve el número de fila de una referencia.",
     kFirstArgumentReference | kPositionArgument},
    {"COLUMN", "COLUMNA", {Lookup, 10}, 0, 1, "v", handleColumn,
     "COLUMNA([referencia])",
     "Devuelve el número de columna de una referencia.",
     kFirstArgumentReference | kPositionArgument},
    {"ROWS", "FILAS", {Lookup, 11}, 1, 1, "r", handleRows,
     "FILAS(matriz)",
     "Devuelve el número de filas de una referencia o una matriz.",
     kPositionArgument},
    {"COLUMNS", "COLUMNAS", {Lookup, 12}, 1, 1, "r", handleColumns,
     "COLUMNAS(matriz)",
     "Devuelve el número de columnas de una referencia o una matriz.",
     kPositionArgument},
    {"TRANSPOSE", "TRANSPONER", {Lookup, 13}, 1, 1, "p", handleTranspose,
     "TRANSPONER(matriz)",
     "Intercambia las filas y las columnas de una matriz o un rango.",
     kNoFlags, "TRANSFORMAR"},
    {"ADDRESS", "DIRECCION", {Lookup, 14}, 2, 5, "vvvvv", handleAddress,
     "DIRECCION(fila; columna; [abs]; [a1]; [hoja])",
     "Devuelve como texto la referencia de la celda que está en la fila y la columna indicadas."},
    {"INDIRECT", "INDIRECTO", {Lookup, 15}, 1, 2, "vv", handleIndirect,
     "INDIRECTO(ref; [a1])",
     "Devuelve la referencia que indica un texto.",
     kVolatile | kKeepsReference},
    {"HYPERLINK", "HIPERVINCULO", {Lookup, 16}, 1, 2, "vv", handleHyperlink,
     "HIPERVINCULO(ubicación_del_vínculo; [nombre_descriptivo])",
     "Crea un vínculo a un documento o una dirección y muestra el nombre indicado."},
    {"FORMULATEXT", "FORMULATEXTO", {Lookup, 17}, 1, 1, "r", handleFormulaText,
     "FORMULATEXTO(referencia)",
     "Devuelve como texto la fórmula de una celda.",
     kReferenceArguments | kSpanishAlias},
};

}  // namespace

// These rows sit in the Lookup category and take numbers 8 to 17, after the seven of
// lookupFamily(). A new number must be free in both.
std::span<const BuiltinFunction> referenceFamily() { return kRows; }

// Flags such as kVolatile and kKeepsReference reach the registry's side only through these rows.
void registerReferenceFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
