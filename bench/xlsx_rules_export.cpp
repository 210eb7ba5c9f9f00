// The rule texts of one sheet at volume: 10,000 conditional formats of every kind (seeded mix, with
// their differential formats) and 10,000 validations, converted and written by buildSheetRulesXml.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "io/xlsx/warning_list.h"
#include "io/xlsx/write/sheet_parts.h"
#include "io/xlsx/write/sheet_rules.h"
#include "io/xlsx/write/styles.h"

namespace {

using brivane::core::Json;
using namespace brivane::io;

// Builds two JSON arrays of equal length once, ahead of the timed loop, and then times only their
// conversion into worksheet XML. Each pass starts from an empty style table and an empty warning
// list, so nothing registered by one pass shortens the next. The generators use fixed seeds, which
// keeps the input the same from run to run.
constexpr int kRules = 10'000;

// The result is unwrapped without a check, so the text has to be valid JSON; the callers pass only
// the literal shapes below.
Json parsed(const std::string& text) { return Json::parse(text).value(); }

Json seededRules() {
  const char* shapes[] = {
      R"j({"type":"cellIs","operator":"between","values":[1,"15/01/2024"],"format":{"bold":true}})j",
      R"j({"type":"text","operator":"contains","values":["abc"],"format":{"fill":"#FF0000"}})j",
      R"j({"type":"date","operator":"lastWeek","format":{"fontColor":"#00FF00"}})j",
      R"j({"type":"top10","rank":5,"percent":true})j",
      R"j({"type":"formula","formula":"=SUMA($A$1:A1)>10","format":{"italic":true,"border":"#000000"}})j",
      R"j({"type":"colorScale"})j",
      R"j({"type":"dataBar","bar":{"min":0.5}})j",
      R"j({"type":"iconSet","icons":{"set":"traffic"}})j",
      R"j({"type":"iconSet","icons":{"set":"stars"}})j",
  };
  std::mt19937 random(7);
  std::vector<Json> rules;
  for (int i = 0; i < kRules; ++i) {
    // Parsing the shape again for each rule gives it a tree of its own, so the set calls below
    // don't touch other rules.
    Json rule = parsed(shapes[random() % std::size(shapes)]);
    // Rows run from 1 to 1000 and each range spans 21 rows of three columns, e.g. 980 gives
    // B980:D1000, so many ranges overlap.
    const int row = static_cast<int>(random() % 1000) + 1;
    rule.set("ranges", Json(std::vector<Json>{Json("B" + std::to_string(row) + ":D" + std::to_string(row + 20))}));
    // Only 500 priorities (0 to 499) exist for 10,000 rules, so ties are certain to occur.
    rule.set("priority", Json(static_cast<double>(random() % 500)));
    rules.push_back(std::move(rule));
  }
  return Json(std::move(rules));
}

Json seededValidations() {
  const char* shapes[] = {
      R"j({"rule":{"type":"list","list":"Sí; No; Quizá"}})j",
      R"j({"rule":{"type":"whole","operator":"greaterOrEqual","v1":10,"inputMessage":"Un número"}})j",
      R"j({"rule":{"type":"date","v1":"15/03/2024","v2":"15/03"}})j",
      R"j({"rule":{"type":"custom","formula":"=Y(A1>0;A1<10)"}})j",
      R"j({"rule":{"type":"decimal","operator":"lessThan","v1":"1,5","errorStyle":"info","errorMessage":"No"}})j",
  };
  std::mt19937 random(9);
  std::vector<Json> validations;
  for (int i = 0; i < kRules; ++i) {
    Json validation = parsed(shapes[random() % std::size(shapes)]);
    // Each validation gets one cell of its own, E1 to E10000, so equal rules still differ in their
    // range.
    validation.set("ranges", Json(std::vector<Json>{Json("E" + std::to_string(i + 1))}));
    validations.push_back(std::move(validation));
  }
  return Json(std::move(validations));
}

void BM_SheetRulesXml(benchmark::State& state) {
  const Json rules = seededRules();
  const Json validations = seededValidations();
  // Returns one constant time, so rules that depend on the current date are converted alike on
  // every run.
  const auto clock = [] { return brivane::core::LocalTime{2025, 6, 1, 0, 12, 0, 0}; };
  std::size_t bytes = 0;
  for (auto _ : state) {
    XlsxStyles styles;
    XlsxWarningList warnings;
    SheetRulesXml xml = buildSheetRulesXml(rules, validations, Json("A1:D10"), styles, &warnings, clock);
    bytes = xml.conditionalFormatting.size() + xml.dataValidations.size();
    benchmark::DoNotOptimize(xml);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SheetRulesXml)->Unit(benchmark::kMillisecond);

}  // namespace
