#include "formula/names.h"

#include <gtest/gtest.h>

#include "eval_fixture.h"
#include "model/json_fixture.h"

namespace brivane::formula {
namespace {

class Names : public testing::EvalFixture {
 protected:
  void define(std::string_view name, core::Json definition) { workbook.definedNames.set(name, std::move(definition)); }
  Value evalOn(model::Sheet* sheet, std::string_view formula) {
    WorkbookContext context(workbook, sheet, 50, 50);
    return evaluateToScalar(testing::parseOrFail(formula), context);
  }
};

TEST_F(Names, DefinitionTexts) {
  set(sheet1, 2, 2, model::Cell::number(42));
  set(sheet1, 1, 1, model::Cell::number(5));
  define("Coma", "=0,21");
  define("Pct", "21%");
  define("Si", "verdadero");
  define("Cita", "\"di \"\"hola\"\"\"");
  define("Celda", "Hoja1!$B$2");
  define("Bloque", "A1:B3");
  define("Base", 5.0);
  define("Doble", "=Base*2");
  define("Plano", true);
  define("Lista", model::parse("[1,2]"));
  define("Roto", "=SUMA(");
  define("Vacio", "   ");
  EXPECT_EQ(eval("=Coma"), Value(0.21));
  EXPECT_EQ(eval("=Pct"), Value(0.21));
  EXPECT_EQ(eval("=Si"), Value(true));
  EXPECT_EQ(eval("=Cita"), Value("di \"hola\""));
  EXPECT_EQ(evalOn(sheet2, "=Celda"), Value(42.0));
  EXPECT_EQ(eval("=Doble"), Value(10.0));
  EXPECT_EQ(eval("=Plano"), Value(true));
  EXPECT_EQ(eval("=Lista"), Value(ErrorCode::Name));  // an array definition is no definition
  EXPECT_EQ(eval("=Roto"), Value(ErrorCode::Name));
  EXPECT_EQ(eval("=Vacio"), Value(ErrorCode::Name));
  EXPECT_EQ(eval("=base+BASE"), Value(10.0));  // names in any letter case

  WorkbookContext context(workbook, sheet1, 50, 50);
  const Value block = evaluate(testing::parseOrFail("=Bloque"), context);
  ASSERT_TRUE(block.isRange());
  EXPECT_EQ(block.range().rows(), 3u);
  EXPECT_EQ(block.range().cols(), 2u);
  EXPECT_EQ(block.range().at(0, 0), Value(5.0));
}

TEST_F(Names, SheetScopeShadowsWorkbookScope) {
  define("Tasa", 3.0);
  sheet1->definedNames.set("TASA", 2.0);
  EXPECT_EQ(evalOn(sheet1, "=Tasa"), Value(2.0));
  EXPECT_EQ(evalOn(sheet2, "=Tasa"), Value(3.0));
}

TEST_F(Names, CircularNames) {
  define("X", "=X+1");
  define("Y", "=Z");
  define("Z", "=y");
  EXPECT_EQ(eval("=X"), Value(ErrorCode::Circular));
  EXPECT_EQ(eval("=Y"), Value(ErrorCode::Circular));
  EXPECT_EQ(eval("=Z"), Value(ErrorCode::Circular));
  EXPECT_EQ(eval("=Z+1"), Value(ErrorCode::Circular));
  // The guard is left empty: an ordinary name still evaluates afterwards.
  define("Uno", "=1");
  EXPECT_EQ(eval("=Uno"), Value(1.0));
}

TEST_F(Names, ReadingDefinitions) {
  const auto reference = definedNameFromText(" ='Mi hoja'!C3 ");
  ASSERT_TRUE(reference.has_value());
  EXPECT_EQ(reference->kind, 1);
  EXPECT_EQ(reference->sheet, std::optional<std::string>("Mi hoja"));
  EXPECT_EQ(reference->r1, 3);
  EXPECT_EQ(reference->c2, 3);
  const auto columns = definedNameFromText("A:C");
  ASSERT_TRUE(columns.has_value());
  EXPECT_EQ(columns->kind, 1);
  EXPECT_EQ(columns->r2, 1048576);
  const auto formula = definedNameFromText("= A1 * 2 ");
  ASSERT_TRUE(formula.has_value());
  EXPECT_EQ(formula->kind, 2);
  EXPECT_EQ(formula->formula, "A1 * 2");
  EXPECT_FALSE(definedNameFromText("=").has_value());
  EXPECT_FALSE(definedNameFromText("").has_value());
  const auto unbalanced = definedNameFromText("\"a\"b\"");  // a single inner quote: not a quoted text
  ASSERT_TRUE(unbalanced.has_value());
  EXPECT_EQ(unbalanced->kind, 2);
  EXPECT_FALSE(definedNameFromJson(core::Json()).has_value());
}

TEST_F(Names, CollectedReferences) {
  define("Dest", "Hoja2!C1:C9");
  define("Otra", "=Dest");
  // A chain of seven names, PasoA to PasoG, where PasoG holds a reference.
  for (char c = 'A'; c < 'G'; ++c) define(std::string("Paso") + c, std::string("=Paso") + static_cast<char>(c + 1));
  define("PasoG", "Hoja1!A1");
  define("Atajo", "=PasoG");

  const auto refs = collectReferences(&workbook, sheet1, "Otra");
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0], (WrittenReference{"Hoja2", 1, 3, 9, 3}));
  // Names are followed to any depth: the seventh's reference is what the first reads.
  EXPECT_EQ(collectReferences(&workbook, sheet1, "PasoA"), (std::vector<WrittenReference>{{"Hoja1", 1, 1, 1, 1}}));
  EXPECT_EQ(collectReferences(&workbook, sheet1, "Atajo").size(), 1u);

  const Node tree = testing::parseOrFail("=A1+SUMA(Hoja2!B2:C3;Nada!A1;Otra)+'Hoja1'!D4");
  const auto resolved = collectFormulaReferences(workbook, tree, *sheet1);
  const std::vector<RangeRef> expected = {
      {"s1", 1, 1, 1, 1}, {"s2", 2, 2, 3, 3}, {"s2", 1, 3, 9, 3}, {"s1", 4, 4, 4, 4}};
  EXPECT_EQ(resolved, expected);
}

// Names that use other names many times, or themselves: following every use again would take a number
// of steps exponential in the length of the chain, or never end.
TEST_F(Names, NamesUsedManyTimes) {
  std::string many = "=A1";
  for (int i = 0; i < 40; ++i) many += "+Muchos";
  define("Muchos", many);
  const std::vector<RangeRef> own = {{"s1", 1, 1, 1, 1}};
  EXPECT_EQ(collectFormulaReferences(workbook, testing::parseOrFail("=Muchos*Muchos"), *sheet1), own);

  // Names reaching themselves, directly or through others, end the walk with what they read.
  define("Bucle", "=Bucle+B2");
  define("Ida", "=Vuelta+Hoja2!C3");
  define("Vuelta", "=Ida*Hoja2!C4");
  EXPECT_EQ(collectReferences(&workbook, sheet1, "Bucle"), (std::vector<WrittenReference>{{std::nullopt, 2, 2, 2, 2}}));
  EXPECT_EQ(collectReferences(&workbook, sheet1, "Ida"),
            (std::vector<WrittenReference>{{"Hoja2", 3, 3, 3, 3}, {"Hoja2", 4, 3, 4, 3}}));

  // A chain of 2,000 names ends on a reference.
  for (int i = 0; i < 2000; ++i) define("Eslabon" + std::to_string(i), "=Eslabon" + std::to_string(i + 1));
  define("Eslabon2000", "Hoja2!D5");
  EXPECT_EQ(collectReferences(&workbook, sheet1, "Eslabon0"), (std::vector<WrittenReference>{{"Hoja2", 5, 4, 5, 4}}));

  // A chain of names each using the next twice: 2^10 uses evaluate; 2^40 would never end and give
  // #VALUE!, as too deep a nesting does.
  const auto chain = [&](const std::string& prefix, int length) {
    for (int i = 0; i < length; ++i) {
      const std::string next = prefix + std::string(1, static_cast<char>('a' + (i + 1) / 26)) +
                               std::string(1, static_cast<char>('a' + (i + 1) % 26));
      define(prefix + std::string(1, static_cast<char>('a' + i / 26)) + std::string(1, static_cast<char>('a' + i % 26)),
             "=" + next + "+" + next);
    }
    define(prefix + std::string(1, static_cast<char>('a' + length / 26)) +
               std::string(1, static_cast<char>('a' + length % 26)),
           1.0);
  };
  chain("Corta_", 10);
  chain("Larga_", 40);
  EXPECT_EQ(eval("=Corta_aa"), Value(1024.0));
  EXPECT_EQ(eval("=Larga_aa"), Value(ErrorCode::Value));
  EXPECT_EQ(eval("=Corta_aa+Corta_aa"), Value(2048.0));  // each use has its own allowance
}

}  // namespace
}  // namespace brivane::formula
