// The information functions, one row per function.
#include "formula/functions/information.h"
#include "formula/functions/registration.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Binds the value tests, type queries and sheet queries to their handlers, with the names and help
// shown to the user. Fields are positional: a row that needs only a second Spanish name, such as
// ESNOTA for ESNOD, must write kNoFlags first or the name would land in the flags field. The error
// tests overlap on purpose: by their help texts, #N/A satisfies ESERROR and ESNOD but not ESERR.
// HOJA and HOJAS accept no argument, which then means the current sheet and the workbook. CELDA
// carries kPositionByKey, its first argument being the kind of information wanted.
constexpr BuiltinFunction kRows[] = {
    {"ISERROR", "ESERROR", {Information, 1}, 1, 1, "v", handleIsError,
     "ESERROR(valor)",
     "Comprueba si un valor es un error."},
    {"ISERR", "ESERR", {Information, 2}, 1, 1, "v", handleIsErr,
     "ESERR(valor)",
     "Comprueba si un valor es un error distinto de #N/A.",
     kSpanishAlias},
    {"ISNA", "ESNOD", {Information, 3}, 1, 1, "v", handleIsNa,
     "ESNOD(valor)",
     "Comprueba si un valor es el error #N/A.",
     kNoFlags, "ESNOTA"},
    {"ISBLANK", "ESBLANCO", {Information, 4}, 1, 1, "v", handleIsBlank,
     "ESBLANCO(valor)",
     "Comprueba si una celda está vacía."},
    {"ISNUMBER", "ESNUMERO", {Information, 5}, 1, 1, "v", handleIsNumber,
     "ESNUMERO(valor)",
     "Comprueba si un valor es un número."},
    {"ISTEXT", "ESTEXTO", {Information, 6}, 1, 1, "v", handleIsText,
     "ESTEXTO(valor)",
     "Comprueba si un valor es un texto."},
    {"ISLOGICAL", "ESLÓGICO", {Information, 7}, 1, 1, "v", handleIsLogical,
     "ESLÓGICO(valor)",
     "Comprueba si un valor es un valor lógico.",
     kNoFlags, "ESLOGICO"},
    {"ISEVEN", "ES.PAR", {Information, 8}, 1, 1, "v", handleIsEven,
     "ES.PAR(número)",
     "Comprueba si un número es par.",
     kSpanishAlias},
    {"ISODD", "ES.IMPAR", {Information, 9}, 1, 1, "v", handleIsOdd,
     "ES.IMPAR(número)",
     "Comprueba si un número es impar.",
     kSpanishAlias},
    {"TYPE", "TIPO", {Information, 10}, 1, 1, "v", handleType,
     "TIPO(valor)",
     "Devuelve un número que indica el tipo de un valor."},
    {"N", "N", {Information, 11}, 1, 1, "v", handleN,
     "N(valor)",
     "Convierte un valor en número."},
    {"NA", "NOD", {Information, 12}, 0, 0, "", handleNa,
     "NOD()",
     "Devuelve el valor de error #N/A.",
     kSpanishAlias},
    {"ERROR.TYPE", "TIPO.DE.ERROR", {Information, 13}, 1, 1, "v", handleErrorType,
     "TIPO.DE.ERROR(valor_de_error)",
     "Devuelve el número que corresponde a un valor de error.",
     kSpanishAlias},
    {"CELL", "CELDA", {Information, 14}, 1, 2, "vr", handleCell,
     "CELDA(tipo_de_info; [referencia])",
     "Devuelve información sobre la posición o el contenido de una celda.",
     kReferenceArguments | kPositionByKey},
    {"ISFORMULA", "ESFORMULA", {Information, 15}, 1, 1, "r", handleIsFormula,
     "ESFORMULA(referencia)",
     "Comprueba si una celda contiene una fórmula.",
     kReferenceArguments | kSpanishAlias},
    {"SHEET", "HOJA", {Information, 16}, 0, 1, "r", handleSheet,
     "HOJA([valor])",
     "Devuelve el número de la hoja indicada o de la hoja actual.",
     kReferenceArguments | kPositionArgument | kSpanishAlias},
    {"SHEETS", "HOJAS", {Information, 17}, 0, 1, "r", handleSheets,
     "HOJAS([referencia])",
     "Devuelve el número de hojas de una referencia o del libro.",
     kReferenceArguments | kPositionArgument | kSpanishAlias},
};

}  // namespace

// Gives a read-only view of the rows without copying them. The view does not own them, but they
// are constants with static storage, so a caller may keep the span.
std::span<const BuiltinFunction> informationFamily() { return kRows; }

// Passes the whole table to registerFamily(), so a new row needs no further call here, only its
// handler declared in information.h.
void registerInformationFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
