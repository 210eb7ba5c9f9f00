// Walks the whole built-in library: one real formula per function and per Spanish alias, in one table
// per family checked against the family's live rows, so a function without its case here (or a case
// whose function went missing) is noticed. Expected values come from the functions' documented examples
// or from python3's math and datetime.
#include <set>
#include <string>

#include "formula/functions/registration.h"
#include "formula_cases.h"

namespace brivane::formula::testing {
namespace {

// One case of the walk, filled by position, so the order of the members matters to the tables
// below. There are two kinds of row: a function row such as {"SUM", nullptr, ...} and an alias row
// such as {"XO", "XOR", ...}. The walk tells them apart by target alone.
struct WalkRow {
  // Must be spelled exactly as the family row has it, capitals and dots included. The walk gathers
  // these names in a set and compares it with the family's own spellings, so a spelling that the
  // registry would still find can fail there.
  const char* name;    // the registered name, or the alias
  // Looked up in the registry in its turn, and the result must be the very entry that the alias
  // leads to. An alias row with null here is treated as a function row and fails the name check.
  const char* target;  // for an alias, the function it names; null for a function
  // Holds the formula text and the expected result, which may be a number, boolean, text, error
  // code or a column built by columnOf. Some rows add a third value, such as 1e-14 for PI, and the
  // whole case goes to matches().
  FormulaCase formula;
};

// Has more digits than a double can hold, so the literal rounds to the double nearest to pi. The
// expected values for PI, ASIN, ATAN and ATAN2 derive from it: ASENO(1) is kPi / 2, and both
// ATAN(1) and ATAN2(1;1) are kPi / 4.
constexpr double kPi = 3.14159265358979323846;

// Date serials used below: 44199 2021-01-03, 45292 2024-01-01, 45297 2024-01-06, 45306 2024-01-15,
// 45322 2024-01-31, 45323 2024-02-01, 45351 2024-02-29, 45352 2024-03-01, 45362 2024-03-11,
// 45366 2024-03-15, 45368 2024-03-17 (a Sunday), 45474 2024-07-01, 45689 2025-02-01.

// Math.
const WalkRow kMath[] = {
    {"SUM", nullptr, {"=SUMA(1;2)", 3.0}},
    {"PRODUCT", nullptr, {"=PRODUCTO(2;3)", 6.0}},
    {"SUMSQ", nullptr, {"=SUMA.CUADRADOS(3;4)", 25.0}},
    {"SUMPRODUCT", nullptr, {"=SUMAPRODUCTO({1;2};{3;4})", 11.0}},
    {"ROUND", nullptr, {"=REDONDEAR(2,5;0)", 3.0}},
    {"ROUNDUP", nullptr, {"=REDONDEAR.MAS(-1,21;1)", -1.3}},
    {"ROUNDDOWN", nullptr, {"=REDONDEAR.MENOS(-1,29;1)", -1.2}},
    {"MROUND", nullptr, {"=REDOND.MULT(10;3)", 9.0}},
    {"INT", nullptr, {"=ENTERO(-4,2)", -5.0}},
    {"TRUNC", nullptr, {"=TRUNCAR(-4,7)", -4.0}},
    {"ABS", nullptr, {"=ABS(-2)", 2.0}},
    {"SIGN", nullptr, {"=SIGNO(-3)", -1.0}},
    {"POWER", nullptr, {"=POTENCIA(2;10)", 1024.0}},
    {"SQRT", nullptr, {"=RAIZ(16)", 4.0}},
    {"MOD", nullptr, {"=RESIDUO(-3;2)", 1.0}},
    {"QUOTIENT", nullptr, {"=COCIENTE(-7;2)", -3.0}},
};

// Scientific.
const WalkRow kScientific[] = {
    {"GCD", nullptr, {"=M.C.D(12;18;4,9)", 2.0}},
    {"LCM", nullptr, {"=M.C.M(4;6)", 12.0}},
    {"RAND", nullptr, {"=ALEATORIO()<1", true}},
    {"RANDBETWEEN", nullptr, {"=ALEATORIO.ENTRE(3;3)", 3.0}},
    {"PI", nullptr, {"=PI()", kPi, 1e-14}},
    {"EXP", nullptr, {"=EXP(0)", 1.0}},
    {"LN", nullptr, {"=LN(1)", 0.0}},
    {"LOG", nullptr, {"=LOG(8;2)", 3.0, 1e-14}},
    {"LOG10", nullptr, {"=LOG10(1000)", 3.0, 1e-14}},
    {"SIN", nullptr, {"=SENO(0)", 0.0}},
    {"COS", nullptr, {"=COS(0)", 1.0}},
    {"TAN", nullptr, {"=TAN(0)", 0.0}},
    {"ASIN", nullptr, {"=ASENO(1)", kPi / 2, 1e-14}},
    {"ACOS", nullptr, {"=ACOS(1)", 0.0}},
    {"ATAN", nullptr, {"=ATAN(1)", kPi / 4, 1e-14}},
    {"ATAN2", nullptr, {"=ATAN2(1;1)", kPi / 4, 1e-14}},
};

// Conditional aggregates (A1:A3 hold 1, 2, 3).
const WalkRow kConditionalAggregates[] = {
    {"SUMIF", nullptr, {"=SUMAR.SI(A1:A3;\">1\")", 5.0}},
    {"SUMIFS", nullptr, {"=SUMAR.SI.CONJUNTO(A1:A3;A1:A3;\">1\")", 5.0}},
    {"COUNTIF", nullptr, {"=CONTAR.SI(A1:A3;\">1\")", 2.0}},
    {"COUNTIFS", nullptr, {"=CONTAR.SI.CONJUNTO(A1:A3;\">1\";A1:A3;\"<3\")", 1.0}},
    {"SUBTOTAL", nullptr, {"=SUBTOTALES(9;A1:A3)", 6.0}},
    {"AVERAGEIF", nullptr, {"=PROMEDIO.SI(A1:A3;\">1\")", 2.5}},
    {"AVERAGEIFS", nullptr, {"=PROMEDIO.SI.CONJUNTO(A1:A3;A1:A3;\">1\")", 2.5}},
};

// Logical.
const WalkRow kLogical[] = {
    {"IF", nullptr, {"=SI(1;\"a\";\"b\")", "a"}},
    {"AND", nullptr, {"=Y(VERDADERO;1;\"verdadero\")", true}},
    {"OR", nullptr, {"=O(FALSO;0)", false}},
    {"XOR", nullptr, {"=XOR(VERDADERO;VERDADERO)", false}},
    {"NOT", nullptr, {"=NO(0)", true}},
    {"IFERROR", nullptr, {"=SI.ERROR(1/0;\"e\")", "e"}},
    {"IFNA", nullptr, {"=SI.ND(#N/A;\"x\")", "x"}},
    {"IFS", nullptr, {"=SI.CONJUNTO(FALSO;1;VERDADERO;2)", 2.0}},
    {"SWITCH", nullptr, {"=CAMBIAR(2;1;\"a\";2;\"b\")", "b"}},
    {"TRUE", nullptr, {"=VERDADERO()", true}},
    {"FALSE", nullptr, {"=FALSO()", false}},
    {"XO", "XOR", {"=XO(VERDADERO;VERDADERO;VERDADERO)", true}},
};

// Text.
const WalkRow kText[] = {
    {"CONCATENATE", nullptr, {"=CONCATENAR(\"a\";\"b\")", "ab"}},
    {"CONCAT", nullptr, {"=CONCAT(1;VERDADERO)", "1VERDADERO"}},
    {"LEFT", nullptr, {"=IZQUIERDA(\"abc\")", "a"}},
    {"RIGHT", nullptr, {"=DERECHA(\"abc\";2)", "bc"}},
    {"MID", nullptr, {"=EXTRAE(\"abcdef\";2;3)", "bcd"}},
    {"LEN", nullptr, {"=LARGO(\"abc\")", 3.0}},
    {"FIND", nullptr, {"=ENCONTRAR(\"B\";\"abc\")", ErrorCode::Value}},
    {"SEARCH", nullptr, {"=HALLAR(\"B\";\"abc\")", 2.0}},
    {"SUBSTITUTE", nullptr, {"=SUSTITUIR(\"aaaa\";\"aa\";\"b\")", "bb"}},
    {"REPLACE", nullptr, {"=REEMPLAZAR(\"abcdef\";2;3;\"\")", "aef"}},
    {"EXACT", nullptr, {"=EXACTO(\"a\";\"A\")", false}},
    {"T", nullptr, {"=T(5)", ""}},
};

// Text conversion.
const WalkRow kTextConversion[] = {
    {"TEXT", nullptr, {"=TEXTO(VERDADERO;\"0\")", "VERDADERO"}},
    {"VALUE", nullptr, {"=VALOR(7)", 7.0}},
    {"UPPER", nullptr, {"=MAYUSC(\"abc\")", "ABC"}},
    {"LOWER", nullptr, {"=MINUSC(\"ABC\")", "abc"}},
    {"PROPER", nullptr, {"=NOMPROPIO(\"hello wORLD-2nd\")", "Hello World-2Nd"}},
    {"TRIM", nullptr, {"=ESPACIOS(\"  a   b \")", "a b"}},
    {"REPT", nullptr, {"=REPETIR(\"ab\";3)", "ababab"}},
    {"CLEAN", nullptr, {"=LIMPIAR(\"a\"&CARACTER(9)&\"b\")", "ab"}},
    {"CHAR", nullptr, {"=CARACTER(65)", "A"}},
    {"CODE", nullptr, {"=CODIGO(\"A\")", 65.0}},
    {"UNICHAR", nullptr, {"=UNICAR(65)", "A"}},
    {"TEXTJOIN", nullptr, {"=UNIRCADENAS(\",\";VERDADERO;\"a\";\"\";\"b\")", "a,b"}},
};

// Date and time.
const WalkRow kDateTime[] = {
    {"NOW", nullptr, {"=AHORA()>=0", true}},
    {"TODAY", nullptr, {"=HOY()>=0", true}},
    {"DATE", nullptr, {"=FECHA(2024;14;1)", 45689.0}},
    {"YEAR", nullptr, {"=AÑO(0)", 1900.0}},
    {"MONTH", nullptr, {"=MES(60)", 2.0}},
    {"DAY", nullptr, {"=DIA(60)", 29.0}},
    {"HOUR", nullptr, {"=HORA(0,5)", 12.0}},
    {"MINUTE", nullptr, {"=MINUTO(0,0625)", 30.0}},
    {"SECOND", nullptr, {"=SEGUNDO(0,99999999)", 0.0}},
    {"TIME", nullptr, {"=TIME(25;0;0)", 1.0 / 24, 1e-15}},
    {"DATEVALUE", nullptr, {"=DATEVALUE(\"2024-03-15\")", 45366.0}},
    {"TIMEVALUE", nullptr, {"=TIMEVALUE(\"2024-03-15\")", 0.0}},
    {"EDATE", nullptr, {"=FECHA.MES(45322;1)", 45351.0}},
    {"EOMONTH", nullptr, {"=FIN.MES(45306;1)", 45351.0}},
    {"DAYS", nullptr, {"=DIAS(45352;45323)", 29.0}},
    {"NSHORA", "TIME", {"=NSHORA(1;-30;0)", 1.0 / 48, 1e-15}},
    {"FECHANUMERO", "DATEVALUE", {"=FECHANUMERO(\"15/03/2024\")", 45366.0}},
    {"HORANUMERO", "TIMEVALUE", {"=HORANUMERO(\"2024-03-15\")", 0.0}},
};

// Calendar arithmetic.
const WalkRow kWorkday[] = {
    {"WEEKDAY", nullptr, {"=DIASEM(45368;2)", 7.0}},
    {"WEEKNUM", nullptr, {"=NUM.DE.SEMANA(45297)", 1.0}},
    {"NETWORKDAYS", nullptr, {"=DIAS.LAB(45352;45362)", 7.0}},
    {"NETWORKDAYS.INTL", nullptr, {"=DIAS.LAB.INTL(45352;45362;\"0000011\")", 7.0}},
    {"DATEDIF", nullptr, {"=SIFECHA(45322;45352;\"d\")", 30.0}},
    {"YEARFRAC", nullptr, {"=FRAC.AÑO(45292;45474;0)", 0.5}},
};

// Lookup.
const WalkRow kLookup[] = {
    {"VLOOKUP", nullptr, {"=BUSCARV(2;{1;\"a\"\\2;\"b\"};2;FALSO)", "b"}},
    {"HLOOKUP", nullptr, {"=BUSCARH(2;{1;2\\\"a\";\"b\"};2;FALSO)", "b"}},
    {"INDEX", nullptr, {"=INDICE({1;2;3};2)", 2.0}},
    {"MATCH", nullptr, {"=COINCIDIR(5;{10;8;6;4;2};-1)", 3.0}},
    {"XLOOKUP", nullptr, {"=BUSCARX(7;{1;5;9};{\"a\";\"b\";\"c\"};;-1)", "b"}},
    {"LOOKUP", nullptr, {"=BUSCAR(10;{1;5;9};{\"a\";\"b\"})", "b"}},
    {"CHOOSE", nullptr, {"=ELEGIR(2,9;\"a\";\"b\";\"c\")", "b"}},
};

// Reference (the formula sits in Z100; B2 holds 20).
const WalkRow kReference[] = {
    {"OFFSET", nullptr, {"=DESREF(A1;1;1)", 20.0}},
    {"ROW", nullptr, {"=FILA()", 100.0}},
    {"COLUMN", nullptr, {"=COLUMNA()", 26.0}},
    {"ROWS", nullptr, {"=FILAS(B2:D9)", 8.0}},
    {"COLUMNS", nullptr, {"=COLUMNAS(B2:D9)", 3.0}},
    {"TRANSPOSE", nullptr, {"=TRANSPONER({1;2;3})", columnOf({1.0, 2.0, 3.0})}},
    {"ADDRESS", nullptr, {"=DIRECCION(2;3)", "$C$2"}},
    {"INDIRECT", nullptr, {"=INDIRECTO(\"B2\")", 20.0}},
    {"HYPERLINK", nullptr, {"=HIPERVINCULO(\"http://x\";5)", 5.0}},
    {"FORMULATEXT", nullptr, {"=FORMULATEXT(A1)", ErrorCode::NA}},
    {"FORMULATEXTO", "FORMULATEXT", {"=FORMULATEXTO(A1)", ErrorCode::NA}},
};

// Descriptive statistics.
const WalkRow kStatistical[] = {
    {"AVERAGE", nullptr, {"=PROMEDIO(1;\"2\";VERDADERO)", 1.33333333333333}},
    {"COUNT", nullptr, {"=CONTAR(1;\"2\";VERDADERO;\"x\")", 3.0}},
    {"COUNTA", nullptr, {"=CONTARA(1;;2)", 3.0}},
    {"COUNTBLANK", nullptr, {"=CONTAR.BLANCO(A9;\"\";0)", 2.0}},
    {"MAX", nullptr, {"=MAX({\"a\";\"b\"})", 0.0}},
    {"MIN", nullptr, {"=MIN(VERDADERO;3)", 1.0}},
    {"MEDIAN", nullptr, {"=MEDIANA(1;2;3;4)", 2.5}},
    {"MODE", nullptr, {"=MODA(1;2;2;1)", 1.0}},
    {"STDEV", nullptr, {"=DESVEST(5)", ErrorCode::DivZero}},
    {"STDEV.P", nullptr, {"=DESVEST.P(1;2;3;4)", 1.11803398874989}},
    {"VAR", nullptr, {"=VAR(1;2;3;4)", 1.66666666666667}},
    {"VAR.P", nullptr, {"=VAR.P(1;2;3;4)", 1.25}},
};

// Order statistics and regression.
const WalkRow kOrderAndRegression[] = {
    {"LARGE", nullptr, {"=K.ESIMO.MAYOR({3;1;2};1)", 3.0}},
    {"SMALL", nullptr, {"=K.ESIMO.MENOR({3;1;2};3)", 3.0}},
    {"RANK", nullptr, {"=JERARQUIA(3;{1;2;2;3};1)", 4.0}},
    {"CORREL", nullptr, {"=COEF.DE.CORREL({1;2;3;4;5};{2;4;5;4;5})", 0.774596669241483}},
    {"SLOPE", nullptr, {"=PENDIENTE({2;4;5;4;5};{1;2;3;4;5})", 0.6}},
    {"INTERCEPT", nullptr, {"=INTERSECCION.EJE({2;4;5;4;5};{1;2;3;4;5})", 2.2}},
    {"QUARTILE", nullptr, {"=CUARTIL({1;2;3;4};1)", 1.75}},
    {"PERCENTILE", nullptr, {"=PERCENTIL({1;2;3;4};1,1)", ErrorCode::Num}},
    {"FREQUENCY", nullptr, {"=FRECUENCIA({1;5};{4;2})", columnOf({0.0, 1.0, 1.0})}},
};

// Financial.
const WalkRow kFinancial[] = {
    {"PMT", nullptr, {"=PAGO(0,05/12;360;200000)", -1073.64324602428, 1e-9}},
    {"PV", nullptr, {"=VA(0,1;1;0;-110)", 100.0}},
    {"FV", nullptr, {"=VF(0;10;-100)", 1000.0}},
    {"RATE", nullptr, {"=TASA(10;-100;800)", 0.0427749780351113, 1e-12}},
    {"NPER", nullptr, {"=NPER(0;0;1000)", ErrorCode::DivZero}},
    {"NPV", nullptr, {"=VNA(0,1;100;100)", 173.553719008264}},
    {"IRR", nullptr, {"=TIR({-100;110})", 0.1}},
};

// Information.
const WalkRow kInformation[] = {
    {"ISERROR", nullptr, {"=ESERROR(#N/A)", true}},
    {"ISERR", nullptr, {"=ISERR(#N/A)", false}},
    {"ISNA", nullptr, {"=ESNOD(#N/A)", true}},
    {"ISBLANK", nullptr, {"=ESBLANCO(A9)", true}},
    {"ISNUMBER", nullptr, {"=ESNUMERO(5)", true}},
    {"ISTEXT", nullptr, {"=ESTEXTO(\"a\")", true}},
    {"ISLOGICAL", nullptr, {"=ESLOGICO(FALSO)", true}},
    {"ISEVEN", nullptr, {"=ISEVEN(2,9)", true}},
    {"ISODD", nullptr, {"=ISODD(-3)", true}},
    {"TYPE", nullptr, {"=TIPO(\"a\")", 2.0}},
    {"N", nullptr, {"=N(VERDADERO)", 1.0}},
    {"NA", nullptr, {"=NA()", ErrorCode::NA}},
    {"ERROR.TYPE", nullptr, {"=ERROR.TYPE(#N/A)", 7.0}},
    {"CELL", nullptr, {"=CELDA(\"fila\";C7)", 7.0}},
    {"ISFORMULA", nullptr, {"=ISFORMULA(A1)", false}},
    {"SHEET", nullptr, {"=SHEET()", 1.0}},
    {"SHEETS", nullptr, {"=SHEETS()", 2.0}},
    {"ESFORMULA", "ISFORMULA", {"=ESFORMULA(A1)", false}},
    {"HOJA", "SHEET", {"=HOJA(\"hoja2\")", 2.0}},
    {"HOJAS", "SHEETS", {"=HOJAS()", 2.0}},
    {"ESERR", "ISERR", {"=ESERR(1/0)", true}},
    {"ES.PAR", "ISEVEN", {"=ES.PAR(4)", true}},
    {"ES.IMPAR", "ISODD", {"=ES.IMPAR(2)", false}},
    {"NOD", "NA", {"=NOD()", ErrorCode::NA}},
    {"TIPO.DE.ERROR", "ERROR.TYPE", {"=TIPO.DE.ERROR(#DIV/0!)", 2.0}},
};

// Distributions and cash-flow schedules.
const WalkRow kDistributionAndCashflow[] = {
    {"NORM.DIST", nullptr, {"=DISTR.NORM.N(0;0;1;VERDADERO)", 0.5}},
    {"NORM.INV", nullptr, {"=INV.NORM(0,975;0;1)", 1.95996398454005, 1e-12}},
    {"T.TEST", nullptr, {"=PRUEBA.T.N({1;2;3;4};{2;3;4;5};2;2)", 0.31533359620123, 1e-12}},
    {"IPMT", nullptr, {"=PAGOINT(0,1;1;3;1000)", -100.0}},
    {"PPMT", nullptr, {"=PAGOPRIN(0,1;1;3;1000)", -302.114803625378, 1e-10}},
    {"XNPV", nullptr, {"=VNA.NO.PER(0,1;{-1000;1100};{0;365})", 0.0, 1e-9}},
    {"XIRR", nullptr, {"=TIR.NO.PER({-1000;1100};{0;365})", 0.1, 1e-15}},
};

// Compatibility.
const WalkRow kCompatibility[] = {
    {"ISOWEEKNUM", nullptr, {"=ISO.NUM.DE.SEMANA(44199)", 53.0}},
    {"AREAS", nullptr, {"=AREAS(A1:B2)", 1.0}},
};
// Each family's cases beside its live rows.
struct FamilyWalk {
  // A pointer to the function, not the span it returns, so the rows are fetched while the test
  // runs and nothing is called during static initialization. The test calls it more than once and
  // compares data pointers, which relies on it returning the same storage each time.
  std::span<const BuiltinFunction> (*family)();
  // A view that owns nothing; it points at one of the constant tables above, which live as long as
  // the program. The length is taken from the array, so a case added to a table is walked without
  // a count to update.
  std::span<const WalkRow> rows;
};

// The order must be that of builtinFunctionFamilies(), because the test pairs the two lists by
// index. A new family needs its entry at the same position. Swapping the first two entries, for
// example, fails the order check for families 0 and 1, though each table would still be compared
// with its own family.
const FamilyWalk kFamilies[] = {
    {mathFamily, kMath},
    {scientificFamily, kScientific},
    {conditionalAggregateFamily, kConditionalAggregates},
    {logicalFamily, kLogical},
    {textFamily, kText},
    {textConversionFamily, kTextConversion},
    {dateTimeFamily, kDateTime},
    {workdayFamily, kWorkday},
    {lookupFamily, kLookup},
    {referenceFamily, kReference},
    {statisticalFamily, kStatistical},
    {orderAndRegressionFamily, kOrderAndRegression},
    {financialFamily, kFinancial},
    {informationFamily, kInformation},
    {distributionAndCashflowFamily, kDistributionAndCashflow},
    {compatibilityFamily, kCompatibility},
};

// Hoja1: A1:A3 1, 2, 3; B2 20; C7 blank; A9 blank.
class RegistryWalk : public FormulaTable {
 protected:
  // Runs before the test body, since googletest builds the fixture first. Cells not set here stay
  // blank, and some cases depend on that: ESBLANCO(A9) expects true, and CONTAR.BLANCO(A9;"";0)
  // counts the blank cell and the empty text to reach 2.
  RegistryWalk() {
    // The arguments are row, column and value, so i serves as both row and content. The
    // conditional cases build on these numbers: ">1" selects 2 and 3, giving a sum of 5, a count
    // of 2 and an average of 2.5, and adding "<3" leaves a count of 1.
    for (int i = 1; i <= 3; ++i) setNumber(i, 1, i);
    // Row 2, column 2 is B2. DESREF(A1;1;1) gets there by moving one row down and one column right
    // from A1, and INDIRECTO("B2") by name, so changing this value breaks both cases.
    setNumber(2, 2, 20);
  }
};

// Checks each family in three ways: its position in the library's list, the registry entry behind
// each name with the result of its formula, and the set of names covered. Apart from the size
// check at the start, failures do not end the test, so one run can report several broken
// functions.
TEST_F(RegistryWalk, EveryFunctionAndAliasAnswersARealFormula) {
  const FunctionRegistry& registry = FunctionRegistry::instance();
  const auto families = builtinFunctionFamilies();
  // Fatal on purpose: the loop runs to families.size() and uses the same index on kFamilies, so a
  // shorter table would be read past its end. A longer one would have its last entries skipped
  // without notice.
  ASSERT_EQ(families.size(), std::size(kFamilies));
  for (std::size_t f = 0; f < families.size(); ++f) {
    const FamilyWalk& walk = kFamilies[f];
    // Compares the addresses of the first rows, so both sides must be the same array and not
    // merely hold equal contents. After a mismatch the walk goes on with walk.family(), which
    // keeps the cases beside the family they were written for.
    EXPECT_EQ(walk.family().data(), families[f].data()) << "family " << f << " out of order";
    // The family's names: every function, and the alias of each function known by one.
    std::set<std::string> expected;
    // Builds the expected names from the live rows, so a function added to a family makes the
    // final comparison fail until it has a case here.
    for (const BuiltinFunction& row : walk.family()) {
      expected.insert(std::string(row.english));
      // Spanish names without this flag are left out, so SUMA needs no row of its own. XOR carries
      // it and therefore contributes two names, XOR and XO, which brings the logical family's 11
      // functions to 12 expected names.
      if (row.flags & kSpanishAlias) expected.insert(std::string(row.spanish));
    }
    // Starts empty for each family, so the check for repeated names works within one table.
    std::set<std::string> walked;
    for (const WalkRow& row : walk.rows) {
      // The set would silently absorb a repeated name and the final comparison would still pass,
      // so the insertion result is checked here. Inserting before the lookup also means that an
      // unregistered name still counts as walked and is not reported a second time as lacking a
      // case.
      EXPECT_TRUE(walked.insert(row.name).second) << row.name << " has two rows";
      const FunctionEntry* entry = registry.find(row.name);
      // Reported by hand with a skip to the next row, because the checks below read through entry.
      // An ASSERT would leave the whole test and hide the remaining rows and families.
      if (entry == nullptr) {
        ADD_FAILURE() << row.name << " is not registered";
        continue;
      }
      if (row.target == nullptr) {
        // Finding an entry is not enough, since find() also resolves aliases. Comparing the
        // entry's own name shows that the row names the function itself: XO with a null target
        // would reach the entry named XOR and fail.
        EXPECT_EQ(entry->name, row.name);
      } else {
        // Compares pointers, so the alias must share its target's entry, not have a similar one. A
        // misspelt target fails too, because its lookup gives null while entry is known not to be
        // null here.
        EXPECT_EQ(entry, registry.find(row.target)) << row.name << " should name " << row.target;
      }
      // Runs even when the name check above has failed, so a wrong name and a wrong result both
      // show. Functions whose value changes between runs have formulas with a fixed answer:
      // ALEATORIO()<1 and AHORA()>=0 give true, and ALEATORIO.ENTRE(3;3) can give nothing but 3.
      EXPECT_TRUE(matches(row.formula, eval(row.formula.formula))) << "(" << row.name << ")";
    }
    // Equality catches gaps in both directions: a function or flagged alias without a case is in
    // expected alone, and a case whose name has left the family is in walked alone. It comes after
    // the row loop because walked is complete only then.
    EXPECT_EQ(walked, expected) << "family " << f;
  }
}

}  // namespace
}  // namespace brivane::formula::testing
