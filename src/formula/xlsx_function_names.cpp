// The table of function names that the XLSX formula form writes otherwise than the engine, in byte
// order for binary search. Functions of the first file format (NETWORKDAYS.INTL and WORKDAY.INTL among
// them) stand bare in the files of the program that wrote the format, and peers read them only so.
#include "formula/xlsx_function_names.h"

#include <algorithm>
#include <iterator>

namespace brivane::formula {

namespace {

// Stored in the lower case that files carry, while functionToLocal strips the upper-cased "_XLFN."
// and "_XLWS." from a name and compares only the stripped length with the row's prefix size. For a
// name with no local form, FILTERXML counts as reversible after 6 stripped characters and loses
// its prefix; after any other non-zero count it is copied as written.
constexpr std::string_view kXlfn = "_xlfn.";
// Both parts in the order functionToLocal strips them, 6 + 6 = 12 characters, so its length check
// accepts a SORT or FILTER row only when both parts were present.
constexpr std::string_view kXlws = "_xlfn._xlws.";

// Names are upper case because both directions upper-case a word before looking it up and the
// match is exact. "." sorts before digits and letters, so F.TEST stands before FIELDVALUE, and a
// name stands before its own extensions (T.DIST, T.DIST.2T). The optional third value is the name
// the engine knows: _xlfn.STDEV.S is read as STDEV. That mapping works towards the local form
// only; STDEV has no row here, so it is written back bare.
constexpr FileFunctionName kFileFunctionNames[] = {
    {"ACOT", kXlfn}, {"ACOTH", kXlfn}, {"AGGREGATE", kXlfn}, {"ANCHORARRAY", kXlfn}, {"ARABIC", kXlfn},
    {"ARRAYTOTEXT", kXlfn}, {"BASE", kXlfn}, {"BETA.DIST", kXlfn}, {"BETA.INV", kXlfn}, {"BINOM.DIST", kXlfn},
    {"BINOM.DIST.RANGE", kXlfn}, {"BINOM.INV", kXlfn}, {"BITAND", kXlfn}, {"BITLSHIFT", kXlfn}, {"BITOR", kXlfn},
    {"BITRSHIFT", kXlfn}, {"BITXOR", kXlfn}, {"BYCOL", kXlfn}, {"BYROW", kXlfn}, {"CEILING.MATH", kXlfn},
    {"CEILING.PRECISE", kXlfn}, {"CHISQ.DIST", kXlfn}, {"CHISQ.DIST.RT", kXlfn}, {"CHISQ.INV", kXlfn},
    {"CHISQ.INV.RT", kXlfn}, {"CHISQ.TEST", kXlfn}, {"CHOOSECOLS", kXlfn}, {"CHOOSEROWS", kXlfn}, {"COMBINA", kXlfn},
    {"CONCAT", kXlfn}, {"CONFIDENCE.NORM", kXlfn}, {"CONFIDENCE.T", kXlfn}, {"COT", kXlfn}, {"COTH", kXlfn},
    {"COVARIANCE.P", kXlfn}, {"COVARIANCE.S", kXlfn}, {"CSC", kXlfn}, {"CSCH", kXlfn}, {"DAYS", kXlfn},
    {"DECIMAL", kXlfn}, {"DROP", kXlfn}, {"ENCODEURL", kXlfn}, {"ERF.PRECISE", kXlfn}, {"ERFC.PRECISE", kXlfn},
    {"EXPAND", kXlfn}, {"EXPON.DIST", kXlfn}, {"F.DIST", kXlfn}, {"F.DIST.RT", kXlfn}, {"F.INV", kXlfn},
    {"F.INV.RT", kXlfn}, {"F.TEST", kXlfn}, {"FIELDVALUE", kXlfn}, {"FILTER", kXlws}, {"FILTERXML", kXlfn},
    {"FLOOR.MATH", kXlfn}, {"FLOOR.PRECISE", kXlfn}, {"FORECAST.ETS", kXlfn}, {"FORECAST.ETS.CONFINT", kXlfn},
    {"FORECAST.ETS.SEASONALITY", kXlfn}, {"FORECAST.ETS.STAT", kXlfn}, {"FORECAST.LINEAR", kXlfn},
    {"FORMULATEXT", kXlfn}, {"GAMMA", kXlfn}, {"GAMMA.DIST", kXlfn}, {"GAMMA.INV", kXlfn}, {"GAMMALN.PRECISE", kXlfn},
    {"GAUSS", kXlfn}, {"GROUPBY", kXlfn}, {"HSTACK", kXlfn}, {"HYPGEOM.DIST", kXlfn}, {"IFNA", kXlfn}, {"IFS", kXlfn},
    {"IMAGE", kXlfn}, {"IMCOSH", kXlfn}, {"IMCOT", kXlfn}, {"IMCSC", kXlfn}, {"IMCSCH", kXlfn}, {"IMSEC", kXlfn},
    {"IMSECH", kXlfn}, {"IMSINH", kXlfn}, {"IMTAN", kXlfn}, {"ISFORMULA", kXlfn}, {"ISOMITTED", kXlfn},
    {"ISOWEEKNUM", kXlfn}, {"LAMBDA", kXlfn}, {"LET", kXlfn}, {"LOGNORM.DIST", kXlfn}, {"LOGNORM.INV", kXlfn},
    {"MAKEARRAY", kXlfn}, {"MAP", kXlfn}, {"MAXIFS", kXlfn}, {"MINIFS", kXlfn}, {"MODE.MULT", kXlfn},
    {"MODE.SNGL", kXlfn, "MODE"}, {"MUNIT", kXlfn}, {"NEGBINOM.DIST", kXlfn}, {"NORM.DIST", kXlfn},
    {"NORM.INV", kXlfn}, {"NORM.S.DIST", kXlfn}, {"NORM.S.INV", kXlfn}, {"NUMBERVALUE", kXlfn}, {"PDURATION", kXlfn},
    {"PERCENTILE.EXC", kXlfn}, {"PERCENTILE.INC", kXlfn, "PERCENTILE"}, {"PERCENTOF", kXlfn},
    {"PERCENTRANK.EXC", kXlfn}, {"PERCENTRANK.INC", kXlfn}, {"PERMUTATIONA", kXlfn}, {"PHI", kXlfn},
    {"PIVOTBY", kXlfn}, {"POISSON.DIST", kXlfn}, {"QUARTILE.EXC", kXlfn}, {"QUARTILE.INC", kXlfn, "QUARTILE"},
    {"RANDARRAY", kXlfn}, {"RANK.AVG", kXlfn}, {"RANK.EQ", kXlfn, "RANK"}, {"REDUCE", kXlfn}, {"REGEXEXTRACT", kXlfn},
    {"REGEXREPLACE", kXlfn}, {"REGEXTEST", kXlfn}, {"RRI", kXlfn}, {"SCAN", kXlfn}, {"SEC", kXlfn}, {"SECH", kXlfn},
    {"SEQUENCE", kXlfn}, {"SHEET", kXlfn}, {"SHEETS", kXlfn}, {"SINGLE", kXlfn}, {"SKEW.P", kXlfn}, {"SORT", kXlws},
    {"SORTBY", kXlfn}, {"STDEV.P", kXlfn}, {"STDEV.S", kXlfn, "STDEV"}, {"STOCKHISTORY", kXlfn}, {"SWITCH", kXlfn},
    {"T.DIST", kXlfn}, {"T.DIST.2T", kXlfn}, {"T.DIST.RT", kXlfn}, {"T.INV", kXlfn}, {"T.INV.2T", kXlfn},
    {"T.TEST", kXlfn}, {"TAKE", kXlfn}, {"TEXTAFTER", kXlfn}, {"TEXTBEFORE", kXlfn}, {"TEXTJOIN", kXlfn},
    {"TEXTSPLIT", kXlfn}, {"TOCOL", kXlfn}, {"TOROW", kXlfn}, {"TRIMRANGE", kXlfn}, {"UNICHAR", kXlfn},
    {"UNICODE", kXlfn}, {"UNIQUE", kXlfn}, {"VALUETOTEXT", kXlfn}, {"VAR.P", kXlfn}, {"VAR.S", kXlfn, "VAR"},
    {"VSTACK", kXlfn}, {"WEBSERVICE", kXlfn}, {"WEIBULL.DIST", kXlfn}, {"WRAPCOLS", kXlfn}, {"WRAPROWS", kXlfn},
    {"XLOOKUP", kXlfn}, {"XMATCH", kXlfn}, {"XOR", kXlfn}, {"Z.TEST", kXlfn},
};

constexpr bool sortedByName() {
  for (std::size_t i = 1; i < std::size(kFileFunctionNames); ++i) {
    // Strictly less, so a repeated name fails as well as a misplaced one, and a lookup can match
    // one row at most.
    if (!(kFileFunctionNames[i - 1].name < kFileFunctionNames[i].name)) return false;
  }
  return true;
}
static_assert(sortedByName(), "the names are searched by bisection");

// The formula reader looks up only names with a prefix or a dot: a newer name must hold one.
constexpr bool newerNamesHoldADot() {
  for (const FileFunctionName& row : kFileFunctionNames) {
    // functionToLocal skips the lookup for a name with neither prefix nor dot, so an engine name
    // on such a row would be ignored whenever a file wrote it bare. Rows without an engine name,
    // such as SORT, may lack a dot.
    if (!row.engineName.empty() && row.name.find('.') == std::string_view::npos) return false;
  }
  return true;
}
static_assert(newerNamesHoldADot(), "a newer name without a dot would go unread");

}  // namespace

// Expects an upper-case name without prefix. The result points into the constant table, so it
// stays valid and is not to be freed; null means the name has no row.
const FileFunctionName* findFileFunctionName(std::string_view name) {
  const auto* end = std::end(kFileFunctionNames);
  const auto before = [](const FileFunctionName& row, std::string_view key) { return row.name < key; };
  const auto* found = std::lower_bound(std::begin(kFileFunctionNames), end, name, before);
  // The bisection yields the first row not less than the name, which need not be equal: SORTA
  // lands on SORTBY and gives null. A name after Z.TEST, such as ZZZ, lands on the end, which must
  // be ruled out before the row is read.
  return found != end && found->name == name ? found : nullptr;
}

// Empty for a name without a row, so functionToFile can append the result unconditionally to a
// translated name. For an untranslated one it uses a non-empty result as the sign to write the
// upper-cased name behind the prefix instead of the text as typed.
std::string_view fileFunctionPrefix(std::string_view name) {
  const FileFunctionName* row = findFileFunctionName(name);
  return row != nullptr ? row->prefix : std::string_view();
}

}  // namespace brivane::formula
