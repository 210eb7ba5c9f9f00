#include "formula/xlsx_formula.h"

#include <gtest/gtest.h>

#include "formula/catalogue.h"
#include "formula/function_names.h"

namespace brivane::formula {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

TEST(XlsxFormula, LocalToFile) {
  const Case cases[] = {
      {"=SUMA(A1;1,5)", "=SUM(A1,1.5)"},
      {"=SI(A1>0;VERDADERO;FALSO)", "=IF(A1>0,TRUE,FALSE)"},
      {"{1;2\\3;4}", "{1,2;3,4}"},
      {"=CONCATENAR(\"a;b\";'Hoja; 1'!A1)", "=CONCATENATE(\"a;b\",'Hoja; 1'!A1)"},
      {"=CONCAT(A1;B1)", "=_xlfn.CONCAT(A1,B1)"},
      {"=concat(A1;B1)", "=_xlfn.CONCAT(A1,B1)"},
      {"=ORDENAR(A1:A5)", "=_xlfn._xlws.SORT(A1:A5)"},
      {"=HOJA()", "=_xlfn.SHEET()"},
      {"=SUM(A1)", "=SUM(A1)"},
      {"=sum(A1)", "=SUM(A1)"},
      {"=XO(A1;B1)", "=_xlfn.XOR(A1,B1)"},
      {"=TIPO.DE.ERROR(A1)", "=ERROR.TYPE(A1)"},
      {"=nshora(1;2;3)", "=TIME(1,2,3)"},
      {"=SUMA (1)", "=SUM (1)"},
      {"=#¡VALOR!+#n/d+#¡CIRCULAR!", "=#VALUE!+#N/A+#¡CIRCULAR!"},
      {"=#FOO", "=#FOO"},
      {"=Hoja1!A1+A1+1E+5+1E", "=Hoja1!A1+A1+1E+5+1E"},
      {"=,5+1,5E3", "=.5+1.5E3"},
      {"=SUMA(A1\\B1)", "=SUM(A1\\B1)"},
      {"=AÑO(HOY())", "=YEAR(TODAY())"},
      {"=\"sin cerrar;", "=\"sin cerrar;"},
      {"", ""},
      {"=A1&\"\xFF\"&\xFF", "=A1&\"\xFF\"&\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(localFormulaToXlsx(c.input), c.expected) << c.input;
}

TEST(XlsxFormula, FileToLocal) {
  const Case cases[] = {
      {"=_xlfn.CONCAT(A1,B1)", "=CONCAT(A1;B1)"},
      {"=_xlfn._xlws.SORT(A1:A5)", "=ORDENAR(A1:A5)"},
      {"=_xlfn.SHEET()", "=HOJA()"},
      {"=IF(TRUE,.5,A1)", "=SI(VERDADERO;0,5;A1)"},
      {"=CONCATENATE(\"a,b\",'Hoja, 1'!A1)", "=CONCATENAR(\"a,b\";'Hoja, 1'!A1)"},
      {"{1,2;3,4}", "{1;2\\3;4}"},
      {"=SUM(1;2)", "=SUMA(1;2)"},
      {"=#value!+#N/A+#¡VALOR!", "=#VALUE!+#N/A+#VALUE!"},
      {"=_xlfn.XOR(A1,B1)+ERROR.TYPE(A1)+DATEVALUE(\"1\")", "=XO(A1;B1)+TIPO.DE.ERROR(A1)+FECHANUMERO(\"1\")"},
      {"=MOD(7,2)+SUMIF(A:A,\">1\")", "=RESIDUO(7;2)+SUMAR.SI(A:A;\">1\")"},
      {"=1.5E-3*false", "=1,5E-3*FALSO"},
      // Texts with nothing to convert come through as they are; one word or one call makes them convert.
      {"=A2*2+$D$2%-Hoja2!B1:C3", "=A2*2+$D$2%-Hoja2!B1:C3"},
      {"='It''s, 1'!A1&\"a\"\"b;c.\"", "='It''s, 1'!A1&\"a\"\"b;c.\""},
      {"=A1&\"sin cerrar; ñ", "=A1&\"sin cerrar; ñ"},
      {"=1E5+A1", "=1E5+A1"},
      {"=A1+tRuE", "=A1+VERDADERO"},
      {"=SUM\n(A1)", "=SUMA\n(A1)"},
      {"=A1+x.y", "=A1+x.y"},
      {"=(A1,B1)", "=(A1;B1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(xlsxFormulaToLocal(c.input), c.expected) << c.input;
}

TEST(XlsxFormula, UnknownFunctionsAreReported) {
  std::vector<std::string> warnings;
  EXPECT_EQ(localFormulaToXlsx("=acot(1)+Mia(2)+MIA(3)", &warnings), "=_xlfn.ACOT(1)+Mia(2)+MIA(3)");
  EXPECT_EQ(warnings, (std::vector<std::string>{"ACOT", "MIA", "MIA"}));
  warnings.clear();
  // A prefix the file form would not give back stays, so that the formula goes back as it came.
  EXPECT_EQ(xlsxFormulaToLocal("=_xlfn.ACOT(1)+_xlfn.Custom.Fn(2)", &warnings), "=ACOT(1)+_xlfn.Custom.Fn(2)");
  EXPECT_EQ(warnings, (std::vector<std::string>{"ACOT", "CUSTOM.FN"}));
  EXPECT_EQ(xlsxFormulaToLocal("=FOO(1)"), "=FOO(1)");  // no list given

  // The names of the table that no function of the engine answers to give #NAME? as unknown ones do.
  warnings.clear();
  std::string every = "=";
  for (const auto& row : functionNameTable()) every += std::string(row.english) + "(1)+";
  EXPECT_EQ(xlsxFormulaToLocal(every + "_xlfn._xlws.SORT(A1:A3)+_xlfn.ISFORMULA(A1)", &warnings).substr(0, 8),
            "=SUMA(1)");
  EXPECT_EQ(warnings, (std::vector<std::string>{"EXPAND", "SORT", "UNIQUE", "INFO", "SORT"}));
}

// The file form's own names: the prefix only where the program that wrote the format writes it (the
// first format's NETWORKDAYS.INTL stands bare), newer names of functions the engine has read as those
// functions and written by the names every reader reads, and what the engine does not read carried
// as it stands both ways.
TEST(XlsxFormula, FileFunctionNames) {
  const Case toLocal[] = {
      {"=_xlfn.STDEV.S(A1:A5)+STDEV.S(A1)", "=DESVEST(A1:A5)+DESVEST(A1)"},
      {"=_xlfn.VAR.S(A1:A5)", "=VAR(A1:A5)"},
      {"=_xlfn.MODE.SNGL(A1:A5)", "=MODA(A1:A5)"},
      {"=_xlfn.RANK.EQ(A1,A1:A5)", "=JERARQUIA(A1;A1:A5)"},
      {"=_xlfn.PERCENTILE.INC(A1:A5,0.3)", "=PERCENTIL(A1:A5;0,3)"},
      {"=_xlfn.QUARTILE.INC(A1:A5,3)", "=CUARTIL(A1:A5;3)"},
      {"=NETWORKDAYS.INTL(A1,A2,1)+_xlfn.NETWORKDAYS.INTL(A1,A2,1)", "=DIAS.LAB.INTL(A1;A2;1)+DIAS.LAB.INTL(A1;A2;1)"},
      {"=_xlfn.DAYS(A2,A1)+DAYS(A2,A1)", "=DIAS(A2;A1)+DIAS(A2;A1)"},
  };
  for (const auto& c : toLocal) EXPECT_EQ(xlsxFormulaToLocal(c.input), c.expected) << c.input;
  const Case toFile[] = {
      {"=DIAS.LAB.INTL(A1;A2;1)", "=NETWORKDAYS.INTL(A1,A2,1)"},
      {"=DESVEST(A1:A5)+JERARQUIA(A1;A1:A5)", "=STDEV(A1:A5)+RANK(A1,A1:A5)"},
      {"=DIAS(A2;A1)+ISO.NUM.DE.SEMANA(A1)", "=_xlfn.DAYS(A2,A1)+_xlfn.ISOWEEKNUM(A1)"},
      {"=STDEV.S(A1:A5)", "=_xlfn.STDEV.S(A1:A5)"},
      {"=AGGREGATE(9;6;A1:A5)", "=_xlfn.AGGREGATE(9,6,A1:A5)"},
  };
  for (const auto& c : toFile) EXPECT_EQ(localFormulaToXlsx(c.input), c.expected) << c.input;
  const char* unchanged[] = {
      "=_xlfn.AGGREGATE(9,6,A1:A5)+_xlfn.FOO.BAR(1)+_xlfn._xlws.SORT(A1:A3)",
      "=FOO(1)+FOO.BAR(1)+_xlfn.ISOMITTED(1)",
      "=SUM(Tabla1[[#Totals],[Importe]])+SUM(Tabla1[[Importe]:[Coste]])",
      "=[@Precio]*[@Cantidad]+Tabla1[@[Precio unitario]]",
      "=SUM(Ventas[2023.5],{1,2.5,3;4,5,6})",
  };
  for (const char* text : unchanged) EXPECT_EQ(localFormulaToXlsx(xlsxFormulaToLocal(text)), text) << text;
  EXPECT_EQ(xlsxFormulaToLocal("=SUM(Tabla1[[#Totals],[Importe]],{1,2.5})"),
            "=SUMA(Tabla1[[#Totals],[Importe]];{1;2,5})");
}

// A name directly followed by "[" is a table's, whatever word it is: Verdadero, FALSO, TRUE and FALSE
// name tables both ways, while the same words elsewhere are logical values.
TEST(XlsxFormula, ANameBeforeABracketIsATable) {
  const Case toFile[] = {
      {"=SUMA(Verdadero[Cant])+SI(VERDADERO;FALSO[Cant];falso)", "=SUM(Verdadero[Cant])+IF(TRUE,FALSO[Cant],FALSE)"},
      {"=TRUE[@Cant]*verdadero+FALSE[[#Totals],[Cant]]", "=TRUE[@Cant]*TRUE+FALSE[[#Totals],[Cant]]"},
      {"=Verdadero?1[Cant]+\\Falso.2[Cant]+_VERDADERO[Cant]", "=Verdadero?1[Cant]+\\Falso.2[Cant]+_VERDADERO[Cant]"},
  };
  for (const auto& c : toFile) EXPECT_EQ(localFormulaToXlsx(c.input), c.expected) << c.input;
  const Case toLocal[] = {
      {"=SUM(TRUE[Cant])+IF(TRUE,FALSE[Cant],false)", "=SUMA(TRUE[Cant])+SI(VERDADERO;FALSE[Cant];FALSO)"},
      {"=VERDADERO[[#Totals],[Cant]]+true", "=VERDADERO[[#Totals],[Cant]]+VERDADERO"},
      {"=True?[Cant]*Falso[@Cant]", "=True?[Cant]*Falso[@Cant]"},
  };
  for (const auto& c : toLocal) EXPECT_EQ(xlsxFormulaToLocal(c.input), c.expected) << c.input;
}

// The format argument of TEXT goes through the conversion given; a stand-in that marks what it got
// shows which literal it was handed and that quotes inside it stay doubled.
std::string marked(std::string_view code) { return "<" + std::string(code) + ">"; }

TEST(XlsxFormula, FormatTextsOfTextCalls) {
  const Case toFile[] = {
      {"=TEXTO(A1;\"0,0\")", "=TEXT(A1,\"<0,0>\")"},
      {"=texto( A1 ; \"0,0\" )", "=TEXT( A1 , \"<0,0>\" )"},
      {"=TEXTO(\"0,0\";\"0,0\")", "=TEXT(\"0,0\",\"<0,0>\")"},
      {"=TEXTO(TEXTO(A1;\"a\");\"b\")&TEXTO(B1;\"c\")", "=TEXT(TEXT(A1,\"<a>\"),\"<b>\")&TEXT(B1,\"<c>\")"},
      {"=TEXTO(A1;\"di \"\"x\"\"\")", "=TEXT(A1,\"<di \"\"x\"\">\")"},
      {"=TEXT(A1;\"0,0\")", "=TEXT(A1,\"<0,0>\")"},
      // Not a literal standing alone as the format argument: left as written.
      {"=TEXTO(A1;\"a\"&\"b\")", "=TEXT(A1,\"a\"&\"b\")"},
      {"=TEXTO(A1;SI(B1;\"a\";\"b\"))", "=TEXT(A1,IF(B1,\"a\",\"b\"))"},
      {"=TEXTO(A1;(\"a\"))", "=TEXT(A1,(\"a\"))"},
      {"=TEXTO(A1;\"\")", "=TEXT(A1,\"\")"},
      {"=TEXTO(A1;\"0,0\";\"x\")", "=TEXT(A1,\"<0,0>\",\"x\")"},
      {"=TEXTO(A1;\"abierto", "=TEXT(A1,\"abierto"},
      {"=CONCATENAR(A1;\"0,0\")", "=CONCATENATE(A1,\"0,0\")"},
      {"=TEXTO", "=TEXTO"},
  };
  for (const auto& c : toFile) EXPECT_EQ(localFormulaToXlsx(c.input, nullptr, marked), c.expected) << c.input;
  const Case toLocal[] = {
      {"=TEXT(A1,\"#,##0.00\")", "=TEXTO(A1;\"<#,##0.00>\")"},
      {"=_xlfn.TEXT(A1,\"x\")+SUM(A1,\"y\")", "=TEXTO(A1;\"<x>\")+SUMA(A1;\"y\")"},
      {"=TEXT({1,2},\"x\")", "=TEXTO({1;2};\"<x>\")"},
  };
  for (const auto& c : toLocal) EXPECT_EQ(xlsxFormulaToLocal(c.input, nullptr, marked), c.expected) << c.input;
  EXPECT_EQ(localFormulaToXlsx("=TEXTO(A1;\"0,0\")"), "=TEXT(A1,\"0,0\")");  // no conversion given
}

TEST(XlsxFormula, ReferencesTheLanguageDoesNotHold) {
  const struct {
    const char* formula;
    unsigned kinds;
  } cases[] = {
      {"=SUM(Tabla1[Importe])", kTableReference},
      {"=[@Precio]*[@Cantidad]", kTableReference},
      {"=SUM(Tabla1[[#Totals],[Importe]])", kTableReference},
      {"=SUM(A1:B2 B2:C3)", kIntersection},
      {"=Ventas Enero", kIntersection},
      {"=(A1:B2) (B1:C2)", kIntersection},
      {"=SUM(A:A 1:1)", kIntersection},
      {"=SUM(Hoja1:Hoja3!A1)", kSheetRange},
      {"=SUM('Hoja 1:Hoja 3'!A1:B2)", kSheetRange},
      {"=[1]Hoja1!A1", kOtherWorkbook},
      {"=SUM([1]Hoja1!A1:A3)+[2]!Tasa+[Libro.xlsx]Hoja1!B1", kOtherWorkbook},
      {"=SUM(Ventas[2023])+[1]", kTableReference},
      {"='[Libro.xlsx]Hoja 1'!A1+'C:\\x\\[b.xlsx]H'!B1", kOtherWorkbook},
      {"=SUM(Tabla1[Importe] A1:A9)+SUM(H1:H3!A1)", kTableReference | kIntersection | kSheetRange},
      // What the language holds, blanks and all.
      {"=SUM( A1 , B1 ) + Hoja2!A1:B2", 0},
      {"=SUMA(A1;\n B1) - 'Mi hoja'!C3", 0},
      {"=SUMA (A1:A3)", 0},
      {"=IF(A1 = 1, \"a b [x]\", 'Hoja:x'&\"!\")", 0},
      {"=Hoja1!A1:Hoja1!B2", 0},
      {"=#REF! + #N/A", 0},
      {"=1.5E+3 * 2", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(unsupportedReferences(c.formula), c.kinds) << c.formula;
}

// Every function name a user can write comes back from the file form as the catalogue shows it.
TEST(XlsxFormula, EveryNameSurvivesTheRoundTrip) {
  const auto roundTrip = [](std::string_view name) {
    std::vector<std::string> warnings;
    const std::string local = "=" + std::string(name) + "(1;2,5)";
    const std::string file = localFormulaToXlsx(local, &warnings);
    EXPECT_TRUE(warnings.empty()) << name << " -> " << file;
    return xlsxFormulaToLocal(file, &warnings);
  };
  for (const auto& entry : functionCatalog()) {
    EXPECT_EQ(roundTrip(entry.spanish), "=" + std::string(entry.spanish) + "(1;2,5)") << entry.spanish;
    EXPECT_EQ(roundTrip(entry.english), "=" + std::string(entry.spanish) + "(1;2,5)") << entry.english;
    const std::string file = localFormulaToXlsx("=" + std::string(entry.spanish) + "()");
    EXPECT_NE(file.find(std::string(entry.english) + "()"), std::string::npos) << file;
  }
  for (const auto& row : functionNameTable()) {
    const std::string canonical(*englishToSpanishName(row.english));
    EXPECT_EQ(roundTrip(row.spanish), "=" + canonical + "(1;2,5)") << row.spanish;
  }
}

}  // namespace
}  // namespace brivane::formula
