#include "formula/computability.h"

#include <gtest/gtest.h>

#include "eval_fixture.h"
#include "formula/names.h"

namespace brivane::formula {
namespace {

using U = Uncomputable;

class Computability : public testing::EvalFixture {
 protected:
  Computability() {
    workbook.definedNames.set("Datos", "Hoja1!$A$1:$A$3");
    workbook.definedNames.set("Dato", "Hoja1!$A$1");
    workbook.definedNames.set("Arr", "={1;2;3\\4;5;6}");
    workbook.definedNames.set("total", "=SUMA(Tabla1[Importe])");
    workbook.definedNames.set("Otro", "=FOO(1)+1");
    workbook.definedNames.set("Lista", "=Datos");
    workbook.definedNames.set("Ciclo", "=Ciclo+1");
    workbook.definedNames.set("Tasa", "=Dato*2");
  }

  Uncomputable check(std::string_view formula) {
    NameDefinitions definitions;
    ComputabilityCheck computability(workbook, sheet1, &definitions);
    return computability.check(testing::parseOrFail(formula));
  }
};

TEST_F(Computability, ParsedFormulas) {
  const struct {
    const char* formula;
    Uncomputable reason;
  } cases[] = {
      // Operators applied to ranges and arrays of several cells, at any depth, through names too.
      {"=SUMAPRODUCTO((A2:A7=\"Norte\")*C2:C7*D2:D7)", U::ArrayArithmetic},
      {"=SUMAPRODUCTO(--(B1:B4=\"x\");A1:A4)", U::ArrayArithmetic},
      {"=BUSCAR(2;1/(B1:B10=\"apple\");A1:A10)", U::ArrayArithmetic},
      {"=SUMA(A1:A3*2)", U::ArrayArithmetic},
      {"=SUMA(-A:A)", U::ArrayArithmetic},
      {"=SUMA(B1:C1%)", U::ArrayArithmetic},
      {"=SUMA({1;2;3}*2)", U::ArrayArithmetic},
      {"=SI(1;2;3)+SUMA(Datos*2)", U::ArrayArithmetic},
      {"=SUMA(Lista+1)", U::ArrayArithmetic},
      {"=A1:A1+1", U::ArrayArithmetic},  // the evaluator's operators refuse a range even of one cell
      // ... and to the ranges and arrays that functions answer.
      {"=SUMA(DESREF(A1;0;0;2;1)*2)", U::ArrayArithmetic},
      {"=SUMA(DESREF(A1;0;0;B1;1)*2)", U::ArrayArithmetic},  // a size it cannot know counts as several
      {"=SUMA(DESREF(Datos;1;0)*2)", U::ArrayArithmetic},
      {"=SUMA(INDICE(B1:B4;0)*2)", U::ArrayArithmetic},
      {"=SUMA(INDICE(A1:C4;2)*2)", U::ArrayArithmetic},
      {"=SUMA(INDIRECTO(\"B1:B2\")*2)", U::ArrayArithmetic},
      {"=SUMA(INDIRECTO(\"B1:B\"&C1)*2)", U::ArrayArithmetic},
      {"=SUMA(INDIRECTO(\"Datos\")*2)", U::ArrayArithmetic},
      {"=SUMA(SI(B1>0;B1:B2;0)*2)", U::ArrayArithmetic},
      {"=SUMA(ELEGIR(1;B1:B2;B3:B4)*2)", U::ArrayArithmetic},
      {"=SUMA(SI.ERROR(1/0;B1:B2)*2)", U::ArrayArithmetic},
      {"=SUMA(TRANSPONER(B1:B2)*2)", U::ArrayArithmetic},
      {"=SUMA(FRECUENCIA(B1:B4;B2)*2)", U::ArrayArithmetic},
      {"=BUSCARX(1;A1:A4;B1:C4)*2", U::ArrayArithmetic},
      // Several cells where the function takes one value: the file's program applied it to each.
      {"=SUMAPRODUCTO(LARGO(C1:C4))", U::RangeForValue},
      {"=SUMA(K.ESIMO.MAYOR(B1:B4;{1;2;3}))", U::RangeForValue},
      {"=SUMA(CONTAR.SI(A1:A4;{\"x\";\"y\"}))", U::RangeForValue},
      {"=SUMA(ELEGIR({1;2};B1;B2))", U::RangeForValue},
      {"=SUMAPRODUCTO(--ESTEXTO(A1:A4))", U::RangeForValue},
      {"=SUMAPRODUCTO(ESNUMERO(HALLAR(\"c\";C1:C4))*1)", U::RangeForValue},
      {"=CONTAR(COINCIDIR({10;40};B1:B4;0))", U::RangeForValue},
      {"=SUMAPRODUCTO(FILA(B1:B4))", U::RangeForValue},
      {"=SUMAR.SI.CONJUNTO(B1:B4;A1:A4;{\"x\";\"y\"})", U::RangeForValue},
      {"=SUMA(LARGO(Datos))", U::RangeForValue},
      {"=LARGO(DESREF(A1;0;0;3))", U::RangeForValue},
      // A cell holds one value: a formula whose value is several cells had one of them in its file.
      {"=A1:A4", U::RangeForValue},
      {"=Datos", U::RangeForValue},
      {"=INDICE(A1:C4;0;2)", U::RangeForValue},
      // Names that hold an array constant or a table's reference, or call what the engine lacks.
      {"=Arr", U::ArrayConstantName},
      {"=INDICE(Arr;1;1)", U::ArrayConstantName},
      {"=total", U::TableReference},
      {"=2*Otro", U::UnknownFunction},
      // Functions the engine does not have: unknown ones and those the names table knows but no
      // function answers to.
      {"=AGGREGATE(9;6;A1:A5)", U::UnknownFunction},
      {"=_xlfn.FOO(1)", U::UnknownFunction},
      {"=FILAS(ORDENAR(A1:A3))", U::UnknownFunction},
      // What it computes.
      {"=SUMA(A1:A3)+A1*2", U::None},
      {"=SUMAPRODUCTO(A1:A4;B1:B4)", U::None},
      {"=SUMA(INDICE(B1:B4;0))+SUMA(DESREF(A1;0;0;2;1))+SUMA(INDIRECTO(\"B1:B2\"))", U::None},
      {"=INDICE(B1:B4;COINCIDIR(\"y\";A1:A4;0))*2+INDICE(A1:C4;B1;C1)", U::None},
      {"=DESREF(B1;1;0)*2+DESREF(A1:A4;1;0;1;1)+DESREF(Dato;B1;0)", U::None},
      {"=INDIRECTO(\"B2\")*2+INDIRECTO(\"Hoja2!$B$\"&FILA())", U::None},
      {"=ELEGIR(2;B1;B2)*2+SI(B1>5;B2;B3)*2+SI.ERROR(B1/B2;0)", U::None},
      {"=BUSCARV(\"y\";A1:B4;2;0)*2+BUSCARX(1;A1:A4;B1:B4)+BUSCAR(2;A1:A4)", U::None},
      {"=CONTAR.SI(A1:A4;\"x\")+SUMAR.SI(A1:A4;\"x\";B1:B4)+K.ESIMO.MAYOR(B1:B4;2)", U::None},
      {"=FILA(B2)+FILAS(A1:A4)*2+COLUMNAS({1;2;3})", U::None},
      {"=SUMA(SI(B1>0;B1:B2;0))+SUMA(ELEGIR(1;B1:B2;B3:B4))+MAX(TRANSPONER(B1:B4))", U::None},
      {"=INDICE(B1:B4;2)", U::None},
      {"=SUMA(Dato*2)+Tasa", U::None},
      {"=SUMA(Datos)+CONTAR(Lista)", U::None},
      {"=Ciclo", U::None},
      {"=NoDefinido+1", U::None},
      {"=INDICE({1;2\\3;4};2;1)", U::None},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.formula), c.reason) << c.formula;
}

// A table's name alone reads its data rows, a reference the engine does not compute, as it does not
// compute Ventas[Cant]: whatever takes it, through a defined name too, and in any letter case. A defined
// name of the same name is the name's (the engine reads the definition).
TEST_F(Computability, TableNamesAlone) {
  sheet2->tables = core::Json::parse(R"([{"name":"Ventas","range":"A1:B4"},{"name":"Compras","range":"D1:D3"}])").value();
  workbook.definedNames.set("Resumen", "=SUMA(Ventas)");
  workbook.definedNames.set("Compras", "=Hoja1!$A$1");
  const struct {
    const char* formula;
    Uncomputable reason;
  } cases[] = {
      {"=FILAS(Ventas)", U::TableReference},
      {"=BUSCARV(\"uva\";Ventas;2;FALSO)", U::TableReference},
      {"=SUMA(Ventas)", U::TableReference},
      {"=CONTARA(ventas)", U::TableReference},
      {"=VENTAS", U::TableReference},
      {"=Resumen*2", U::TableReference},
      {"=Compras*2", U::None},
      {"=Ventas2+1", U::None},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.formula), c.reason) << c.formula;
}

// Evaluation nests 256 levels deep, names followed: a formula that reaches further keeps its file's value,
// and one that stays within is computed. Each chain is tried on both sides of where the evaluator stops.
TEST_F(Computability, ChainsDeeperThanEvaluationFollows) {
  // Names Paso1 ... Pasok: each defined by `link` with "%" standing for the next name, the last by `last`.
  const auto chain = [&](int length, std::string_view link, std::string_view last) {
    workbook.definedNames = core::Json::object();
    auto& names = workbook.definedNames.objectMembers();  // each name new: no search for an earlier one
    for (int i = 1; i < length; ++i) {
      std::string definition(link);
      definition.replace(definition.find('%'), 1, "Paso" + std::to_string(i + 1));
      names.emplace_back("Paso" + std::to_string(i), core::Json(definition));
    }
    names.emplace_back("Paso" + std::to_string(length), core::Json(std::string(last)));
  };
  set(sheet1, 1, 1, model::Cell::number(2));
  const struct {
    const char* link;
    const char* last;
    int longest;  // the longest chain the evaluator follows from =Paso1
  } chains[] = {{"=%", "1", 256},         {"=%+1", "1", 128},         {"=ABS(-%)", "1", 86},
                {"=%", "=SUMA(A1)", 255}, {"=%", "=ABS(A1)", 254},   {"=1+%*2", "=N(A1)", 85}};
  for (const auto& c : chains) {
    for (const int length : {c.longest - 1, c.longest, c.longest + 1}) {
      chain(length, c.link, c.last);
      const bool followed = !(eval("=Paso1") == Value(ErrorCode::Value));
      EXPECT_EQ(followed, length <= c.longest) << c.link << " " << length;
      EXPECT_EQ(check("=Paso1"), followed ? U::None : U::TooNested) << c.link << " " << length;
    }
  }
  // Signs nest one level each.
  for (const int signs : {255, 256}) {
    const std::string formula = "=" + std::string(static_cast<std::size_t>(signs), '-') + "1";
    EXPECT_EQ(check(formula), signs == 255 ? U::None : U::TooNested) << signs;
    EXPECT_EQ(eval(formula) == Value(ErrorCode::Value), signs == 256) << signs;
  }
  // A chain of any length is worked out without deepening the stack.
  chain(100'000, "=%+1", "1");
  EXPECT_EQ(check("=Paso1+Paso99990"), U::TooNested);
  EXPECT_EQ(check("=Paso99990"), U::None);
}

TEST_F(Computability, AnswersKeptForTheNextFormula) {
  ComputabilityCheck computability(workbook, sheet1);
  EXPECT_EQ(computability.check(testing::parseOrFail("=total+1")), U::TableReference);
  workbook.definedNames.set("total", "=1");  // what it learnt of a name stands
  EXPECT_EQ(computability.check(testing::parseOrFail("=total*2")), U::TableReference);
  EXPECT_EQ(check("=total*2"), U::None);
}

TEST(UnparsedFormula, FormsTheLanguageDoesNotRead) {
  const struct {
    const char* text;
    ParseFailure failure;
    Uncomputable reason;
  } cases[] = {
      {"SUMA(Tabla1[Importe])", ParseFailure::Syntax, U::TableReference},
      {"[@Precio]*[@Cantidad]", ParseFailure::Syntax, U::TableReference},
      {"SUMA(A1:B2 B2:C3)", ParseFailure::Syntax, U::Intersection},
      {"SUMA(Hoja1:Hoja3!A1)", ParseFailure::Syntax, U::SheetRange},
      {"[1]Hoja1!A1*2", ParseFailure::Syntax, U::OtherWorkbook},
      {"SUMA(1;", ParseFailure::Syntax, U::Unreadable},
      {"((((1))))", ParseFailure::TooNested, U::TooNested},
  };
  for (const auto& c : cases) EXPECT_EQ(unparsedFormula(c.text, c.failure), c.reason) << c.text;
}

}  // namespace
}  // namespace brivane::formula
