// The text conversion functions, one row per function.
#include "formula/functions/registration.h"
#include "formula/functions/text_conversion.h"

namespace brivane::formula {

namespace {

using enum FunctionCategory;

// Handles changes of form: number to text and back, letter case, spacing, and characters to codes.
// TEXTO and VALOR go in opposite directions, as do CARACTER and CODIGO, so a change to one handler
// usually concerns its partner. UNIRCADENAS is the one row with an open count. Its signature fixes
// two values, the delimiter and the switch for empty texts, before the repeating r, so the minimum
// of 3 means at least one text to join.
constexpr BuiltinFunction kRows[] = {
    {"TEXT", "TEXTO", {Text, 10}, 2, 2, "vv", handleText,
     "TEXTO(valor; formato)",
     "Convierte un valor en texto con el formato de número indicado."},
    {"VALUE", "VALOR", {Text, 11}, 1, 1, "v", handleValue,
     "VALOR(texto)",
     "Convierte en número un texto que representa un número."},
    {"UPPER", "MAYUSC", {Text, 12}, 1, 1, "v", handleUpper,
     "MAYUSC(texto)",
     "Convierte un texto en mayúsculas."},
    {"LOWER", "MINUSC", {Text, 13}, 1, 1, "v", handleLower,
     "MINUSC(texto)",
     "Convierte un texto en minúsculas."},
    {"PROPER", "NOMPROPIO", {Text, 14}, 1, 1, "v", handleProper,
     "NOMPROPIO(texto)",
     "Pone en mayúscula la primera letra de cada palabra de un texto."},
    {"TRIM", "ESPACIOS", {Text, 15}, 1, 1, "v", handleTrim,
     "ESPACIOS(texto)",
     "Quita los espacios del principio y del final de un texto y deja uno solo entre palabras."},
    {"REPT", "REPETIR", {Text, 16}, 2, 2, "vv", handleRept,
     "REPETIR(texto; núm_de_veces)",
     "Repite un texto el número de veces indicado."},
    {"CLEAN", "LIMPIAR", {Text, 17}, 1, 1, "v", handleClean,
     "LIMPIAR(texto)",
     "Quita de un texto los caracteres de control que no se pueden imprimir."},
    {"CHAR", "CARACTER", {Text, 18}, 1, 1, "v", handleChar,
     "CARACTER(número)",
     "Devuelve el carácter que corresponde a un código numérico."},
    {"CODE", "CODIGO", {Text, 19}, 1, 1, "v", handleCode,
     "CODIGO(texto)",
     "Devuelve el código numérico del primer carácter de un texto."},
    {"UNICHAR", "UNICAR", {Text, 20}, 1, 1, "v", handleUnichar,
     "UNICAR(número)",
     "Devuelve el carácter Unicode que corresponde a un número."},
    {"TEXTJOIN", "UNIRCADENAS", {Text, 23}, 3, -1, "vv*r", handleTextJoin,
     "UNIRCADENAS(delimitador; ignorar_vacías; texto1; [texto2]; ...)",
     "Une varios textos separados por un delimitador, omitiendo los vacíos si se indica.",
     kReferenceArguments},
};

}  // namespace

// Shares the Text category with textFamily(); UNIRCADENAS has 23 because 21 and 22 are taken
// there.
std::span<const BuiltinFunction> textConversionFamily() { return kRows; }

// Reads the same constant rows as the accessor above, so a row added once appears in both.
void registerTextConversionFunctions(FunctionRegistry& registry) { registerFamily(registry, kRows); }

}  // namespace brivane::formula
