// The per-render conditional-format cache: loading and sorting a sheet's rules, and the bounded
// walk over a rule's cells that feeds the range statistics and the duplicate counts.
#include "edit/cf_cache.h"

#include "core/number_text.h"
#include "edit/lower_utf8.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

namespace brivane::edit {

namespace {

using model::Cell;

// Visits the stored cells among the first positions of each of the rule's areas, clipped to the
// used range, spending at most kCfWalkBudget positions in all; overlapping areas count twice. The
// store yields only the cells it holds, in row-major order, so a whole column over a small sheet
// costs its cells, not its positions.
template <class Visit>
void walkRuleCells(const model::Sheet& sheet, const CfRule& rule, Visit&& visit) {
  const std::optional<core::Range> used = sheet.usedRange();
  if (!used) return;
  std::int64_t budget = kCfWalkBudget;
  for (const core::Range& area : rule.areas) {
    if (budget < 1) break;
    const core::Range clipped{std::max(area.r1, used->r1), std::max(area.c1, used->c1),
                              std::min(area.r2, used->r2), std::min(area.c2, used->c2)};
    if (clipped.r1 > clipped.r2 || clipped.c1 > clipped.c2) continue;
    const std::int64_t width = std::int64_t{clipped.c2} - clipped.c1 + 1;
    const std::int64_t positions = (std::int64_t{clipped.r2} - clipped.r1 + 1) * width;
    const std::int64_t n = std::min(budget, positions);
    // The first n positions end in this row; n <= positions keeps it inside the clipped area.
    const auto lastRow = static_cast<std::int32_t>(clipped.r1 + (n - 1) / width);
    sheet.peekEachCellIn(core::Range{clipped.r1, clipped.c1, lastRow, clipped.c2},
                        [&](std::int32_t row, std::int32_t col, const Cell& cell) {
                          if ((std::int64_t{row} - clipped.r1) * width + (col - clipped.c1) < n) visit(cell);
                        });
    budget -= n;
  }
}

}  // namespace

std::unique_ptr<CfCache> CfCache::create() { return std::make_unique<CfCache>(); }

CfCache& CfCache::get(std::unique_ptr<CfCache>& slot) {
  if (!slot) slot = create();
  return *slot;
}

void CfCache::reset(std::unique_ptr<CfCache>& slot) {
  if (slot) *slot = CfCache();
}

const std::vector<CfRule>& CfCache::rulesFor(const model::Sheet& sheet) {
  if (loaded) return rules;
  loaded = true;
  rules.clear();
  const core::Json& list = sheet.conditionalFormatting;
  const auto& elements = list.elements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const core::Json& element = elements[i];
    if (element.kind() != core::Json::Kind::Object) continue;
    CfRule rule = conditionalRuleFromJson(element);
    if (rule.type.empty()) continue;
    rule.position = i;
    rule.priority = numberOr(element.find("priority"), static_cast<double>(i) + 1);
    for (const std::string& text : rule.ranges) {
      if (auto range = core::tryParseRange(text)) rule.areas.push_back(*range);
    }
    rules.push_back(std::move(rule));
  }
  std::stable_sort(rules.begin(), rules.end(),
                   [](const CfRule& a, const CfRule& b) { return a.priority < b.priority; });
  areas.build(rules);
  return rules;
}

const CfRangeStats& CfCache::rangeValues(const model::Sheet& sheet, const CfRule& rule) {
  if (auto it = stats.find(rule.position); it != stats.end()) return it->second;
  CfRangeStats out;
  collectNumbers(sheet, rule, out.values);
  std::sort(out.values.begin(), out.values.end());
  if (!out.values.empty()) {
    out.min = out.values.front();
    out.max = out.values.back();
    double sum = 0;
    for (double v : out.values) sum += v;
    out.mean = sum / static_cast<double>(out.values.size());
  }
  return stats.emplace(rule.position, std::move(out)).first->second;
}

const CfValueCounts& CfCache::countValues(const model::Sheet& sheet, const CfRule& rule) {
  if (auto it = counts.find(rule.position); it != counts.end()) return it->second;
  CfValueCounts out;
  countValueKeys(sheet, rule, out);
  return counts.emplace(rule.position, std::move(out)).first->second;
}

std::optional<double> cellNumber(const model::Cell* cell) {
  if (cell == nullptr) return std::nullopt;
  if (cell->type != model::CellType::Number && cell->type != model::CellType::Date) return std::nullopt;
  // NaN is no number to rank, scale or compare; keeping it out also keeps the sort well defined.
  if (const double* number = std::get_if<double>(&cell->value); number && !std::isnan(*number)) return *number;
  return std::nullopt;
}

void collectNumbers(const model::Sheet& sheet, const CfRule& rule, std::vector<double>& out) {
  walkRuleCells(sheet, rule, [&out](const Cell& cell) {
    if (auto number = cellNumber(&cell)) out.push_back(*number);
  });
}

void countValueKeys(const model::Sheet& sheet, const CfRule& rule, CfValueCounts& counts) {
  walkRuleCells(sheet, rule, [&counts](const Cell& cell) {
    if (auto key = cellValueKey(&cell)) ++counts[std::move(*key)];
  });
}

std::optional<std::string> cellValueKey(const model::Cell* cell) {
  if (cell == nullptr || cell->type == model::CellType::Error) return std::nullopt;
  if (const double* number = std::get_if<double>(&cell->value)) {
    return "n:" + core::numberToString(*number);
  }
  if (const bool* flag = std::get_if<bool>(&cell->value)) {
    return *flag ? std::string("b:true") : std::string("b:false");
  }
  if (const std::string* text = std::get_if<std::string>(&cell->value); text && !text->empty()) {
    return "s:" + formula::toLowerUtf8(*text);
  }
  return std::nullopt;
}

}  // namespace brivane::edit
