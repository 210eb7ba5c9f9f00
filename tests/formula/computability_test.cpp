#include "formula/computability.h"

#include <gtest/gtest.h>

#include "eval_fixture.h"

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
    ComputabilityCheck computability(workbook, sheet1);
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
      {"=A1:A1+1", U::None},
      {"=SUMA(Dato*2)+Tasa", U::None},
      {"=SUMA(Datos)+CONTAR(Lista)", U::None},
      {"=Ciclo", U::None},
      {"=NoDefinido+1", U::None},
      {"=INDICE({1;2\\3;4};2;1)", U::None},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.formula), c.reason) << c.formula;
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
