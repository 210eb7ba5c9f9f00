/*
 * Checks how the conditional formatting of a sheet is read into a sorted list of rules, and how
 * the cells under a rule's areas are gathered into numbers, statistics and counts of equal values.
 * CfCache keeps what it has worked out: rulesFor reads the sheet's JSON once, and a later change
 * shows only after reset. The walks take the areas in order, skip what lies outside the used range
 * and stop after a shared budget of cells. ruleOver supplies the rules for the walk tests by way
 * of rulesFor.
 */
#include "edit/cf_cache.h"

#include "cf_test_util.h"
#include "edit/lower_utf8.h"

#include <gtest/gtest.h>

namespace brivane::edit {
namespace {

using model::parse;

// Position is the rule's index in the JSON list, so it still identifies a rule after sorting.
std::vector<std::uint64_t> positionsOf(const std::vector<CfRule>& rules) {
  std::vector<std::uint64_t> out;
  for (const CfRule& rule : rules) out.push_back(rule.position);
  return out;
}

// Skipped entries still count towards the position, so the two rules kept are 1 and 5. A rule
// without a priority gets its position plus one, here 2. A type that is not recognised stays in
// the list as Unknown, whereas a missing, empty or non-text type drops the rule.
TEST(CfCache, RuleListSkipsNonObjectsAndTypelessRules) {
  model::Sheet sheet("s1", "Hoja1");
  sheet.conditionalFormatting = parse(R"([5, {"type":"cellIs","ranges":["A1"]}, {"ranges":["A1"]},
      {"type":""}, {"type":7}, {"type":"sparkle","ranges":["B2"]}])");
  auto cache = CfCache::create();
  const auto& rules = cache->rulesFor(sheet);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].position, 1u);
  EXPECT_EQ(rules[0].priority, 2);
  EXPECT_EQ(rules[0].kind, CfKind::CellIs);
  EXPECT_EQ(rules[1].position, 5u);
  EXPECT_EQ(rules[1].kind, CfKind::Unknown);
  EXPECT_TRUE(cache->loaded);
}

TEST(CfCache, SortedByPriorityStably) {
  model::Sheet sheet("s1", "Hoja1");
  sheet.conditionalFormatting = parse(R"([{"type":"a","priority":2}, {"type":"b","priority":1},
      {"type":"c","priority":2}, {"type":"d","priority":0}, {"type":"e","priority":"abc"},
      {"type":"f","priority":"-1"}])");
  auto cache = CfCache::create();
  // The priorities come out as a 2, b 1, c 2, d 4, e 5 and f -1; a and c tie and keep their order
  // in the list.
  const auto& rules = cache->rulesFor(sheet);
  // d falls back to 4 and e to 5; f reads as -1.
  EXPECT_EQ(positionsOf(rules), (std::vector<std::uint64_t>{5, 1, 0, 2, 3, 4}));
  EXPECT_EQ(rules[3].priority, 2);
  EXPECT_EQ(rules[4].priority, 4);
  EXPECT_EQ(rules[5].priority, 5);
}

// A range that cannot be read is passed over without losing its neighbours, and a rule left with
// none stays in the list with no areas. C:C spans all 1048576 rows.
TEST(CfCache, AreasKeepTheRangesThatParse) {
  model::Sheet sheet("s1", "Hoja1");
  sheet.conditionalFormatting = parse(R"([{"type":"cellIs","ranges":["A1:A3","no range","C:C"]},
      {"type":"cellIs","ranges":["??"]}])");
  auto cache = CfCache::create();
  const auto& rules = cache->rulesFor(sheet);
  ASSERT_EQ(rules.size(), 2u);
  ASSERT_EQ(rules[0].areas.size(), 2u);
  EXPECT_EQ(rules[0].areas[0].r1, 1);
  EXPECT_EQ(rules[0].areas[0].r2, 3);
  EXPECT_EQ(rules[0].areas[1].c1, 3);
  EXPECT_EQ(rules[0].areas[1].r2, 1048576);
  EXPECT_TRUE(rules[1].areas.empty());
}

TEST(CfCache, NonArrayListIsEmpty) {
  model::Sheet sheet("s1", "Hoja1");
  sheet.conditionalFormatting = parse(R"({"type":"cellIs"})");
  auto cache = CfCache::create();
  EXPECT_TRUE(cache->rulesFor(sheet).empty());
}

TEST(CfCache, ListIsKeptUntilReset) {
  model::Sheet sheet("s1", "Hoja1");
  sheet.conditionalFormatting = parse(R"([{"type":"cellIs"}])");
  std::unique_ptr<CfCache> slot;
  // Resetting an empty slot must not create a cache; only get does that, and a second get returns
  // the same object.
  CfCache::reset(slot);
  EXPECT_FALSE(slot);
  CfCache& cache = CfCache::get(slot);
  EXPECT_EQ(&CfCache::get(slot), &cache);
  EXPECT_EQ(cache.rulesFor(sheet).size(), 1u);
  sheet.conditionalFormatting = parse(R"([{"type":"cellIs"},{"type":"text"}])");
  // The sheet now has two rules, but the cache does not notice the change and still answers with
  // the one it read.
  EXPECT_EQ(cache.rulesFor(sheet).size(), 1u);
  CfCache::reset(slot);
  // Reset clears the cache in place instead of replacing it, so the reference taken above remains
  // valid.
  EXPECT_EQ(slot.get(), &cache);
  EXPECT_FALSE(cache.loaded);
  EXPECT_EQ(cache.rulesFor(sheet).size(), 2u);
}

// Goes through the JSON form so that the ranges are parsed just as for a sheet's own rules. The
// rule is returned by value because the cache it is read from is a temporary that dies with the
// return statement; at(0) throws if the rule was not accepted.
CfRule ruleOver(std::initializer_list<const char*> ranges) {
  model::Sheet holder;
  core::Json list = core::Json::array();
  core::Json rule = core::Json::object();
  rule.set("type", core::Json("cellIs"));
  core::Json texts = core::Json::array();
  for (const char* r : ranges) texts.pushBack(core::Json(r));
  rule.set("ranges", std::move(texts));
  list.pushBack(std::move(rule));
  holder.conditionalFormatting = std::move(list);
  return CfCache::create()->rulesFor(holder).at(0);
}

TEST(CfCache, WalkStopsAfterTheBudget) {
  model::Sheet sheet("s1", "Hoja1");
  for (std::int32_t row = 1; row <= 300000; ++row) sheet.setCell(row, 1, model::Cell::number(row, 0));
  auto cache = CfCache::create();
  const CfRule rule = ruleOver({"A1:A300000"});
  const CfRangeStats& stats = cache->rangeValues(sheet, rule);
  // 300000 cells are filled but the walk ends after 200000, so the mean is (1 + 200000) / 2 =
  // 100000.5.
  ASSERT_EQ(stats.values.size(), 200000u);
  EXPECT_EQ(stats.min, 1);
  EXPECT_EQ(stats.max, 200000);
  EXPECT_EQ(stats.mean, 100000.5);
  // A second request for the same rule must return the stored statistics, not a new walk's.
  EXPECT_EQ(&cache->rangeValues(sheet, rule), &stats);

  // The budget is shared by the areas in order.
  std::vector<double> numbers;
  // The first area uses 150000 of the budget and leaves 50000 for the second, which therefore ends
  // at row 250000.
  collectNumbers(sheet, ruleOver({"A1:A150000", "A200001:A300000"}), numbers);
  ASSERT_EQ(numbers.size(), 200000u);
  EXPECT_EQ(numbers[149999], 150000);
  EXPECT_EQ(numbers[150000], 200001);
  EXPECT_EQ(numbers.back(), 250000);
}

// A5 and A6 are met once for each area: the sum is 55 + 5 + 6 = 66 over 12 values. The values come
// out sorted, for in walking order the second 5 and 6 would stand at the end.
TEST(CfCache, OverlappingAreasCountTwice) {
  model::Sheet sheet("s1", "Hoja1");
  test::fillColumn(sheet, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  auto cache = CfCache::create();
  const CfRangeStats& stats = cache->rangeValues(sheet, ruleOver({"A1:A10", "A5:A6"}));
  EXPECT_EQ(stats.values, (std::vector<double>{1, 2, 3, 4, 5, 5, 6, 6, 7, 8, 9, 10}));
  EXPECT_EQ(stats.mean, 66.0 / 12);
}

TEST(CfCache, WalkOverASparseSheetKeepsRowMajorOrder) {
  model::Sheet sheet("s1", "Hoja1");
  // The cells are set out of order on purpose: the walk must give A1, B1, A2 whatever the order of
  // insertion, and leave out Z1000, which is outside A:B.
  sheet.setCell(2, 1, model::Cell::number(3, 0));
  sheet.setCell(1, 2, model::Cell::number(2, 0));
  sheet.setCell(1, 1, model::Cell::number(1, 0));
  sheet.setCell(1000, 26, model::Cell::number(9, 0));
  std::vector<double> numbers;
  collectNumbers(sheet, ruleOver({"A:B"}), numbers);
  EXPECT_EQ(numbers, (std::vector<double>{1, 2, 3}));

  // Over every column the budget ends inside row 13: index 12 * 16384 + 3 would be 196611,
  // index 13 * 16384 is past it.
  model::Sheet wide("s2", "Hoja2");
  // This cell stretches the used range to the last column. Without it the rows would be clipped to
  // four cells and the walk would reach row 14 well within the budget, which empty positions use
  // up too.
  wide.setCell(1, 16384, model::Cell::number(1, 0));
  wide.setCell(13, 4, model::Cell::number(2, 0));
  wide.setCell(14, 1, model::Cell::number(3, 0));
  numbers.clear();
  collectNumbers(wide, ruleOver({"1:1048576"}), numbers);
  EXPECT_EQ(numbers, (std::vector<double>{1, 2}));
}

TEST(CfCache, WalkIsClippedToTheUsedRange) {
  model::Sheet empty("s1", "Hoja1");
  std::vector<double> numbers;
  collectNumbers(empty, ruleOver({"A1:C3"}), numbers);
  EXPECT_TRUE(numbers.empty());

  model::Sheet sheet("s2", "Hoja2");
  sheet.setCell(5, 3, model::Cell::number(1, 0));
  sheet.setCell(6, 4, model::Cell::date(45000, 0));
  sheet.setCell(6, 3, model::Cell::text("2", 0));
  // The first area lies wholly outside the used range and adds nothing. In the second the date
  // counts with its serial number 45000, while the text "2" is not taken as a number.
  collectNumbers(sheet, ruleOver({"A1:B4", "C5:D6"}), numbers);
  EXPECT_EQ(numbers, (std::vector<double>{1, 45000}));
}

// The prefix keeps the number 1 and the text "1" apart, and text is lower-cased so that case does
// not matter. Empty text, empty cells, errors and a null cell have no key.
TEST(CfCache, ValueKeys) {
  const std::optional<std::string> none;
  model::Cell error;
  error.type = model::CellType::Error;
  error.value = std::string("#DIV/0!");
  model::Cell textHoldingNumber = model::Cell::text("x", 0);
  textHoldingNumber.value = 2.0;
  const struct {
    model::Cell cell;
    std::optional<std::string> key;
  } cases[] = {
      {model::Cell::text("Abc", 0), "s:abc"},
      {model::Cell::text("ÁRBOL", 0), "s:árbol"},
      {model::Cell::text("", 0), none},
      {model::Cell::number(1, 0), "n:1"},
      {model::Cell::number(1.5, 0), "n:1.5"},
      {model::Cell::text("1", 0), "s:1"},
      {model::Cell::date(45000, 0), "n:45000"},
      {model::Cell::boolean(true, 0), "b:true"},
      {model::Cell::boolean(false, 0), "b:false"},
      {model::Cell::empty(0), none},
      {error, none},
      {textHoldingNumber, "n:2"},  // keyed by the value held, not by the type
  };
  for (const auto& c : cases) EXPECT_EQ(cellValueKey(&c.cell), c.key) << (c.key ? *c.key : "none");
  EXPECT_EQ(cellValueKey(nullptr), none);
}

TEST(CfCache, CountsValueKeys) {
  model::Sheet sheet("s1", "Hoja1");
  sheet.setCell(1, 1, model::Cell::text("Abc", 0));
  sheet.setCell(2, 1, model::Cell::text("abc", 0));
  sheet.setCell(3, 1, model::Cell::number(1, 0));
  sheet.setCell(4, 1, model::Cell::text("1", 0));
  sheet.setCell(5, 1, model::Cell::text("", 0));
  auto cache = CfCache::create();
  const CfValueCounts& counts = cache->countValues(sheet, ruleOver({"A1:A5", "A3"}));
  // Abc and abc share one key. The number 1 is a single cell but reaches 2 because A3 lies in both
  // areas, and the empty text in A5 is not counted.
  EXPECT_EQ(counts, (CfValueCounts{{"s:abc", 2}, {"n:1", 2}, {"s:1", 1}}));
}

TEST(CfCache, LowerUtf8) {
  // Expected texts from python3's str.lower(), which agrees with the simple mapping for these.
  const struct {
    const char* text;
    const char* lower;
  } cases[] = {
      {"ABC xyz 123", "abc xyz 123"},
      {"ÁÉÍÓÚÑÜ", "áéíóúñü"},
      {"ΩΜΕΓΑ", "ωμεγα"},
      {"ДОМ", "дом"},
      {"", ""},
      {"a\xFF" "B", "a\xEF\xBF\xBD" "b"},  // a malformed byte becomes U+FFFD
  };
  // The accented, Greek and Cyrillic letters take two bytes each, so a lowering that only knew
  // ASCII would leave them as they were.
  for (const auto& c : cases) EXPECT_EQ(formula::toLowerUtf8(c.text), c.lower) << c.text;
}

}  // namespace
}  // namespace brivane::edit
