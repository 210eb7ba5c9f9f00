// The first stage of the conditional-format import: a `cfRule` element read into a record in the
// file's own names, with its differential style resolved and its formulas translated.
#include "io/xlsx/read/conditional_format_records.h"

#include <utility>

#include "io/xlsx/read/conditional_formats.h"
#include "io/xlsx/read/rule_text.h"
#include "io/xlsx/text_helpers.h"

namespace brivane::io {

namespace {

using core::Json;

// The rule types with a model counterpart, under some condition.
bool isKnownType(std::string_view type) {
  // A listed type only gets a rule its record: mapType can still refuse it, as with an
  // "expression" that has no formula. The names here match the branches of mapType, so a type
  // added to this list alone would fall into that function's last else and be dropped with a
  // warning.
  return isOneOf(type, {"cellIs", "expression", "duplicateValues", "uniqueValues", "containsBlanks", "notContainsBlanks",
                        "containsErrors", "notContainsErrors", "containsText", "notContainsText", "beginsWith",
                        "endsWith", "timePeriod", "top10", "aboveAverage", "dataBar", "colorScale", "iconSet"});
}

// `dxfId` is a zero-based index into `styles`: with three styles, 0 to 2 resolve and 3 gives null.
// A missing, unparsable or negative id gives null too, as does a style that is empty or not an
// object, so a non-null result has at least one member. The pointer leads into the caller's vector
// and is valid only while that vector is unchanged.
const Json* differentialStyle(const XmlNode& rule, const std::vector<Json>& styles) {
  const std::optional<std::int64_t> id = parseInteger(rule.attribute("dxfId"));
  if (!id || *id < 0 || static_cast<std::uint64_t>(*id) >= styles.size()) return nullptr;
  const Json& style = styles[static_cast<std::size_t>(*id)];
  return style.kind() == Json::Kind::Object && !style.empty() ? &style : nullptr;
}

// Document order is kept because mapCellIs takes its operands by position: for "between", the
// first formula is the first value and the second formula the other.
Json formulasOf(const XmlNode& rule, XlsxWarningList& warnings) {
  Json formulas = Json::array();
  for (const XmlNode* formula : rule.children("formula")) formulas.pushBack(importXlsxFormula(formula->text(), warnings));
  return formulas;
}

// The fallback serves two cases: no element at all, and an element whose colour readXlsxColor
// can't resolve. The result therefore holds a colour in either case.
Json colorOf(const XmlNode* element, std::string_view fallback, const ThemeColors& theme) {
  if (element != nullptr) {
    if (std::optional<std::string> color = readXlsxColor(*element, theme)) return Json(std::move(*color));
  }
  return Json(fallback);
}

// The two ends are told apart by position alone: the first `cfvo` is the lower end, the second the
// upper, and further ones are ignored. Each point is flattened into a type and value pair, the
// keys that mapDataBar looks up.
Json dataBarRecord(const XmlNode& bar, const ThemeColors& theme, XlsxWarningList& warnings) {
  const std::vector<const XmlNode*> points = bar.children("cfvo");
  // A missing end gets its own name as type and a null value, which mapDataBar takes as an
  // automatic end. A bar with one `cfvo` thus keeps that one as its lower end and gets "max" for
  // the upper.
  Json min = points.size() > 0 ? readXlsxCfvo(*points[0], warnings) : Json{{"type", "min"}, {"val", nullptr}};
  Json max = points.size() > 1 ? readXlsxCfvo(*points[1], warnings) : Json{{"type", "max"}, {"val", nullptr}};
  return Json{{"color", colorOf(bar.firstChild("color"), kDefaultDataBarColor, theme)},
              {"minType", min["type"]},
              {"minVal", min["val"]},
              {"maxType", max["type"]},
              {"maxVal", max["val"]}};
}

// The file lists thresholds and colours as two separate runs of children, joined here by position.
// The thresholds set the number of points: three `cfvo` with two `color` give a third point in
// white, while a surplus colour is ignored.
Json colorScaleRecord(const XmlNode& scale, const ThemeColors& theme, XlsxWarningList& warnings) {
  const std::vector<const XmlNode*> colors = scale.children("color");
  Json points = Json::array();
  std::size_t position = 0;
  for (const XmlNode* cfvo : scale.children("cfvo")) {
    Json point = readXlsxCfvo(*cfvo, warnings);
    point.set("color", colorOf(position < colors.size() ? colors[position] : nullptr, "#FFFFFF", theme));
    points.pushBack(std::move(point));
    ++position;
  }
  Json record = Json::object();
  record.set("points", std::move(points));
  return record;
}

// The points stay in file order, since mapIconSet compares the point at each index with the even
// band for that index.
Json iconSetRecord(const XmlNode& icons, XlsxWarningList& warnings) {
  std::string name = icons.attribute("iconSet");
  if (name.empty()) name = "3TrafficLights1";
  Json points = Json::array();
  for (const XmlNode* cfvo : icons.children("cfvo")) points.pushBack(readXlsxCfvo(*cfvo, warnings));
  Json record = Json::object();
  record.set("set", std::move(name));
  record.set("points", std::move(points));
  if (icons.boolAttribute("reverse")) record.set("reverse", true);
  return record;
}

// The members that follow "formulas" for the rule's type.
void addTypeMembers(Json& record, const XmlNode& rule, std::string_view type, const ThemeColors& theme,
                    XlsxWarningList& warnings) {
  // Operators and periods stay in the file's spelling here; turning "greaterThan" into "gt" is
  // left to the second stage.
  if (type == "cellIs") {
    std::string op = rule.attribute("operator");
    record.set("operator", op.empty() ? std::string("greaterThan") : std::move(op));
  } else if (type == "containsText" || type == "notContainsText" || type == "beginsWith" || type == "endsWith") {
    // findAttribute keeps an absent attribute apart from an empty one. Without a "text" member
    // mapType falls back on the rule's formula, while an empty text is still a text and gives a
    // text rule.
    if (const std::string* op = rule.findAttribute("operator")) record.set("operator", *op);
    if (const std::string* text = rule.findAttribute("text")) record.set("text", *text);
  } else if (type == "timePeriod") {
    if (const std::string* period = rule.findAttribute("timePeriod")) record.set("timePeriod", *period);
  } else if (type == "top10") {
    // A rank that is missing or not an integer becomes 10.
    record.set("rank", Json(parseInteger(rule.attribute("rank")).value_or(10)));
    if (rule.boolAttribute("percent")) record.set("percent", true);
    if (rule.boolAttribute("bottom")) record.set("bottom", true);
  } else if (type == "aboveAverage") {
    const std::string above = rule.attribute("aboveAverage");
    // The flag is on unless the file turns it off, so a missing attribute, read as empty, gives
    // true. That is why this one is not read with boolAttribute like the flags around it.
    record.set("above", !(above == "0" || above == "false"));
    if (rule.boolAttribute("equalAverage")) record.set("equalAverage", true);
    const std::optional<std::int64_t> deviations = parseInteger(rule.attribute("stdDev"));
    // Zero is treated like a missing attribute. The mere presence of "stdDev" makes mapType warn
    // of an approximation, so storing a zero would bring a warning for a plain average rule.
    if (deviations && *deviations != 0) record.set("stdDev", Json(*deviations));
  } else if (type == "dataBar") {
    // Without the child element the record simply lacks the member, and mapDataBar then supplies a
    // default bar and counts it as approximate.
    if (const XmlNode* bar = rule.firstChild("dataBar")) record.set("dataBar", dataBarRecord(*bar, theme, warnings));
  } else if (type == "colorScale") {
    if (const XmlNode* scale = rule.firstChild("colorScale")) {
      record.set("colorScale", colorScaleRecord(*scale, theme, warnings));
    }
  } else if (type == "iconSet") {
    if (const XmlNode* icons = rule.firstChild("iconSet")) record.set("iconSet", iconSetRecord(*icons, warnings));
  }
}

}  // namespace

Json readXlsxCfvo(const XmlNode& cfvo, XlsxWarningList& warnings) {
  std::string type = cfvo.attribute("type");
  if (type.empty()) type = "min";
  const std::string* value = cfvo.findAttribute("val");
  // The value may be a number or a formula, so it goes through the formula translation either way;
  // the second stage parses numbers out of it with numberFromJsonText. An empty `val` is stored as
  // null, just like an absent one.
  Json val = value != nullptr && !value->empty() ? Json(importXlsxFormula(*value, warnings)) : Json();
  return Json{{"type", std::move(type)}, {"val", std::move(val)}};
}

std::optional<Json> readXlsxCfRule(const XmlNode& rule, std::string_view range, const std::vector<Json>& differentialStyles,
                                   const ThemeColors& theme, XlsxWarningList& warnings) {
  const std::string type = rule.attribute("type");
  Json record = Json::object();
  record.set("range", range);
  record.set("type", type);
  // An unreadable priority is left out rather than defaulted, so that xlsxCfRuleToModel can put
  // its caller's `defaultPriority` in its place.
  if (const std::optional<std::int64_t> priority = parseInteger(rule.attribute("priority"))) {
    record.set("priority", Json(*priority));
  }
  if (rule.boolAttribute("stopIfTrue")) record.set("stopIfTrue", true);
  const Json* style = differentialStyle(rule, differentialStyles);
  if (style != nullptr) record.set("style", *style);
  record.set("formulas", formulasOf(rule, warnings));
  // This test stands before the number format warning, so a rule left out for its type is reported
  // once, as a lost rule, and not for its style as well.
  if (!isKnownType(type)) {
    leaveOutUnreadRule(warnings, type);
    return std::nullopt;
  }
  // The model's rules change a cell's look but not how its number shows.
  if (style != nullptr && style->find("numFmt") != nullptr) {
    warnings.add("Formatos de número de reglas de formato condicional descartados");
  }
  addTypeMembers(record, rule, type, theme, warnings);
  return record;
}

}  // namespace brivane::io
