// The function-name table and the operations on it. The maps are built once, on first use.
#include "formula/function_names.h"

#include <unordered_map>

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf.h"

namespace brivane::formula {

namespace {

constexpr FunctionNamePair kNames[] = {
  {"SUMA", "SUM"},
  {"REDONDEAR", "ROUND"},
  {"ENTERO", "INT"},
  {"ABS", "ABS"},
  {"POTENCIA", "POWER"},
  {"RAIZ", "SQRT"},
  {"RESIDUO", "MOD"},
  {"MOD", "MOD"},
  {"TRUNCAR", "TRUNC"},
  {"ALEATORIO", "RAND"},
  {"ALEATORIO.ENTRE", "RANDBETWEEN"},
  {"PI", "PI"},
  {"EXP", "EXP"},
  {"LN", "LN"},
  {"LOG", "LOG"},
  {"LOG10", "LOG10"},
  {"SENO", "SIN"},
  {"COS", "COS"},
  {"TAN", "TAN"},
  {"ASENO", "ASIN"},
  {"ACOS", "ACOS"},
  {"ATAN", "ATAN"},
  {"ATAN2", "ATAN2"},
  {"SUMAPRODUCTO", "SUMPRODUCT"},
  {"M.C.D", "GCD"},
  {"M.C.M", "LCM"},
  {"SIGNO", "SIGN"},
  {"PRODUCTO", "PRODUCT"},
  {"SUMA.CUADRADOS", "SUMSQ"},
  {"REDONDEAR.MAS", "ROUNDUP"},
  {"REDONDEAR.MENOS", "ROUNDDOWN"},
  {"REDOND.MULT", "MROUND"},
  {"COCIENTE", "QUOTIENT"},
  {"SI", "IF"},
  {"Y", "AND"},
  {"O", "OR"},
  {"NO", "NOT"},
  {"SI.ERROR", "IFERROR"},
  {"SI.ND", "IFNA"},
  {"SI.CONJUNTO", "IFS"},
  {"CAMBIAR", "SWITCH"},
  {"CAMBIA", "SWITCH"},
  {"VERDADERO", "TRUE"},
  {"FALSO", "FALSE"},
  {"CONCATENAR", "CONCATENATE"},
  {"CONCAT", "CONCAT"},
  {"IZQUIERDA", "LEFT"},
  {"DERECHA", "RIGHT"},
  {"EXTRAE", "MID"},
  {"LARGO", "LEN"},
  {"ENCONTRAR", "FIND"},
  {"HALLAR", "SEARCH"},
  {"SUSTITUIR", "SUBSTITUTE"},
  {"TEXTO", "TEXT"},
  {"VALOR", "VALUE"},
  {"MAYUSC", "UPPER"},
  {"MINUSC", "LOWER"},
  {"NOMPROPIO", "PROPER"},
  {"ESPACIOS", "TRIM"},
  {"REPETIR", "REPT"},
  {"LIMPIAR", "CLEAN"},
  {"UNIRCADENAS", "TEXTJOIN"},
  {"CARACTER", "CHAR"},
  {"CODIGO", "CODE"},
  {"REEMPLAZAR", "REPLACE"},
  {"EXACTO", "EXACT"},
  {"T", "T"},
  {"N", "N"},
  {"UNICAR", "UNICHAR"},
  {"AHORA", "NOW"},
  {"HOY", "TODAY"},
  {"FECHA", "DATE"},
  {"AÑO", "YEAR"},
  {"MES", "MONTH"},
  {"DIA", "DAY"},
  {"FECHA.MES", "EDATE"},
  {"HORA", "HOUR"},
  {"MINUTO", "MINUTE"},
  {"SEGUNDO", "SECOND"},
  {"DIAS", "DAYS"},
  {"DIAS.LAB", "NETWORKDAYS"},
  {"DIASEM", "WEEKDAY"},
  {"NUM.DE.SEMANA", "WEEKNUM"},
  {"NSEMANA", "WEEKNUM"},
  {"FIN.MES", "EOMONTH"},
  {"FRAC.AÑO", "YEARFRAC"},
  {"MES.FRACCION", "YEARFRAC"},
  {"SIFECHA", "DATEDIF"},
  {"DIAS.LAB.INTL", "NETWORKDAYS.INTL"},
  {"ISO.NUM.DE.SEMANA", "ISOWEEKNUM"},
  {"FECHA.NUMERO.DE.SEMANA", "ISOWEEKNUM"},
  {"BUSCARV", "VLOOKUP"},
  {"BUSCARH", "HLOOKUP"},
  {"INDICE", "INDEX"},
  {"COINCIDIR", "MATCH"},
  {"DESREF", "OFFSET"},
  {"FILA", "ROW"},
  {"COLUMNA", "COLUMN"},
  {"FILAS", "ROWS"},
  {"COLUMNAS", "COLUMNS"},
  {"ELEGIR", "CHOOSE"},
  {"TRANSPONER", "TRANSPOSE"},
  {"TRANSFORMAR", "TRANSPOSE"},
  {"DIRECCION", "ADDRESS"},
  {"INDIRECTO", "INDIRECT"},
  {"BUSCARX", "XLOOKUP"},
  {"BUSCAR", "LOOKUP"},
  {"HIPERVINCULO", "HYPERLINK"},
  {"AREAS", "AREAS"},
  {"EXPANDIR", "EXPAND"},
  {"ORDENAR", "SORT"},
  {"UNICOS", "UNIQUE"},
  {"PROMEDIO", "AVERAGE"},
  {"CONTAR", "COUNT"},
  {"CONTARA", "COUNTA"},
  {"CONTAR.BLANCO", "COUNTBLANK"},
  {"MAX", "MAX"},
  {"MIN", "MIN"},
  {"MEDIANA", "MEDIAN"},
  {"DESVEST", "STDEV"},
  {"VAR", "VAR"},
  {"K.ESIMO.MAYOR", "LARGE"},
  {"K.ESIMO.MENOR", "SMALL"},
  {"JERARQUIA", "RANK"},
  {"MODA", "MODE"},
  {"PROMEDIO.SI", "AVERAGEIF"},
  {"PROMEDIO.SI.CONJUNTO", "AVERAGEIFS"},
  {"DESVEST.P", "STDEV.P"},
  {"VAR.P", "VAR.P"},
  {"COEF.DE.CORREL", "CORREL"},
  {"PENDIENTE", "SLOPE"},
  {"INTERSECCION.EJE", "INTERCEPT"},
  {"FRECUENCIA", "FREQUENCY"},
  {"CUARTIL", "QUARTILE"},
  {"PERCENTIL", "PERCENTILE"},
  {"DISTR.NORM.N", "NORM.DIST"},
  {"DISTR.NORM", "NORM.DIST"},
  {"INV.NORM", "NORM.INV"},
  {"PRUEBA.T.N", "T.TEST"},
  {"PRUEBA.T", "T.TEST"},
  {"SUMAR.SI", "SUMIF"},
  {"SUMAR.SI.CONJUNTO", "SUMIFS"},
  {"SUMA.SI", "SUMIF"},
  {"SUMA.SI.CONJUNTO", "SUMIFS"},
  {"CONTAR.SI", "COUNTIF"},
  {"CONTAR.SI.CONJUNTO", "COUNTIFS"},
  {"SUBTOTALES", "SUBTOTAL"},
  {"PAGO", "PMT"},
  {"VA", "PV"},
  {"VF", "FV"},
  {"TASA", "RATE"},
  {"NPER", "NPER"},
  {"VNA", "NPV"},
  {"TIR", "IRR"},
  {"PAGOINT", "IPMT"},
  {"PAGOPRIN", "PPMT"},
  {"TIR.NO.PER", "XIRR"},
  {"VNA.NO.PER", "XNPV"},
  {"ESERROR", "ISERROR"},
  {"ESBLANCO", "ISBLANK"},
  {"ESNUMERO", "ISNUMBER"},
  {"ESTEXTO", "ISTEXT"},
  {"ESLÓGICO", "ISLOGICAL"},
  {"ESLOGICO", "ISLOGICAL"},
  {"ESNOD", "ISNA"},
  {"ESNOTA", "ISNA"},
  {"TIPO", "TYPE"},
  {"CELDA", "CELL"},
  {"INFO", "INFO"},
};

static_assert(std::size(kNames) == 169);

using NameMap = std::unordered_map<std::string_view, std::string_view>;

const NameMap& spanishToEnglish() {
  static const NameMap map = [] {
    NameMap m;
    for (const auto& row : kNames) m.emplace(row.spanish, row.english);  // the first row wins
    return m;
  }();
  return map;
}

const NameMap& englishToSpanish() {
  static const NameMap map = [] {
    NameMap m;
    for (const auto& row : kNames) m.emplace(row.english, row.spanish);
    return m;
  }();
  return map;
}

// Upper case of one code point where it takes more than one, or differs from the simple mapping.
std::u32string_view upperExpansion(char32_t c) {
  switch (c) {
    case 0x00B5: return U"\u039C";
    case 0x00DF: return U"SS";
    case 0x0149: return U"\u02BCN";
    case 0x017F: return U"S";
    case 0xFB00: return U"FF";
    case 0xFB01: return U"FI";
    case 0xFB02: return U"FL";
    case 0xFB03: return U"FFI";
    case 0xFB04: return U"FFL";
    case 0xFB05: return U"ST";
    case 0xFB06: return U"ST";
    default: return {};
  }
}

std::optional<std::string_view> lookUp(const NameMap& map, std::string_view name) {
  const auto it = map.find(name);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::span<const FunctionNamePair> functionNameTable() { return kNames; }

std::string upperFunctionName(std::string_view name) {
  bool ascii = true;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    std::string upper(core::trimAsciiSpace(name));
    for (char& c : upper) c = core::asciiUpper(c);
    return upper;
  }
  const std::u32string decoded = core::utf8ToUtf32(name);
  std::size_t begin = 0;
  std::size_t end = decoded.size();
  while (begin < end && core::isUnicodeSpace(decoded[begin])) ++begin;
  while (end > begin && core::isUnicodeSpace(decoded[end - 1])) --end;
  std::string upper;
  upper.reserve(name.size());
  for (std::size_t i = begin; i < end; ++i) {
    const std::u32string_view expansion = upperExpansion(decoded[i]);
    if (expansion.empty()) {
      core::appendUtf8(upper, core::toUpperCodePoint(decoded[i]));
    } else {
      for (const char32_t c : expansion) core::appendUtf8(upper, c);
    }
  }
  return upper;
}

std::optional<std::string_view> spanishToEnglishName(std::string_view name) {
  return lookUp(spanishToEnglish(), name);
}

std::optional<std::string_view> englishToSpanishName(std::string_view name) {
  return lookUp(englishToSpanish(), name);
}

std::string canonicalFunctionName(std::string_view name) {
  std::string upper = upperFunctionName(name);
  if (const auto english = spanishToEnglishName(upper)) return std::string(*english);
  return upper;
}

}  // namespace brivane::formula
