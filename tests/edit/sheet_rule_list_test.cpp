/*
 * Exercises a list that gathers validations or conditional formats, dropping copies and joining
 * the ranges of equal rules where no cell would show anything different. Entries are offered one
 * at a time, each answered with what became of it, and the finished list is then taken out as
 * JSON. Tables pin down the merging rules for entries that are copied in and entries that are
 * lent, and further tests cover presorted input, limits and ranges passed separately. The last
 * test builds random lists and compares what each cell shows before and after gathering.
 */
#include "edit/sheet_rule_list.h"

#include "cf_test_util.h"
#include "edit/cf_evaluate.h"
#include "model/workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace brivane::edit {
namespace {

using core::Json;
using model::parse;
using Kind = SheetRuleList::Kind;
using Added = SheetRuleList::Added;

// Both JSON texts are parsed before use and compared as compact dumps, so their spacing and line
// breaks do not matter.
struct ListCase {
  const char* name;
  Kind kind;
  std::string entries;   // a JSON array, offered in order
  std::string expected;  // the list kept
  std::vector<Added> added;
};

// Each answer depends on the entries offered before it, so the order of the array is part of the
// case.
std::vector<Added> addAll(SheetRuleList& list, const Json& entries) {
  std::vector<Added> added;
  for (const Json& entry : entries.elements()) added.push_back(list.add(entry));
  return added;
}

// Joining is allowed only if no cell can tell. "unique" judges a cell against all cells of its
// rule, so A1:A9 and B1:B9 stay apart. The formula " =D1" shifts with the range it belongs to, so
// C1 and C2 stay apart as well. Exact copies of such rules add nothing and are still dropped.
TEST(SheetRuleList, KeepsCopiesOnceAndJoinsRangesWhereNothingChanges) {
  // Stored opens a new entry, Shared adds ranges to an existing one, and Duplicate adds nothing
  // because the ranges are already covered.
  constexpr Added S = Added::Stored, J = Added::Shared, D = Added::Duplicate;
  // Lower priorities apply first. After 5, a copy with 4 is stored since it applies earlier, but
  // 4.5 comes after 4 and is dropped. A missing, zero or non-numeric priority stands for the place
  // in the list: once the second rule is dropped, the rules offered third and fourth would slip to
  // places 2 and 3, so 3 and 4 are written into them. The first rule has not moved and stays as it
  // was.
  const std::vector<ListCase> cases = {
      {"validations alike: one entry over every range, each range once", Kind::Validations,
       R"([{"ranges":["A1"],"rule":{"type":"whole","v1":1}}, {"ranges":["A1"],"rule":{"type":"whole","v1":1}},
           {"ranges":["B2:C3","A1"],"rule":{"type":"whole","v1":1}}, {"ranges":["D4"],"rule":{"type":"list","list":"a"}},
           {"ranges":["E5"],"rule":{"type":"whole","v1":1}}])",
       R"([{"ranges":["A1","B2:C3","E5"],"rule":{"type":"whole","v1":1}}, {"ranges":["D4"],"rule":{"type":"list","list":"a"}}])",
       {S, D, J, S, J}},
      {"a validation over a text that is no range keeps its own list", Kind::Validations,
       R"([{"ranges":["A1"],"rule":{"type":"custom"}}, {"ranges":["A1:ZZZZ1"],"rule":{"type":"custom"}},
           {"ranges":["A1:ZZZZ1"],"rule":{"type":"custom"}}])",
       R"([{"ranges":["A1"],"rule":{"type":"custom"}}, {"ranges":["A1:ZZZZ1"],"rule":{"type":"custom"}}])", {S, S, D}},
      {"comparisons of one priority share ranges; ids and priorities do not tell copies apart", Kind::ConditionalFormats,
       R"([{"id":"cf1","ranges":["A1"],"type":"cellIs","operator":"gt","values":[5],"priority":1},
           {"id":"cf2","ranges":["A2"],"type":"cellIs","operator":"gt","values":[5],"priority":1},
           {"id":"cf3","ranges":["A1"],"type":"cellIs","operator":"gt","values":[5],"priority":1},
           {"id":"cf4","ranges":["A2"],"type":"cellIs","operator":"gt","values":[5],"priority":7}])",
       R"([{"id":"cf1","ranges":["A1","A2"],"type":"cellIs","operator":"gt","values":[5],"priority":1}])", {S, J, D, D}},
      {"another priority, or a rule between, keeps rules apart", Kind::ConditionalFormats,
       R"([{"ranges":["A1"],"type":"text","values":["a"],"priority":1},
           {"ranges":["A2"],"type":"text","values":["a"],"priority":2},
           {"ranges":["A3"],"type":"date","priority":2},
           {"ranges":["A4"],"type":"text","values":["a"],"priority":2}])",
       R"([{"ranges":["A1"],"type":"text","values":["a"],"priority":1},
           {"ranges":["A2"],"type":"text","values":["a"],"priority":2},
           {"ranges":["A3"],"type":"date","priority":2},
           {"ranges":["A4"],"type":"text","values":["a"],"priority":2}])",
       {S, S, S, S}},
      {"a copy that applies first is kept", Kind::ConditionalFormats,
       R"([{"ranges":["A1"],"type":"date","priority":5}, {"ranges":["A1"],"type":"date","priority":4},
           {"ranges":["A1"],"type":"date","priority":4.5}])",
       R"([{"ranges":["A1"],"type":"date","priority":5}, {"ranges":["A1"],"type":"date","priority":4}])", {S, S, D}},
      {"rules over all their cells, or shifting a formula, join nothing but are left out as copies", Kind::ConditionalFormats,
       R"([{"ranges":["A1:A9"],"type":"unique","priority":1}, {"ranges":["B1:B9"],"type":"unique","priority":1},
           {"ranges":["A1:A9"],"type":"unique","priority":3},
           {"ranges":["C1"],"type":"cellIs","values":[" =D1"],"priority":9},
           {"ranges":["C2"],"type":"cellIs","values":[" =D1"],"priority":9},
           {"ranges":["C1"],"type":"cellIs","values":[" =D1"],"priority":9}])",
       R"([{"ranges":["A1:A9"],"type":"unique","priority":1}, {"ranges":["B1:B9"],"type":"unique","priority":1},
           {"ranges":["C1"],"type":"cellIs","values":[" =D1"],"priority":9},
           {"ranges":["C2"],"type":"cellIs","values":[" =D1"],"priority":9}])",
       {S, S, D, S, S, D}},
      {"a priority that stands for the place is written once copies moved the place", Kind::ConditionalFormats,
       R"([{"ranges":["A1"],"type":"date"}, {"ranges":["A1"],"type":"date","priority":2},
           {"ranges":["B1"],"type":"cellIs","values":[1],"priority":0}, {"ranges":["C1"],"type":"date","priority":"x"}])",
       R"([{"ranges":["A1"],"type":"date"}, {"ranges":["B1"],"type":"cellIs","values":[1],"priority":3},
           {"ranges":["C1"],"type":"date","priority":4}])",
       {S, D, S, S}},
      {"what is not a rule with ranges is kept as it comes", Kind::ConditionalFormats,
       R"([5, {"type":"date"}, {"type":"date"}, {"ranges":"A1","type":"date"}, {"ranges":"A1","type":"date"}])",
       R"([5, {"type":"date"}, {"type":"date"}, {"ranges":"A1","type":"date"}, {"ranges":"A1","type":"date"}])",
       {S, S, S, S, S}},
  };
  for (const ListCase& c : cases) {
    SheetRuleList list(c.kind);
    EXPECT_EQ(addAll(list, parse(c.entries)), c.added) << c.name;
    // Read before take(), while the list still holds its entries. No limits are given here, so
    // nothing may be refused.
    EXPECT_EQ(list.leftOut(), 0u) << c.name;
    EXPECT_EQ(list.take().dump(-1), parse(c.expected).dump(-1)) << c.name;

    // Lent instead of copied, the entries make the same list: each kept one is the entry itself (but
    // one whose priority the list writes out), with the ranges joined to it beside it.
    const Json entries = parse(c.entries);
    // A lent entry is referred to, not copied, so `entries` has to outlive this list.
    SheetRuleList lent(c.kind);
    std::vector<Added> added;
    for (const Json& entry : entries.elements()) added.push_back(lent.lend(entry));
    EXPECT_EQ(added, c.added) << c.name;
    std::vector<Json> walked;
    lent.forEachEntry([&](const Json& entry, const std::vector<Json>* ranges) {
      const auto& offered = entries.elements();
      // Addresses are compared, not contents, since a copy would have the same text.
      const bool itself = std::any_of(offered.begin(), offered.end(), [&](const Json& e) { return &e == &entry; });
      const bool copied =
          std::any_of(offered.begin(), offered.end(), [&](const Json& e) { return e.dump(-1) == entry.dump(-1); });
      // An entry whose text equals an offered one must be that very object. One that matches none
      // of them is allowed, because writing out its priority requires a changed copy.
      EXPECT_TRUE(itself || !copied) << c.name << ": " << entry.dump(-1);
      Json& copy = walked.emplace_back(entry);
      // The pointer is null if nothing was joined. Otherwise it holds the complete range list, the
      // entry's own included, so it replaces "ranges" instead of being appended.
      if (ranges != nullptr) copy.set("ranges", Json(*ranges));
    });
    EXPECT_EQ(Json(std::move(walked)).dump(-1), parse(c.expected).dump(-1)) << c.name;
    // Walking the entries leaves the list intact, so take() still returns the same result
    // afterwards.
    EXPECT_EQ(lent.take().dump(-1), parse(c.expected).dump(-1)) << c.name;
  }
}

TEST(SheetRuleList, InTheOrderRulesApplyAnyRuleJoinsTheOneBefore) {
  // The third argument declares that rules arrive in the order they apply. Differing priorities
  // then no longer keep neighbours apart: A2 with priority 2 joins A1 with priority 1. A4 does
  // not, because the date rule between them would change its turn.
  SheetRuleList list(Kind::ConditionalFormats, {}, true);
  const Json rules = parse(R"([{"ranges":["A1"],"type":"text","values":["a"],"priority":1},
      {"ranges":["A2"],"type":"text","values":["a"],"priority":2}, {"ranges":["A3"],"type":"date","priority":3},
      {"ranges":["A4"],"type":"text","values":["a"],"priority":4}, {"ranges":["A1"],"type":"text","values":["a"],"priority":5}])");
  EXPECT_EQ(addAll(list, rules), (std::vector<Added>{Added::Stored, Added::Shared, Added::Stored, Added::Stored,
                                                      Added::Duplicate}));
  EXPECT_EQ(list.take().dump(-1), parse(R"([{"ranges":["A1","A2"],"type":"text","values":["a"],"priority":1},
      {"ranges":["A3"],"type":"date","priority":3}, {"ranges":["A4"],"type":"text","values":["a"],"priority":4}])")
                                      .dump(-1));
}

TEST(SheetRuleList, PastTheLimitsTheRestIsLeftOut) {
  // Two entries and four ranges are allowed. The first two entries use three ranges; the fourth
  // offers A3 and A1, of which only A3 is new, and that fills the last place.
  SheetRuleList list(Kind::Validations, SheetRuleLimits{2, 4});
  const Json entries = parse(R"([{"ranges":["A1","A2"],"rule":{"type":"whole"}}, {"ranges":["B1"],"rule":{"type":"list"}},
      {"ranges":["C1"],"rule":{"type":"date"}}, {"ranges":["A3","A1"],"rule":{"type":"whole"}},
      {"ranges":["A4","A5"],"rule":{"type":"whole"}}, {"ranges":["A2"],"rule":{"type":"whole"}}])");
  // The third kind is one entry too many, the last join two ranges too many; a copy costs nothing.
  EXPECT_EQ(addAll(list, entries), (std::vector<Added>{Added::Stored, Added::Stored, Added::LeftOut, Added::Shared,
                                                        Added::LeftOut, Added::Duplicate}));
  // Refused entries are counted, not their ranges: the date rule and the one over A4 and A5.
  EXPECT_EQ(list.leftOut(), 2u);
  EXPECT_EQ(list.rangesLeft(), 0u);
  EXPECT_EQ(list.take().dump(-1),
            R"([{"ranges":["A1","A2","A3"],"rule":{"type":"whole"}},{"ranges":["B1"],"rule":{"type":"list"}}])");
}

TEST(SheetRuleList, RangesGivenApartAreCopiedInOnlyWhenKept) {
  SheetRuleList list(Kind::ConditionalFormats);
  // "ranges" is null because the real ranges come through the second argument of add(). They take
  // its place in the stored entry, and the key keeps its position in the output. B2 occurs in both
  // lists and is stored once.
  const Json rule = parse(R"({"id":"cf1","ranges":null,"type":"date","priority":1})");
  const Json first = parse(R"(["A1","B2"])");
  const Json second = parse(R"(["B2","C3"])");
  EXPECT_EQ(list.add(rule, &first), Added::Stored);
  EXPECT_EQ(list.add(rule, &second), Added::Shared);
  EXPECT_EQ(list.add(rule, &first), Added::Duplicate);
  EXPECT_EQ(list.take().dump(-1), R"([{"id":"cf1","ranges":["A1","B2","C3"],"type":"date","priority":1}])");
}

// What every cell shows must not change when a list is gathered: random lists of rules over a small
// sheet, evaluated cell by cell before and after.
class GatheredRules : public ::testing::Test {
 protected:
  // The cells mix texts and small numbers so that comparisons, text rules and rankings all find
  // matches and misses: A1 is (7 + 3) % 9 = 1, and B1 is the text "c". Row 5 and column E stay
  // empty.
  GatheredRules() : book("libro") {
    // The workbook owns the sheet; this pointer is valid only while `book` exists.
    sheet = book.addSheet("Hoja1").value();
    const char* texts[] = {"a", "ba", "c", "A"};
    for (std::int32_t row = 1; row <= 4; ++row) {
      for (std::int32_t col = 1; col <= 4; ++col) {
        if ((row + col) % 3 == 0) {
          sheet->setCell(row, col, model::Cell::text(texts[(row * col) % 4]));
        } else {
          sheet->setCell(row, col, model::Cell::number((row * 7 + col * 3) % 9, 0));
        }
      }
    }
  }

  // Every cell of A1:E5 as text: what the rules give it.
  std::string shown(const Json& rules) {
    sheet->conditionalFormatting = rules;
    // A new slot for each call, since a cache filled under the previous rules would answer for the
    // wrong list. Within a call all 25 cells share it.
    std::unique_ptr<CfCache> slot;
    std::string out;
    for (std::int32_t row = 1; row <= 5; ++row) {
      for (std::int32_t col = 1; col <= 5; ++col) {
        // Whether a cell is covered at all is recorded separately, so a gathered list that loses a
        // range is noticed even where the rule had no visible effect.
        out += hasConditionalFormatAt(*sheet, row, col, slot) ? "+" : "-";
        const auto result = evaluateConditionalFormats(*sheet, &book, row, col, slot, clock);
        if (!result) {
          out += "none;";
          continue;
        }
        const CfFormat& f = result->format;
        // Bold has three states: unset, on and explicitly off. The last can override another rule,
        // so it must not look the same as unset.
        out += f.fill.value_or("") + "," + f.fontColor.value_or("") + "," + (f.bold ? (*f.bold ? "b" : "-b") : "") + ",";
        if (result->dataBar) out += "bar" + std::to_string(result->dataBar->value);
        out += "," + result->scaleColor.value_or("");
        if (result->icon) out += ",icon" + std::to_string(result->icon->index);
        out += ";";
      }
    }
    return out;
  }

  model::Workbook book;
  model::Sheet* sheet = nullptr;
  std::function<core::LocalTime()> clock = test::fixedClock(core::LocalTime{2025, 1, 5, 0, 10, 30, 0});
};

TEST_F(GatheredRules, EveryCellShowsWhatItShowedBefore) {
  // The bodies mix rules that may join with rules that depend on their whole range or on a
  // relative formula. The first two differ only in stopIfTrue, so taking them for copies would
  // change which later rules still apply.
  const std::vector<std::string> bodies = {
      R"("type":"cellIs","operator":"gt","values":[3],"format":{"fill":"#FF0000"})",
      R"("type":"cellIs","operator":"gt","values":[3],"format":{"fill":"#FF0000"},"stopIfTrue":true)",
      R"("type":"cellIs","operator":"lt","values":["5"],"format":{"fill":"#00FF00","bold":true})",
      R"("type":"cellIs","operator":"gt","values":["=A1"],"format":{"fill":"#0000FF"})",
      R"("type":"text","values":["a"],"format":{"fontColor":"#123456","bold":false})",
      R"("type":"unique","format":{"fill":"#FFFF00"})",
      R"("type":"top10","rank":2,"format":{"fill":"#00FFFF"})",
      R"("type":"colorScale")",
      R"("type":"dataBar")",
      R"("type":"iconSet","icons":{"set":"arrows"})",
  };
  // Several ranges overlap, so the order of the rules shows in the result. "zz" is not a range.
  const std::vector<std::string> ranges = {R"("A1")", R"("A2:B3")", R"("B1:D2")", R"("C3")", R"("A1:D4")",
                                           R"("D4")", R"("zz")", R"("B2")"};
  // The last two choices, no priority and 0, make a rule's place in the list matter, which
  // dropping copies would otherwise shift.
  const std::vector<std::string> priorities = {R"(,"priority":1)", R"(,"priority":2)", R"(,"priority":3)", "",
                                               R"(,"priority":0)"};
  // The seed is fixed, and the standard defines the numbers this generator yields. Taking them
  // modulo the size, not through a distribution, gives the same lists with any standard library,
  // so a failing round can be repeated.
  std::mt19937 random(62);
  const auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  for (int round = 0; round < 300; ++round) {
    // Few bodies a round, so that copies and neighbours alike are common.
    const std::vector<std::string> few = {pick(bodies), pick(bodies)};
    std::string text = "[";
    for (int i = 0; i < 10; ++i) {
      if (i > 0) text += ',';
      std::string over = pick(ranges);
      // About a third of the rules get a second range, which may be the same one again.
      if (random() % 3 == 0) over += "," + pick(ranges);
      text += R"({"ranges":[)" + over + "]," + pick(few) + pick(priorities) + "}";
    }
    const Json rules = parse(text + "]");
    // Evaluated before gathering; both ways of gathering below are held against this one text.
    const std::string before = shown(rules);

    SheetRuleList inSheetOrder(Kind::ConditionalFormats);
    for (const Json& rule : rules.elements()) inSheetOrder.add(rule);
    EXPECT_EQ(shown(inSheetOrder.take()), before) << text;

    // As a writer gathers them: in the order they apply, numbered in that order afterwards.
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      // Without a priority a rule sorts by its place counted from 1, so the third rule sorts as 3.
      order.emplace_back(numberOr(rules.at(i).find("priority"), static_cast<double>(i) + 1), i);
    }
    // The sort has to be stable: rules of equal priority apply in list order, and swapping two of
    // them could change what a cell shows.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Passing true is correct only because the rules are added in sorted order.
    SheetRuleList sorted(Kind::ConditionalFormats, {}, true);
    for (const auto& [priority, index] : order) sorted.add(rules.at(index));
    Json written = sorted.take();
    // Entries joined across priorities keep the first one's number, and missing priorities would
    // now refer to new places. Numbering from 1 makes the order of the list the order in which the
    // rules apply.
    for (std::size_t i = 0; i < written.size(); ++i) written.arrayElements()[i].set("priority", Json(i + 1));
    EXPECT_EQ(shown(written), before) << text;
  }
}

}  // namespace
}  // namespace brivane::edit
