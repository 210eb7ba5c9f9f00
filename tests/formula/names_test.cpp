#include "formula/names.h"

#include <span>

#include <gtest/gtest.h>

#include "eval_fixture.h"
#include "formula/engine.h"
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

// A scope of many names is found through an index once looked up a few times; what it answers is what a
// walk of the names answers: the name in this very case first, else the first in any case, and names
// given or taken away since.
TEST_F(Names, ManyNamesFoundAlikeInEveryCase) {
  core::Json names = core::Json::object();
  for (int i = 1; i <= 40; ++i) names.set("Nombre" + std::to_string(i), static_cast<double>(i));
  names.set("nombre7", 700.0);  // the same name in another case, after the first
  names.set("Ñandú", 8.0);
  DefinedNameIndex index;
  const auto found = [&](std::string_view name) {
    const core::Json* definition = index.find(names, name);
    return definition != nullptr ? definition->asNumber(-1) : -2;
  };
  struct Case {
    const char* name;
    double value;  // -2: not found
  };
  const Case cases[] = {
      {"Nombre1", 1},   {"NOMBRE1", 1}, {"nombre7", 700}, {"Nombre7", 7}, {"NOMBRE7", 7},
      {"ñANDÚ", 8},     {"Nombre41", -2}, {"", -2},     {"Nombre", -2},
  };
  for (int round = 0; round < 3; ++round) {  // walked, then indexed
    for (const Case& c : cases) EXPECT_EQ(found(c.name), c.value) << c.name << " round " << round;
  }
  names.set("Nombre41", 41.0);
  EXPECT_EQ(found("nombre41"), 41);
  names = core::Json::object();
  for (int i = 1; i <= 41; ++i) names.set("Otro" + std::to_string(i), static_cast<double>(-i));
  EXPECT_EQ(found("Nombre1"), -2);
  EXPECT_EQ(found("OTRO41"), -41);

  // The engine's index serves registration and evaluation alike, sheet scope first: an edit of a cell a
  // name reads reaches the formulas that use it in another case.
  for (int i = 1; i <= 40; ++i) {
    define("Tasa" + std::to_string(i), "Hoja1!$A$" + std::to_string(i));
    set(sheet1, i, 1, model::Cell::number(i));
  }
  sheet1->definedNames.set("TASA3", 300.0);
  for (int row = 1; row <= 10; ++row) {
    for (model::Sheet* sheet : {sheet1, sheet2}) {
      set(sheet, row, 2, model::Cell{model::CellType::Number, {}, "=tasa3+Tasa40", 0});
    }
  }
  Engine engine(workbook);
  engine.recalculateAll();
  const model::CellValue edited = 1000.0;
  engine.setCellInput(*sheet1, 40, 1, &edited);
  for (int row = 1; row <= 10; ++row) {
    EXPECT_EQ(sheet1->valueAt(row, 2), model::CellValue(1300.0)) << row;
    EXPECT_EQ(sheet2->valueAt(row, 2), model::CellValue(1003.0)) << row;
  }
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

  // A chain of names each using the next twice: every name is evaluated once and its value reused, so
  // 2^40 uses are as quick as 2^10. Made volatile, every use is evaluated again: 2^10 uses still are,
  // 2^40 would never end and give #VALUE!, as too deep a nesting does.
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
  EXPECT_EQ(eval("=Larga_aa"), Value(1099511627776.0));
  define("Larga_bo", "=ALEATORIO()*0+1");  // the end of the chain, now volatile
  define("Corta_ak", "=ALEATORIO()*0+1");
  EXPECT_EQ(eval("=Corta_aa"), Value(1024.0));
  EXPECT_EQ(eval("=Larga_aa"), Value(ErrorCode::Value));
  EXPECT_EQ(eval("=Corta_aa+Corta_aa"), Value(2048.0));  // each use has its own allowance
}

// Calls of ZZCONTADOR, a function that counts how often a formula evaluates it.
int tCounted = 0;
Value countCall(std::span<const Value>, FunctionContext&) { return static_cast<double>(++tCounted); }

class NameValues : public Names {
 protected:
  NameValues() { FunctionRegistry::instance().registerFunction("ZZCONTADOR", 0, 0, countCall); }
  void formula(model::Sheet* sheet, std::int32_t row, std::int32_t col, const std::string& text) {
    sheet->setCell(row, col, model::Cell{model::CellType::Number, {}, text, 0});
  }
  model::CellValue valueAt(model::Sheet* sheet, std::int32_t row, std::int32_t col) {
    return sheet->findCell(row, col)->value;
  }
};

// A name's formula is evaluated once per recalculation when its value is the same for every use: per
// sheet when its references carry no sheet, per cell when it asks for the cell's own position, and at
// every use when it calls a volatile function.
TEST_F(NameValues, OnceForWhatTheValueDependsOn) {
  set(sheet1, 1, 1, model::Cell::number(10));
  set(sheet2, 1, 1, model::Cell::number(20));
  define("Fijo", "=ZZCONTADOR()*0+A1");
  define("Posicion", "=ZZCONTADOR()*0+FILA()");
  define("Cambiante", "=ZZCONTADOR()*0+ALEATORIO()*0+1");
  struct Case {
    const char* name;
    int evaluations;  // of the six uses in five cells on two sheets below
  };
  for (const Case& c : {Case{"Fijo", 2}, Case{"Posicion", 5}, Case{"Cambiante", 6}}) {
    for (std::int32_t row = 2; row <= 4; ++row) formula(sheet1, row, 2, std::string("=") + c.name);
    formula(sheet1, 5, 2, std::string("=") + c.name + "+" + c.name);
    formula(sheet2, 2, 2, std::string("=") + c.name);
    Engine engine(workbook);
    tCounted = 0;
    engine.recalculateAll();
    EXPECT_EQ(tCounted, c.evaluations) << c.name;
    if (std::string_view(c.name) == "Fijo") {
      EXPECT_EQ(valueAt(sheet1, 3, 2), model::CellValue(10.0));
      EXPECT_EQ(valueAt(sheet2, 2, 2), model::CellValue(20.0));  // the sheet of the using cell
    }
    if (std::string_view(c.name) == "Posicion") {
      EXPECT_EQ(valueAt(sheet1, 4, 2), model::CellValue(4.0));
    }
  }
}

// Nothing is kept from one recalculation to the next: an edit reaches every user of the name.
TEST_F(NameValues, AnEditReachesEveryUse) {
  set(sheet1, 1, 1, model::Cell::number(1));
  define("Doble", "=Hoja1!A1*2");
  formula(sheet1, 1, 2, "=Doble");
  formula(sheet1, 2, 2, "=Doble+1");
  Engine engine(workbook);
  engine.recalculateAll();
  const model::CellValue five(std::in_place_index<3>, "5");
  engine.setCellInput(*sheet1, 1, 1, &five);
  EXPECT_EQ(valueAt(sheet1, 1, 2), model::CellValue(10.0));
  EXPECT_EQ(valueAt(sheet1, 2, 2), model::CellValue(11.0));
}

// A value computed while a circular name or the nesting limit cut the evaluation short depends on how
// the name was reached, so the next use evaluates the name again.
TEST_F(NameValues, ValuesCutShortAreNotKept) {
  define("X", "=SI(ESERROR(Y);5;6)");
  define("Y", "=X*10");
  EXPECT_EQ(eval("=X&\"/\"&Y"), Value("5/50"));  // Y inside X meets X again; Y on its own does not

  // Fin first met at the end of a long chain of names: at some length its own nesting passes the limit
  // there, and the #VALUE! it gives must not stand for Fin at the top.
  define("Fin", "=ABS(ABS(ABS(ABS(ABS(ABS(ABS(ABS(1+1))))))))");
  define("Cadena0", "=Fin");
  for (int i = 1; i < 300; ++i) define("Cadena" + std::to_string(i), "=Cadena" + std::to_string(i - 1));
  for (int length = 200; length < 300; ++length) {
    const Value answer = eval("=ESERROR(Cadena" + std::to_string(length) + ")&\"/\"&Fin");
    ASSERT_TRUE(answer.isText()) << length;
    EXPECT_TRUE(answer.text().ends_with("/2")) << length << " " << answer.text();
  }
}

// One recalculation evaluates a bounded number of formula names, which grows with the cells that use
// them: a workbook of many cells each evaluating a few dozen names is whole, while names that each cell
// evaluates thousands of times answer #VALUE! past the bound.
TEST_F(NameValues, OneRecalculationIsBounded) {
  define("fila_0", "=FILA()");
  for (int i = 1; i < 60; ++i) define("fila_" + std::to_string(i), "=fila_" + std::to_string(i - 1) + "+1");
  for (std::int32_t row = 1; row <= 20'000; ++row) formula(sheet2, row, 1, "=fila_59");
  {
    Engine engine(workbook);
    engine.recalculateAll();
    int whole = 0;
    for (std::int32_t row = 1; row <= 20'000; ++row) {
      whole += valueAt(sheet2, row, 1) == model::CellValue(static_cast<double>(row + 59)) ? 1 : 0;
    }
    EXPECT_EQ(whole, 20'000);
  }
  for (std::int32_t row = 1; row <= 20'000; ++row) sheet2->eraseCell(row, 1);

  define("nivel_0", 1.0);
  for (int i = 1; i <= 15; ++i) {
    const std::string below = "nivel_" + std::to_string(i - 1);
    define("nivel_" + std::to_string(i), "=" + below + "+" + below + "+ALEATORIO()*0");
  }
  for (std::int32_t row = 1; row <= 40; ++row) formula(sheet1, row, 1, "=nivel_15");
  Engine engine(workbook);
  engine.recalculateAll();
  int whole = 0;
  int cut = 0;
  for (std::int32_t row = 1; row <= 40; ++row) {
    const model::CellValue value = valueAt(sheet1, row, 1);
    whole += value == model::CellValue(32768.0) ? 1 : 0;
    cut += value == model::CellValue(std::in_place_index<3>, "#VALUE!") ? 1 : 0;
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(cut, 0);
  EXPECT_EQ(whole + cut, 40);
}

}  // namespace
}  // namespace brivane::formula
