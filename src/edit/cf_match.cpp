// Rule tests over stored values: text pieces, periods around today, value counts, rank and mean.
#include "edit/cf_match.h"

#include "core/number_text.h"
#include "edit/lower_utf8.h"
#include "model/date_serial.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace brivane::edit {

namespace {

using core::Json;

// Only the first value counts, and a text starting with "=" is searched for as written, not
// evaluated. No value gives an empty needle, which every text contains, begins and ends with.
std::string needleOf(const CfRule& rule) {
  if (rule.values.empty()) return {};
  const Json& value = rule.values.front();
  switch (value.kind()) {
    case Json::Kind::Bool:
      return value.asBool(false) ? "true" : "false";
    case Json::Kind::Number:
      return formula::toLowerUtf8(core::numberToString(value.asNumber(0)));
    case Json::Kind::String:
      return formula::toLowerUtf8(value.stringValue());
    default:
      return {};
  }
}

// Numbers take the same path as in needleOf, so a cell holding 15 contains the needle 5. An empty
// text is still a text here, unlike in cellValueKey.
std::optional<std::string> cellText(const model::Cell* cell) {
  if (cell == nullptr || cell->type == model::CellType::Error) return std::nullopt;
  if (const std::string* text = std::get_if<std::string>(&cell->value)) return formula::toLowerUtf8(*text);
  if (const double* number = std::get_if<double>(&cell->value)) {
    return formula::toLowerUtf8(core::numberToString(*number));
  }
  if (const bool* flag = std::get_if<bool>(&cell->value)) return std::string(*flag ? "true" : "false");
  return std::nullopt;
}

}  // namespace

bool matchText(const CfContext&, const CfRule& rule, const model::Cell* cell) {
  const std::string_view op = rule.operatorText;
  const std::optional<std::string> text = cellText(cell);
  // Tested before the missing-text exit, so empty and error cells match this operator and no
  // other.
  if (op == "notContains") return !text || text->find(needleOf(rule)) == std::string::npos;
  if (!text) return false;
  const std::string needle = needleOf(rule);
  if (op == "begins" || op == "beginsWith") return text->starts_with(needle);
  if (op == "ends" || op == "endsWith") return text->ends_with(needle);
  // Any operator not named above is treated as "contains".
  return text->find(needle) != std::string::npos;
}

bool matchTimePeriod(const CfContext& ctx, const CfRule& rule, const model::Cell* cell) {
  const std::optional<double> v = cellNumber(cell);
  if (!v) return false;
  // Dropping the time of day lets serial 100.75 equal day 100.
  const double d = std::floor(*v);
  const double today = std::floor(core::serialToday(ctx.clock));
  const core::DateTimeParts now = core::dateTimeFromSerial(today);
  // Days back to the start of the week: weekday 2 gives 0, weekday 1 gives (1 + 5) % 7 = 6.
  const double monday = today - ((now.weekday + 5) % 7);
  const std::string_view op = rule.operatorText;
  if (op == "yesterday") return d == today - 1;
  if (op == "tomorrow") return d == today + 1;
  if (op == "last7Days") return today - 6 <= d && d <= today;
  if (op == "thisWeek") return monday <= d && d < monday + 7;
  if (op == "lastWeek") return monday - 7 <= d && d < monday;
  if (op == "nextWeek") return monday + 7 <= d && d < monday + 14;
  if (op == "thisMonth" || op == "lastMonth" || op == "nextMonth") {
    const core::DateTimeParts day = core::dateTimeFromSerial(d);
    // Counting in months carries over the year end: December seen from January is 12 * -1 + 11 =
    // -1, last month.
    const std::int64_t months =
        12 * (std::int64_t{day.year} - now.year) + (std::int64_t{day.month} - now.month);
    return months == (op == "thisMonth" ? 0 : op == "lastMonth" ? -1 : 1);
  }
  return d == today;
}

bool matchDuplicateOrUnique(const CfContext& ctx, const CfRule& rule, const model::Cell* cell, bool unique) {
  const std::optional<std::string> key = cellValueKey(cell);
  if (!key) return false;
  const CfValueCounts& counts = ctx.cache.countValues(ctx.sheet, rule);
  const auto it = counts.find(*key);
  // A cell past the walk's budget may have a key that was never counted; its 0 makes it neither
  // unique nor duplicate.
  const std::int32_t n = it == counts.end() ? 0 : it->second;
  return unique ? n == 1 : n > 1;
}

bool matchTop10(const CfContext& ctx, const CfRule& rule, const model::Cell* cell) {
  const std::optional<double> v = cellNumber(cell);
  if (!v) return false;
  const std::vector<double>& values = ctx.cache.rangeValues(ctx.sheet, rule).values;
  const auto n = static_cast<double>(values.size());
  if (values.empty()) return false;
  double k = numberOr(&rule.rank, 10);
  // Rounds half up: 10 percent of 25 numbers is 2.5, so 3; of 4 numbers it is 0.4, so 0 and
  // nothing matches.
  if (rule.percent) k = std::floor(k * n / 100 + 0.5);
  k = std::min(std::floor(k), n);  // an infinite rank takes every number
  if (!(k >= 1)) return false;      // zero, negative (-infinity included)
  const auto count = static_cast<std::size_t>(k);
  // The values ascend, so the count-th from either end is the threshold, and ties with it match
  // too: top 1 of 1, 5, 5 marks both fives.
  return rule.bottom ? *v <= values[count - 1] : *v >= values[values.size() - count];
}

bool matchAboveAverage(const CfContext& ctx, const CfRule& rule, const model::Cell* cell) {
  const std::optional<double> v = cellNumber(cell);
  if (!v) return false;
  const CfRangeStats& stats = ctx.cache.rangeValues(ctx.sheet, rule);
  // With no numbers the mean stays 0, and comparing against it would match by sign alone.
  if (stats.values.empty()) return false;
  if (rule.equal) return rule.above ? *v >= stats.mean : *v <= stats.mean;
  return rule.above ? *v > stats.mean : *v < stats.mean;
}

}  // namespace brivane::edit
