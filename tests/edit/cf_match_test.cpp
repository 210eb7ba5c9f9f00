/*
 * Checks the functions that decide whether one cell matches a text, date, duplicate, top-N or
 * average rule. Each test fills cells once, then sets one JSON rule after another on the same
 * sheet and compares the rows that matched with a list worked out by hand. The match functions are
 * called directly, so they get cells the evaluation loop would have filtered out, such as one
 * outside the rule's ranges. The sheet, rule and clock live in the fixture and are shared by the
 * cases of a test.
 */
#include "edit/cf_match.h"

#include "cf_test_util.h"

#include <gtest/gtest.h>

namespace brivane::edit {
namespace {

// The wrappers bring the match functions to one signature, row in and bool out, so that matching
// can take any of them as a member pointer. They must be public: a test body is a derived class
// and could not form &CfMatch::text from a protected member.
class CfMatch : public test::CfFixture {
 public:
  bool text(std::int32_t row) { return matchText(at(row), rule(), cellAt(row)); }
  bool period(std::int32_t row) { return matchTimePeriod(at(row), rule(), cellAt(row)); }
  // The last argument alone picks the question, false for duplicates and true for unique; the
  // rule's type does not, as the test below asks both of one "duplicates" rule.
  bool duplicate(std::int32_t row) { return matchDuplicateOrUnique(at(row), rule(), cellAt(row), false); }
  bool unique(std::int32_t row) { return matchDuplicateOrUnique(at(row), rule(), cellAt(row), true); }
  bool top(std::int32_t row) { return matchTop10(at(row), rule(), cellAt(row)); }
  bool aboveAverage(std::int32_t row) { return matchAboveAverage(at(row), rule(), cellAt(row)); }

  // Rows whose cell matches, over rows 1..last.
  template <class Test>
  std::vector<std::int32_t> matching(std::int32_t last, Test test) {
    std::vector<std::int32_t> rows;
    for (std::int32_t row = 1; row <= last; ++row) {
      // The inner parentheses are required, because a call binds tighter than ->*.
      if ((this->*test)(row)) rows.push_back(row);
    }
    return rows;
  }
  using Rows = std::vector<std::int32_t>;
};

TEST_F(CfMatch, Text) {
  sheet.setCell(1, 1, model::Cell::text("Árbol grande", 0));
  sheet.setCell(2, 1, model::Cell::number(1.5, 0));
  sheet.setCell(3, 1, model::Cell::boolean(true, 0));
  sheet.setCell(4, 1, model::Cell::empty(0));
  model::Cell error;
  error.type = model::CellType::Error;
  error.value = std::string("#N/A");
  sheet.setCell(5, 1, std::move(error));
  sheet.setCell(6, 1, model::Cell::text("x=A", 0));
  // Row 7 holds no cell.
  const struct {
    // With no operand, or a null one, a cell matches when it has text: the blank, error and
    // missing cells drop out. Those same three do match notContains. Matching ignores case,
    // accented letters included, and "=a" is searched for literally instead of being run as a
    // formula. The last case proves the fallback: "x=A" does not begin with "=A" but contains it.
    const char* rule;
    Rows rows;
  } cases[] = {
      {R"({"type":"text","ranges":["A1:A7"]})", {1, 2, 3, 6}},
      {R"({"type":"text","ranges":["A1:A7"],"operator":"containsText","values":["ÁRB"]})", {1}},
      {R"({"type":"text","ranges":["A1:A7"],"values":["."]})", {2}},
      {R"({"type":"text","ranges":["A1:A7"],"values":[1.5]})", {2}},
      {R"({"type":"text","ranges":["A1:A7"],"values":[true]})", {3}},
      {R"({"type":"text","ranges":["A1:A7"],"values":["=a"]})", {6}},
      {R"({"type":"text","ranges":["A1:A7"],"values":[null]})", {1, 2, 3, 6}},
      {R"({"type":"text","ranges":["A1:A7"],"operator":"notContains","values":["x"]})", {1, 2, 3, 4, 5, 7}},
      {R"({"type":"text","ranges":["A1:A7"],"operator":"begins","values":["árbol"]})", {1}},
      {R"({"type":"text","ranges":["A1:A7"],"operator":"beginsWith","values":["GRANDE"]})", {}},
      {R"({"type":"text","ranges":["A1:A7"],"operator":"ends","values":["GRANDE"]})", {1}},
      {R"({"type":"text","ranges":["A1:A7"],"operator":"endsWith","values":["5"]})", {2}},
      {R"({"type":"text","ranges":["A1:A7"],"operator":"Begins","values":["=A"]})", {6}},  // unknown: contains
  };
  for (const auto& c : cases) {
    setRule(c.rule);
    EXPECT_EQ(matching(7, &CfMatch::text), c.rows) << c.rule;
  }
}

TEST_F(CfMatch, Periods) {
  // The clock says Sunday 2025-01-05 (serial 45662); serials worked out with python3's datetime.
  const double serials[] = {45662.9, 45661.5, 45663, 45656, 45655, 45649, 45648,
                            45669, 45670, 45627, 45626, 45688, 45689, 45716, 45717, 45296};
  // The sixteen serials fill rows 1 to 16, which leaves row at 17 for the text "45662"; no period
  // accepts it, so text is not read as a date. Row 1 holds 45662.9 and still counts as today,
  // since the time of day is ignored. Row 16 is 2024-01-05, which must stay out of thisMonth
  // because the year differs.
  std::int32_t row = 1;
  for (double serial : serials) sheet.setCell(row++, 1, model::Cell::date(serial, 0));
  sheet.setCell(row, 1, model::Cell::text("45662", 0));
  const struct {
    // An empty or unknown operator means today. last7Days includes today and the six days before
    // it, 45656 to 45662, so row 5 with 45655 is just outside.
    const char* op;
    Rows rows;
  } cases[] = {
      {"today", {1}},
      {"", {1}},
      {"someday", {1}},
      {"yesterday", {2}},
      {"tomorrow", {3}},
      {"last7Days", {1, 2, 4}},
      {"thisWeek", {1, 2, 4}},          // Monday 2024-12-30 to Sunday 2025-01-05
      {"lastWeek", {5, 6}},             // 45649 to 45655
      {"nextWeek", {3, 8}},             // 45663 to 45669
      {"thisMonth", {1, 2, 3, 8, 9, 12}},
      {"lastMonth", {4, 5, 6, 7, 10}},  // December 2024: 45627 to 45657
      {"nextMonth", {13, 14}},
  };
  for (const auto& c : cases) {
    setRule(std::string(R"({"type":"date","ranges":["A1:A20"],"operator":")") + c.op + "\"}");
    EXPECT_EQ(matching(17, &CfMatch::period), c.rows) << c.op;
  }

  // On the Monday itself the week starts that day.
  clock = test::fixedClock(core::LocalTime{2025, 1, 6, 1, 9, 0, 0});
  // These are the rows nextWeek gave on the Sunday. Weeks end on Sunday, so moving the clock from
  // 45662 to 45663 turns next week into this week.
  setRule(R"({"type":"date","ranges":["A1:A20"],"operator":"thisWeek"})");
  EXPECT_EQ(matching(17, &CfMatch::period), (Rows{3, 8}));  // 45663 to 45669
}

TEST_F(CfMatch, DuplicatesAndUnique) {
  sheet.setCell(1, 1, model::Cell::text("Abc", 0));
  sheet.setCell(2, 1, model::Cell::text("abc", 0));
  sheet.setCell(3, 1, model::Cell::number(1, 0));
  sheet.setCell(4, 1, model::Cell::text("1", 0));
  sheet.setCell(5, 1, model::Cell::empty(0));
  sheet.setCell(7, 1, model::Cell::boolean(false, 0));
  sheet.setCell(8, 1, model::Cell::boolean(false, 0));
  sheet.setCell(9, 1, model::Cell::number(1, 0));  // outside the rule's ranges
  // Text keys ignore case, so "Abc" and "abc" are duplicates, but the number 1 and the text "1"
  // stay apart. Blank and missing cells are neither duplicate nor unique. Row 9 also holds 1, yet
  // row 3 stays unique because only A1:A8 is counted.
  setRule(R"({"type":"duplicates","ranges":["A1:A8"]})");
  EXPECT_EQ(matching(9, &CfMatch::duplicate), (Rows{1, 2, 7, 8}));
  EXPECT_EQ(matching(9, &CfMatch::unique), (Rows{3, 4, 9}) /* row 9's key is counted once */);
}

TEST_F(CfMatch, Top10) {
  test::fillColumn(sheet, 1, 1, {1, 2, 2, 3});
  test::fillColumn(sheet, 2, 1, {5, 4, 3, 2, 1});
  for (std::int32_t row = 1; row <= 25; ++row) sheet.setCell(row, 3, model::Cell::number(row, 0));
  const struct {
    // The rank picks a cutoff value, and ties with it match too: in 1, 2, 2, 3 the second largest
    // is 2, so rank 2 gives three rows. With percent the rank is a share of the numbers: 10% of 25
    // is 2.5, and floor(2.5 + 0.5) gives 3 cells.
    const char* rule;
    std::int32_t col;
    Rows rows;
  } cases[] = {
      {R"({"type":"top10","ranges":["A1:A4"],"rank":2})", 1, {2, 3, 4}},
      {R"({"type":"top10","ranges":["A1:A4"],"rank":2,"bottom":true})", 1, {1, 2, 3}},
      {R"({"type":"top10","ranges":["A1:A4"],"rank":2.7})", 1, {2, 3, 4}},
      {R"({"type":"top10","ranges":["A1:A4"],"rank":-1})", 1, {}},
      {R"({"type":"top10","ranges":["A1:A4"],"rank":"Infinity"})", 1, {1, 2, 3, 4}},
      {R"({"type":"top10","ranges":["B1:B5"],"rank":10})", 2, {1, 2, 3, 4, 5}},
      {R"({"type":"top10","ranges":["B1:B5"],"rank":0})", 2, {1, 2, 3, 4, 5}},
      {R"({"type":"top10","ranges":["B1:B5"]})", 2, {1, 2, 3, 4, 5}},
      {R"({"type":"top10","ranges":["B1:B5"],"rank":"1"})", 2, {1}},
      {R"({"type":"top10","ranges":["C1:C25"],"rank":10,"percent":true})", 3, {23, 24, 25}},
      {R"({"type":"top10","ranges":["C1:C25"],"rank":10,"percent":true,"bottom":true})", 3, {1, 2, 3}},
      {R"({"type":"top10","ranges":["C1:C25"],"rank":1,"percent":true})", 3, {}},  // floor(0.25 + 0.5) = 0
      {R"({"type":"top10","ranges":["D1:D5"]})", 4, {}},
  };
  for (const auto& c : cases) {
    setRule(c.rule);
    Rows rows;
    for (std::int32_t row = 1; row <= 25; ++row) {
      // Called directly because the column varies by case and the wrapper takes only a row. Rows
      // past the data hold no cell and must not match, even with an infinite rank.
      if (matchTop10(at(row, c.col), rule(), cellAt(row, c.col))) rows.push_back(row);
    }
    EXPECT_EQ(rows, c.rows) << c.rule;
  }
}

TEST_F(CfMatch, AboveAverage) {
  test::fillColumn(sheet, 1, 1, {1, 2, 3});
  // The text "9" must not enter the average: it would raise it from 2 to 3.75 and leave no number
  // above it. Row 2 sits exactly on the average, so it matches only when "equal" is set.
  sheet.setCell(4, 1, model::Cell::text("9", 0));
  const struct {
    const char* rule;
    Rows rows;
  } cases[] = {
      {R"({"type":"aboveAverage","ranges":["A1:A4"]})", {3}},
      {R"({"type":"aboveAverage","ranges":["A1:A4"],"above":false})", {1}},
      {R"({"type":"aboveAverage","ranges":["A1:A4"],"equal":true})", {2, 3}},
      {R"({"type":"aboveAverage","ranges":["A1:A4"],"above":false,"equal":true})", {1, 2}},
      {R"({"type":"aboveAverage","ranges":["B1:B4"]})", {}},
  };
  for (const auto& c : cases) {
    setRule(c.rule);
    // For the B1:B4 rule the cells asked about are still those of column A, so the empty result
    // comes from having no numbers to average, not from blank cells.
    EXPECT_EQ(matching(4, &CfMatch::aboveAverage), c.rows) << c.rule;
  }
}

}  // namespace
}  // namespace brivane::edit
