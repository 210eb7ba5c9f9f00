#include "edit/cf_evaluate.h"

#include "cf_test_util.h"
#include "model/workbook.h"

#include <gtest/gtest.h>

namespace brivane::edit {
namespace {

using model::parse;
using Rows = std::vector<std::int32_t>;

// A workbook with one sheet "Hoja1"; rules are set on that sheet.
class CfEvaluate : public ::testing::Test {
 protected:
  CfEvaluate() : book("libro") { sheet = book.addSheet("Hoja1").value(); }

  void setRules(std::string_view rules) {
    sheet->conditionalFormatting = parse(rules);
    CfCache::reset(slot);
  }
  std::optional<CfResult> eval(std::int32_t row, std::int32_t col = 1, bool withBook = true) {
    return evaluateConditionalFormats(*sheet, withBook ? &book : nullptr, row, col, slot, clock);
  }
  // Rows 1..last of column `col` whose result sets a fill.
  Rows filled(std::int32_t last, std::int32_t col = 1, bool withBook = true) {
    Rows rows;
    for (std::int32_t row = 1; row <= last; ++row) {
      const auto result = eval(row, col, withBook);
      if (result && result->format.fill) rows.push_back(row);
    }
    return rows;
  }

  model::Workbook book;
  model::Sheet* sheet = nullptr;
  std::unique_ptr<CfCache> slot;
  std::function<core::LocalTime()> clock = test::fixedClock(core::LocalTime{2025, 1, 5, 0, 10, 30, 0});
};

TEST_F(CfEvaluate, FormatPartsComeFromTheFirstMatchingRule) {
  test::fillColumn(*sheet, 1, 1, {5});
  setRules(R"([
    {"type":"cellIs","operator":"gt","values":[0],"ranges":["A1"],"priority":2,
     "format":{"fill":"#00FF00","bold":true,"border":{"style":"thin"}}},
    {"type":"cellIs","operator":"gt","values":[0],"ranges":["A1"],"priority":1,"format":{"fill":"#FF0000"}},
    {"type":"dataBar","ranges":["A1"],"priority":3,"format":{"italic":true}}])");
  auto result = eval(1);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->format.fill, "#FF0000");
  EXPECT_EQ(result->format.bold, true);
  EXPECT_EQ(result->format.border["style"].stringValue(), "thin");
  EXPECT_FALSE(result->format.italic);  // a visual rule's format is never applied
  EXPECT_TRUE(result->dataBar);

  setRules(R"([
    {"type":"cellIs","operator":"gt","values":[0],"ranges":["A1"],"priority":2,"format":{"fill":"#00FF00","bold":true}},
    {"type":"cellIs","operator":"gt","values":[0],"ranges":["A1"],"priority":1,"format":{"fill":"#FF0000"},"stopIfTrue":true},
    {"type":"dataBar","ranges":["A1"],"priority":3}])");
  result = eval(1);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->format.fill, "#FF0000");
  EXPECT_FALSE(result->format.bold);
  EXPECT_FALSE(result->dataBar);

  // stopIfTrue on a rule that does not match stops nothing.
  setRules(R"([
    {"type":"cellIs","operator":"lt","values":[0],"ranges":["A1"],"format":{"fill":"#FF0000"},"stopIfTrue":true},
    {"type":"cellIs","operator":"gt","values":[0],"ranges":["A1"],"format":{"fill":"#00FF00"}}])");
  EXPECT_EQ(eval(1)->format.fill, "#00FF00");

  // A matching stopIfTrue rule stops the later ones even when what it sets was already taken.
  setRules(R"([
    {"type":"cellIs","operator":"gt","values":[0],"ranges":["A1"],"format":{"fill":"#FF0000"}},
    {"type":"cellIs","operator":"gt","values":[0],"ranges":["A1"],"format":{"fill":"#0000FF"},"stopIfTrue":true},
    {"type":"cellIs","operator":"gt","values":[0],"ranges":["A1"],"format":{"bold":true}}])");
  result = eval(1);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->format.fill, "#FF0000");
  EXPECT_FALSE(result->format.bold);
}

TEST_F(CfEvaluate, VisualRulesTakeTheFirstThatProducesSomething) {
  test::fillColumn(*sheet, 1, 1, {1, 3});
  setRules(R"([
    {"type":"dataBar","ranges":["A1:A2","B1"],"bar":{"color":"#111111"}},
    {"type":"dataBar","ranges":["B1:B2","A1:A2"],"bar":{"color":"#222222"}},
    {"type":"dataBar","ranges":["A1:A2"],"bar":{"color":"#333333"}},
    {"type":"colorScale","ranges":["A1:A2"]},
    {"type":"iconSet","ranges":["A1:A2"],"icons":{"set":"none"}},
    {"type":"iconSet","ranges":["A1:A2"],"icons":{"set":"flags"}}])");
  const auto result = eval(2);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->dataBar->color, "#111111");
  EXPECT_EQ(result->scaleColor, "#63BE7B");
  EXPECT_EQ(result->icon->set, "flags");
  EXPECT_TRUE(result->format.isEmpty());

  // The first bar rule's walk spends its budget on column C before reaching B1, so its ranges
  // hold no number: the second rule's bar is taken.
  sheet->setCell(1, 2, model::Cell::number(2));
  sheet->setCell(200000, 3, model::Cell::text("x"));
  setRules(R"([
    {"type":"dataBar","ranges":["C1:C200000","B1"],"bar":{"color":"#111111"}},
    {"type":"dataBar","ranges":["B1"],"bar":{"color":"#222222"}}])");
  EXPECT_EQ(eval(1, 2)->dataBar->color, "#222222");
  sheet->setCell(1, 2, model::Cell::text("2"));
  CfCache::reset(slot);
  EXPECT_FALSE(eval(1, 2));  // a text cell gets no bar from either
}

TEST_F(CfEvaluate, NothingAppliesGivesNone) {
  test::fillColumn(*sheet, 1, 1, {5});
  EXPECT_FALSE(eval(1));
  setRules(R"([{"type":"cellIs","operator":"gt","values":[9],"ranges":["A1"],"format":{"fill":"#FF0000"}},
               {"type":"cellIs","operator":"gt","values":[0],"ranges":["B1"],"format":{"fill":"#FF0000"}},
               {"type":"cellIs","operator":"gt","values":[0],"ranges":["A1"]},
               {"type":"mystery","ranges":["A1"],"format":{"fill":"#FF0000"}}])");
  EXPECT_FALSE(eval(1));
  EXPECT_TRUE(hasConditionalFormatAt(*sheet, 1, 1, slot));
  EXPECT_TRUE(hasConditionalFormatAt(*sheet, 1, 2, slot));
  EXPECT_FALSE(hasConditionalFormatAt(*sheet, 2, 1, slot));

  setRules(R"([{"type":"mystery","ranges":["C3"]}])");
  EXPECT_TRUE(hasConditionalFormatAt(*sheet, 3, 3, slot));  // any kind counts
}

TEST_F(CfEvaluate, CellIsOperators) {
  test::fillColumn(*sheet, 1, 1, {1, 5, 10});
  sheet->setCell(4, 1, model::Cell::text("ABC"));
  sheet->setCell(5, 1, model::Cell::boolean(true));
  sheet->setCell(6, 1, model::Cell::empty());
  model::Cell error;
  error.type = model::CellType::Error;
  error.value = std::string("#N/A");
  sheet->setCell(7, 1, std::move(error));
  sheet->setCell(8, 1, model::Cell::number(1.5));
  sheet->setCell(9, 1, model::Cell::date(45662.25));
  // Row 10 holds no cell.
  const struct {
    const char* op;
    const char* values;
    Rows rows;
  } cases[] = {
      {"between", "[10, 1]", {1, 2, 3, 8}},
      {"between", "[1, 10]", {1, 2, 3, 8}},
      {"between", R"(["a", 1])", {}},   // no swap: 5 >= "a" fails (numbers sort first)
      {"notBetween", "[2, 9]", {1, 3, 4, 5, 6, 8, 9, 10}},
      {"gt", "[5]", {3, 4, 5, 9}},      // texts and booleans sort above numbers
      {"gte", "[5]", {2, 3, 4, 5, 9}},
      {"lt", "[5]", {1, 6, 8, 10}},     // blank counts as 0
      {"lte", "[1]", {1, 6, 10}},
      {"neq", "[5]", {1, 3, 4, 5, 6, 8, 9, 10}},
      {"eq", "[0]", {6, 10}},
      {"", "[10]", {3}},
      {"eq", R"(["1,5"])", {8}},
      {"eq", R"(["  abc  "])", {4}},
      {"eq", R"(["VERDADERO"])", {5}},
      {"eq", R"(["true"])", {5}},
      {"eq", R"([true])", {5}},
      {"eq", R"(["05/01/2025"])", {}},      // the date 45662 is not 45662.25
      {"lte", R"(["05/01/2025 6:00"])", {1, 2, 3, 6, 8, 9, 10}},
      {"eq", "[null]", {6, 10}},             // a null operand is blank, and blank equals blank
      {"eq", "[]", {6, 10}},
      {"gt", R"(["=A1"])", {}},             // no cell exceeds the value in its own row of A
      {"gte", R"(["=$A$2"])", {2, 3, 4, 5, 9}},
  };
  for (const auto& c : cases) {
    setRules(std::string(R"([{"type":"cellIs","ranges":["A1:A10"],"format":{"fill":"#FF0000"},"operator":")") +
             c.op + R"(","values":)" + c.values + "}]");
    EXPECT_EQ(filled(10), c.rows) << c.op << " " << c.values;
  }
}

TEST_F(CfEvaluate, OperandFormulasMoveWithTheCell) {
  test::fillColumn(*sheet, 1, 1, {1, 5, 3});
  test::fillColumn(*sheet, 2, 1, {2, 4, 3});
  // The rule's first range starts at B1, so for B2 the operand =A1 reads A2.
  setRules(R"([{"type":"cellIs","ranges":["B1:B3"],"operator":"gt","values":["=A1"],"format":{"fill":"#FF0000"}}])");
  EXPECT_EQ(filled(3, 2), (Rows{1}));
  // Without a workbook the operand is blank: every positive number is above it.
  EXPECT_EQ(filled(3, 2, false), (Rows{1, 2, 3}));
}

TEST_F(CfEvaluate, FormulaRules) {
  test::fillColumn(*sheet, 1, 1, {1, 9, 6, 5});
  sheet->setCell(1, 3, model::Cell::text("VerDadero"));
  const struct {
    const char* formula;
    const char* ranges;
    Rows rows;
  } cases[] = {
      {"=A1>5", R"(["A1:A10"])", {2, 3}},
      {"A1>5", R"(["A1:A10"])", {2, 3}},           // the "=" may be left out
      {"=A2>5", R"(["A2:A10","A1"])", {2, 3}},     // the first range is the anchor
      {"=$A$2>5", R"(["A1:A10"])", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"=1/0", R"(["A1:A10"])", {}},
      {"=A1>", R"(["A1:A10"])", {}},
      {"=A1", R"(["A1:A10"])", {1, 2, 3, 4}},      // non-zero numbers are true
      {"=$C$1", R"(["A1:A10"])", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"=\"x\"", R"(["A1:A10"])", {}},
      {"=A1>5", "[]", {}},                         // covers no cell
      {"=ESERROR(A1)", R"(["A2:A10","A1"])", {1}},  // moved above row 1 from A1, the reference is #REF!
      {"=SUMA($A$1:A1)>10", R"(["A1:A10"])", {3, 4, 5, 6, 7, 8, 9, 10}},  // a range's relative end moves
  };
  for (const auto& c : cases) {
    setRules(std::string(R"([{"type":"formula","format":{"fill":"#FF0000"},"ranges":)") + c.ranges +
             R"(,"formula":)" + core::Json(c.formula).dump(-1) + "}]");
    EXPECT_EQ(filled(10), c.rows) << c.formula;
    EXPECT_EQ(filled(10, 1, false), Rows{}) << c.formula;
  }
}

TEST_F(CfEvaluate, ValueRulesThroughTheLoop) {
  test::fillColumn(*sheet, 1, 1, {1, 2, 2, 3});
  setRules(R"([{"type":"top10","ranges":["A1:A4"],"rank":2,"format":{"fill":"#FF0000"}}])");
  EXPECT_EQ(filled(4), (Rows{2, 3, 4}));
  setRules(R"([{"type":"duplicates","ranges":["A1:A4"],"format":{"fill":"#FF0000"}}])");
  EXPECT_EQ(filled(4), (Rows{2, 3}));
  setRules(R"([{"type":"unique","ranges":["A1:A3"],"format":{"fill":"#FF0000"}}])");
  EXPECT_EQ(filled(4), (Rows{1}));  // A4 lies outside the rule
  setRules(R"([{"type":"aboveAverage","ranges":["A1:A4"],"format":{"fill":"#FF0000"}}])");
  EXPECT_EQ(filled(4), (Rows{4}));
  setRules(R"([{"type":"text","ranges":["A1:A4"],"values":["2"],"format":{"fill":"#FF0000"}}])");
  EXPECT_EQ(filled(4), (Rows{2, 3}));
  sheet->setCell(5, 1, model::Cell::date(45661.5));
  setRules(R"([{"type":"date","ranges":["A1:A5"],"operator":"yesterday","format":{"fill":"#FF0000"}}])");
  EXPECT_EQ(filled(5), (Rows{5}));
}

TEST(CfIsTruthy, Values) {
  using formula::Value;
  const struct {
    std::optional<Value> value;
    bool truth;
  } cases[] = {
      {std::nullopt, false},         {Value(true), true},          {Value(false), false},
      {Value(0.0), false},           {Value(-2.0), true},          {Value("TRUE"), true},
      {Value(" verdadero\t"), true}, {Value("true1"), false},      {Value("1"), false},
      {Value(), false},              {Value(formula::ErrorCode::Value), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isTruthy(c.value), c.truth);
}

TEST_F(CfEvaluate, RulesThatTellNoEmptyCellApart) {
  // Only a formula can give two empty cells different outcomes: by reading cells, a name (which may hold a
  // relative reference), the cell's own position, cells named by a text, or a random number.
  struct Case {
    const char* rule;
    bool same;
  };
  const Case cases[] = {
      {R"("type":"cellIs","operator":"gt","values":[5])", true},
      {R"("type":"cellIs","operator":"between","values":["1","=2*3"])", true},
      {R"("type":"cellIs","operator":"gt","values":["=$B$1"])", false},
      {R"("type":"text","operator":"containsText","values":["x"])", true},
      {R"("type":"colorScale","scaleColors":["#FF0000","#00FF00"])", true},
      {R"("type":"formula","formula":"=1=1")", true},
      {R"("type":"formula","formula":"=SUMA(1;2)>2")", true},
      {R"("type":"formula","formula":"=HOY()>45000")", true},
      {R"("type":"formula","formula":"=no es una fórmula(")", true},
      {R"("type":"formula","formula":"=A1>0")", false},
      {R"("type":"formula","formula":"=SUMA(Hoja1!$A$1:$B$2)>0")", false},
      {R"("type":"formula","formula":"=total>0")", false},
      {R"("type":"formula","formula":"=FILA()=5")", false},
      {R"("type":"formula","formula":"=COLUMNA()=2")", false},
      {R"("type":"formula","formula":"=INDIRECTO(\"A1\")=1")", false},
      {R"("type":"formula","formula":"=ALEATORIO()>0,5")", false},
  };
  for (const Case& c : cases) {
    setRules(std::string(R"([{"ranges":["A:J"],"format":{"fill":"#FF0000"},)") + c.rule + "}]");
    CfCache& cache = CfCache::get(slot);
    const std::vector<CfRule>& rules = cache.rulesFor(*sheet);
    ASSERT_EQ(rules.size(), 1u) << c.rule;
    EXPECT_EQ(sameOnEveryEmptyCell(rules[0], cache), c.same) << c.rule;
  }
}

}  // namespace
}  // namespace brivane::edit
