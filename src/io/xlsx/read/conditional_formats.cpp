// The second stage of the conditional-format import: a rule record mapped onto the model's rule Json.
// The model's data bars, colour scales and icon sets are simpler than the file's; what they cannot
// hold is approximated and said so once.
#include "io/xlsx/read/conditional_formats.h"

#include <cmath>
#include <utility>

#include "io/xlsx/read/rule_text.h"

namespace brivane::io {

namespace {

using core::Json;

// A member of the wrong kind counts as missing. The fallback is a static object, so the returned
// reference is valid in both cases and callers can chain lookups without a null test; otherwise it
// refers into `record`, which must outlive it.
const Json& objectMember(const Json& record, std::string_view key) {
  static const Json empty = Json::object();
  const Json* member = record.find(key);
  return member != nullptr && member->kind() == Json::Kind::Object ? *member : empty;
}

// The array counterpart of objectMember, with the same static fallback: callers can take the size
// or loop without asking whether the member exists.
const std::vector<Json>& arrayMember(const Json& record, std::string_view key) {
  static const std::vector<Json> empty;
  const Json* member = record.find(key);
  return member != nullptr && member->kind() == Json::Kind::Array ? member->elements() : empty;
}

// An empty text counts as missing, so the fallback also replaces a member that is present but
// blank.
std::string textOr(const Json& object, std::string_view key, std::string_view fallback) {
  std::string text = stringMember(object, key);
  return text.empty() ? std::string(fallback) : text;
}

// False when the rule is refused.
bool mapCellIs(const Json& record, Json& rule) {
  // All checks come before the first write, so a refused rule is left as it was. "between" with
  // one formula is refused, as is an operator that cellIsOperatorFromXlsx answers with an empty
  // text; formulas beyond the needed one or two are ignored.
  const std::string op = textOr(record, "operator", "greaterThan");
  const std::string mapped = cellIsOperatorFromXlsx(op);
  const std::size_t needed = mapped == "between" || mapped == "notBetween" ? 2 : 1;
  const std::vector<Json>& formulas = arrayMember(record, "formulas");
  if (mapped.empty() || formulas.size() < needed) return false;
  Json values = Json::array();
  for (std::size_t i = 0; i < needed; ++i) values.pushBack(valueFromFormulaText(formulas[i].asString("")));
  rule.set("type", "cellIs");
  rule.set("operator", mapped);
  rule.set("values", std::move(values));
  return true;
}

// The last return stands for "endsWith": mapType calls this only for the four text types, so a
// fifth one added there needs its own line here.
std::string_view textOperator(std::string_view type) {
  if (type == "containsText") return "contains";
  if (type == "notContainsText") return "notContains";
  if (type == "beginsWith") return "begins";
  return "ends";
}

// True when the bar is only approximated.
bool mapDataBar(const Json& record, Json& rule) {
  const Json* bar = record.find("dataBar");
  // With no bar to read, the rule is still kept, as a bar in the default colour, and reported as
  // approximate.
  if (bar == nullptr || bar->kind() != Json::Kind::Object) {
    rule.set("type", "dataBar");
    rule.set("bar", Json{{"color", kDefaultDataBarColor}, {"gradient", true}});
    return true;
  }
  // The record carries nothing about the fill style, so `gradient` is set to true for each bar.
  Json out{{"color", textOr(*bar, "color", kDefaultDataBarColor)}, {"gradient", true}};
  bool approximate = false;
  // Maps one end of the bar. A "num" end with a readable number is written under `name`; an
  // automatic end is expressed by leaving the key out, which loses nothing. Any other type, or a
  // "num" without a number, also leaves the key out but marks the bar approximate. For example, a
  // lower end "num" with 5 gives min 5, while an upper end "percent" with 90 gives no max and a
  // warning.
  const auto end = [&](std::string_view typeKey, std::string_view valueKey, std::string_view name,
                       std::string_view automatic) {
    const std::string type = textOr(*bar, typeKey, name);
    if (type == "num") {
      if (const std::optional<double> value = numberFromJsonText((*bar)[valueKey])) {
        out.set(name, *value);
      } else {
        approximate = true;
      }
    } else if (type != name && type != automatic) {
      approximate = true;
    }
  };
  end("minType", "minVal", "min", "autoMin");
  end("maxType", "maxVal", "max", "autoMax");
  rule.set("type", "dataBar");
  rule.set("bar", std::move(out));
  return approximate;
}

// The model takes two or three colours and no thresholds of its own, so the result is exact only
// for a scale running from "min" to "max" whose middle, if it has one, lies at 50.
bool mapColorScale(const Json& record, Json& rule) {
  const std::vector<Json>& points = arrayMember(objectMember(record, "colorScale"), "points");
  const std::size_t count = points.size();
  rule.set("type", "colorScale");
  bool approximate = count != 2 && count != 3;
  // With fewer than two points there is no scale to build: the rule keeps its type, gets no
  // "scale" member and is reported as approximate.
  if (count >= 2) {
    // Longer scales are reduced to first, middle and last: five points keep indexes 0, 2 and 4,
    // and four keep 0, 2 and 3.
    const std::vector<std::size_t> chosen =
        count == 2 ? std::vector<std::size_t>{0, 1} : std::vector<std::size_t>{0, count / 2, count - 1};
    Json colors = Json::array();
    for (std::size_t i : chosen) colors.pushBack(textOr(points[i], "color", "#FFFFFF"));
    Json scale{{"colors", std::move(colors)}};
    // The middle of the values' spread and their median are both 50: writers keep which it was.
    if (count == 3 && stringMember(points[1], "type") == "percentile") scale.set("midType", "percentile");
    rule.set("scale", std::move(scale));
  }
  // The zero test must come first, because front() and back() are undefined on an empty vector.
  if (count == 0 || stringMember(points.front(), "type") != "min" || stringMember(points.back(), "type") != "max") {
    approximate = true;
  }
  if (count == 3) {
    const Json& middle = points[1];
    const std::string type = stringMember(middle, "type");
    const std::optional<double> value = numberFromJsonText(middle["val"]);
    // Only a percent or percentile of 50 matches the model's middle. A "num" of 50 is a cell
    // value, not a position, and so is approximate, as is a middle with no readable number.
    if (!((type == "percentile" || type == "percent") && value && *value == 50)) approximate = true;
  }
  return approximate;
}

// Approximate here means another icon set than the file's, or thresholds that don't split the
// range evenly. The rule is written in either case, with the nearest family.
bool mapIconSet(const Json& record, Json& rule) {
  const Json& icons = objectMember(record, "iconSet");
  const IconSetFamily family = iconSetFromXlsx(textOr(icons, "set", "3TrafficLights1"));
  bool approximate = !family.exact;
  const std::vector<Json>& points = arrayMember(icons, "points");
  const double count = static_cast<double>(points.size());
  // With no points the loop doesn't run, so the division by `count` never meets zero. An inexact
  // family skips it too, the answer being settled already.
  for (std::size_t i = 0; i < points.size() && !approximate; ++i) {
    const std::optional<double> value = numberFromJsonText(points[i]["val"]);
    // The even band for this icon, as a whole percent: three icons give 0, 33 and 67, five give 0,
    // 20, 40, 60 and 80. The tolerance of 0.5 lets a file write 33.33 for 33, while 30 makes the
    // rule approximate.
    const double band = std::round(static_cast<double>(i) * 100.0 / count);
    if (stringMember(points[i], "type") != "percent" || !value || std::fabs(*value - band) > 0.5) approximate = true;
  }
  rule.set("type", "iconSet");
  rule.set("icons", Json{{"set", family.family}, {"reversed", boolMember(icons, "reverse")}});
  return approximate;
}

// The type-specific members; false when the rule is dropped (its warning added).
bool mapType(const Json& record, const std::string& type, Json& rule, XlsxWarningList& warnings) {
  // The fallback for rules whose own attributes are missing or not known: the first formula
  // expresses the condition, so the rule survives as a formula rule. Without a formula it is
  // dropped, and the warning is added here, so callers must not add another.
  const auto formulaOrDrop = [&](std::string_view name) {
    if (setFormulaRule(record, rule)) return true;
    leaveOutUnreadRule(warnings, name);
    return false;
  };
  if (type == "cellIs") {
    if (mapCellIs(record, rule)) return true;
    // The operator is added to the name so that the warning tells which comparison was lost:
    // "between" with a single formula is reported as "cellIs/between".
    const std::string op = stringMember(record, "operator");
    leaveOutUnreadRule(warnings, op.empty() ? std::string("cellIs") : "cellIs/" + op);
    return false;
  }
  // These types have no rule kind of their own in the model and are expressed entirely by their
  // formula.
  if (isOneOf(type, {"expression", "containsBlanks", "notContainsBlanks", "containsErrors", "notContainsErrors"})) {
    return formulaOrDrop(type);
  }
  if (isOneOf(type, {"containsText", "notContainsText", "beginsWith", "endsWith"})) {
    const Json* text = record.find("text");
    if (text == nullptr || text->kind() != Json::Kind::String) return formulaOrDrop(type);
    rule.set("type", "text");
    rule.set("operator", textOperator(type));
    rule.set("values", Json(std::vector<Json>{*text}));
    return true;
  }
  if (type == "timePeriod") {
    const std::string period = stringMember(record, "timePeriod");
    // The listed periods have the same names in the file and the model, so the text is passed on
    // unchanged. Another period goes through the formula instead.
    if (!isOneOf(period, {"today", "yesterday", "tomorrow", "last7Days", "thisWeek", "lastWeek", "nextWeek",
                          "thisMonth", "lastMonth", "nextMonth"})) {
      return formulaOrDrop(type);
    }
    rule.set("type", "date");
    rule.set("operator", period);
    return true;
  }
  if (type == "duplicateValues" || type == "uniqueValues") {
    rule.set("type", type == "duplicateValues" ? "duplicates" : "unique");
    return true;
  }
  if (type == "top10") {
    const Json& rank = record["rank"];
    rule.set("type", "top10");
    rule.set("rank", rank.kind() == Json::Kind::Number ? rank : Json(10));
    if (boolMember(record, "percent")) rule.set("percent", true);
    if (boolMember(record, "bottom")) rule.set("bottom", true);
    return true;
  }
  if (type == "aboveAverage") {
    const Json& above = record["above"];
    rule.set("type", "aboveAverage");
    // Only a stored false means below average; a value of another kind counts as above, the same
    // default the first stage uses.
    rule.set("above", !(above.kind() == Json::Kind::Bool && !above.asBool(true)));
    if (boolMember(record, "equalAverage")) rule.set("equal", true);
    // The rule is kept without its number of deviations, so one for two deviations above the
    // average becomes a plain above-average rule, with a warning.
    if (record.find("stdDev") != nullptr) warnings.add(cfApproximateWarning(type));
    return true;
  }
  bool approximate = false;
  if (type == "dataBar") {
    approximate = mapDataBar(record, rule);
  } else if (type == "colorScale") {
    approximate = mapColorScale(record, rule);
  } else if (type == "iconSet") {
    approximate = mapIconSet(record, rule);
  } else {
    // Reached only by a type that isKnownType does not list, so not by records that readXlsxCfRule
    // returned.
    leaveOutUnreadRule(warnings, type);
    return false;
  }
  if (approximate) warnings.add(cfApproximateWarning(type));
  return true;
}

}  // namespace

// The match is exact, including case. The empty result is the signal on which mapCellIs refuses
// the rule, so a new operator needs its pair in this table to be imported.
std::string cellIsOperatorFromXlsx(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kOperators[] = {
      {"greaterThan", "gt"},   {"lessThan", "lt"}, {"greaterThanOrEqual", "gte"}, {"lessThanOrEqual", "lte"},
      {"equal", "eq"},         {"notEqual", "neq"}, {"between", "between"},       {"notBetween", "notBetween"}};
  for (const auto& [file, model] : kOperators) {
    if (text == file) return std::string(model);
  }
  return {};
}

// The four sets with an exact counterpart are matched by full name first; the rest are sorted into
// a family by a part of their name and marked inexact. "3Arrows" and "5ArrowsGray" become
// "arrows", "5Quarters" and "3Stars" become "ratings", and a name with no known part, such as
// "3Signs", becomes "traffic".
IconSetFamily iconSetFromXlsx(std::string_view name) {
  if (name.empty() || name == "3TrafficLights1") return {"traffic", true};
  if (name == "5Arrows") return {"arrows", true};
  if (name == "3Flags") return {"flags", true};
  if (name == "5Rating") return {"ratings", true};
  const auto has = [&](std::string_view part) { return name.find(part) != std::string_view::npos; };
  if (name.size() >= 6 && has("Arrows")) return {"arrows", false};
  if ((name.size() >= 6 && has("Rating")) || (name.size() >= 8 && has("Quarters"))) return {"ratings", false};
  if (name.size() < 5) return {"traffic", false};
  if (has("Stars") || has("Boxes")) return {"ratings", false};
  if (has("Flags")) return {"flags", false};
  return {"traffic", false};
}

Json cfFormatFromDxf(const Json& style) {
  Json format = Json::object();
  if (style.kind() != Json::Kind::Object) return format;
  const Json& fill = objectMember(style, "fill");
  const std::string fillColor = stringMember(fill, "color");
  // A fill of type "none" paints nothing, so a colour left in it is not taken over.
  if (!fillColor.empty() && stringMember(fill, "type") != "none") format.set("fill", fillColor);
  const Json& font = objectMember(style, "font");
  const std::string fontColor = stringMember(font, "color");
  if (!fontColor.empty()) format.set("fontColor", fontColor);
  for (std::string_view flag : {"bold", "italic", "underline"}) {
    const Json& value = font[flag];
    // An explicit false is copied as well, which keeps a style that turns bold off apart from one
    // that doesn't mention it.
    if (value.kind() == Json::Kind::Bool) format.set(flag, value);
  }
  const Json& border = objectMember(style, "border");
  // One side that isn't null is enough for the border to be copied whole, null sides included. A
  // border with only null sides sets nothing, so the format can still come out empty.
  for (const auto& [side, value] : border.members()) {
    if (value.kind() != Json::Kind::Null) {
      format.set("border", border);
      break;
    }
  }
  return format;
}

std::string firstFormulaText(const Json& record) {
  const std::vector<Json>& formulas = arrayMember(record, "formulas");
  if (formulas.empty() || formulas.front().kind() != Json::Kind::String) return {};
  return formulas.front().stringValue();
}

bool setFormulaRule(const Json& record, Json& rule) {
  const std::string formula = firstFormulaText(record);
  if (formula.empty()) return false;
  rule.set("type", "formula");
  // The record holds the formula without its equals sign, which the model's rule needs: "A1>5" is
  // stored as "=A1>5".
  rule.set("formula", "=" + formula);
  return true;
}

std::string cfApproximateWarning(std::string_view name) {
  return "Regla de formato condicional de tipo \"" + std::string(name) + "\" importada de forma aproximada";
}

// Shared by both stages: the first calls it for a type it doesn't know, the second for a rule that
// mapType refuses. Rules that are kept but simplified use cfApproximateWarning instead.
void leaveOutUnreadRule(XlsxWarningList& warnings, std::string_view name) {
  warnings.leaveOut(LeftOut::inSheet(LeftOut::Kind::ConditionalFormats, {}),
                    "Regla de formato condicional de tipo \"" + std::string(name) + "\" no soportada: descartada");
}

std::optional<Json> xlsxCfRuleToModel(const Json& record, std::int64_t defaultPriority, XlsxWarningList& warnings) {
  Json ranges = rangesJson(stringMember(record, "range"));
  // A record without usable ranges is dropped before its type is mapped, so no warning is added
  // for it here.
  if (ranges.empty()) return std::nullopt;
  return xlsxCfRuleToModel(record, std::move(ranges), defaultPriority, warnings);
}

std::optional<Json> xlsxCfRuleToModel(const Json& record, Json ranges, std::int64_t defaultPriority,
                                      XlsxWarningList& warnings) {
  if (record.kind() != Json::Kind::Object) return std::nullopt;
  Json rule = Json::object();
  rule.set("ranges", std::move(ranges));  // a braced object would copy the list
  const std::string type = stringMember(record, "type");
  // On refusal the partly filled rule is discarded whole, so the mapping functions need not undo
  // what they have set; mapType has already added the warning.
  if (!mapType(record, type, rule, warnings)) return std::nullopt;
  // These three draw their look from the bar, scale or icons, so a differential style on them is
  // not carried over.
  if (!isOneOf(type, {"dataBar", "colorScale", "iconSet"})) {
    Json format = cfFormatFromDxf(record["style"]);
    if (!format.empty()) rule.set("format", std::move(format));
  }
  const Json& priority = record["priority"];
  rule.set("priority", priority.kind() == Json::Kind::Number ? priority : Json(defaultPriority));
  if (boolMember(record, "stopIfTrue")) rule.set("stopIfTrue", true);
  return rule;
}

}  // namespace brivane::io
