// Reading one conditional-format rule object. Every member is optional and of any JSON kind;
// anything unexpected falls back to its default so that a damaged document still renders.
#include "edit/cf_rule.h"

#include "core/number_text.h"

#include <array>
#include <cmath>
#include <utility>

namespace brivane::edit {

namespace {

using core::Json;

// Searched from the top by cfKindFromType. The size must equal the number of entries: a spare slot
// would hold an empty text with CellIs, the zero kind, and a rule without a type would then match
// it.
constexpr std::array<std::pair<std::string_view, CfKind>, 11> kTypeTable{{
    {"cellIs", CfKind::CellIs},
    {"text", CfKind::Text},
    {"date", CfKind::Date},
    {"duplicates", CfKind::Duplicates},
    {"unique", CfKind::Unique},
    {"top10", CfKind::Top10},
    {"aboveAverage", CfKind::AboveAverage},
    {"formula", CfKind::Formula},
    {"dataBar", CfKind::DataBar},
    {"colorScale", CfKind::ColorScale},
    {"iconSet", CfKind::IconSet},
}};

bool isString(const Json& j) { return j.kind() == Json::Kind::String; }

// Keeps an absent or non-text member apart from an empty text, which is returned as it stands;
// readBar checks for the empty case itself.
std::optional<std::string> optionalText(const Json& object, std::string_view key) {
  const Json* member = object.find(key);
  if (member == nullptr || !isString(*member)) return std::nullopt;
  return member->stringValue();
}

// Flags of the format object: null counts as not set, any other kind by its truth.
std::optional<bool> optionalFlag(const Json& object, std::string_view key) {
  const Json* member = object.find(key);
  if (member == nullptr || member->kind() == Json::Kind::Null) return std::nullopt;
  return member->truthy();
}

// The fallback covers only an absent member; one that is present decides by its truth, whatever
// its kind.
bool truthOf(const Json& object, std::string_view key, bool fallback) {
  const Json* member = object.find(key);
  return member == nullptr ? fallback : member->truthy();
}

CfFormat readFormat(const Json& format) {
  CfFormat out;
  out.fill = optionalText(format, "fill");
  out.fontColor = optionalText(format, "fontColor");
  out.bold = optionalFlag(format, "bold");
  out.italic = optionalFlag(format, "italic");
  out.underline = optionalFlag(format, "underline");
  if (const Json* border = format.find("border")) out.border = *border;
  return out;
}

CfBarSettings readBar(const Json& bar) {
  CfBarSettings out;
  // An empty colour counts as absent, so the default colour stays.
  if (auto color = optionalText(bar, "color"); color && !color->empty()) out.color = std::move(*color);
  if (const Json* gradient = bar.find("gradient")) {
    // Only a JSON false turns the gradient off; 0, null or the text "false" leave it on.
    out.gradient = gradient->kind() == Json::Kind::Bool ? gradient->asBool(true) : true;
  }
  // Numeric texts are not accepted here: "5" leaves the limit unset, and evaluateDataBar then
  // takes the smallest number of the ranges.
  if (const Json* min = bar.find("min"); min && min->kind() == Json::Kind::Number) {
    out.min = min->asNumber(0);
  }
  if (const Json* max = bar.find("max"); max && max->kind() == Json::Kind::Number) {
    out.max = max->asNumber(0);
  }
  if (auto neg = optionalText(bar, "negColor"); neg && !neg->empty()) out.negColor = std::move(*neg);
  return out;
}

}  // namespace

// A flag set to false still counts as set, because it overrides the cell's own style: a format
// holding only bold = false is not empty.
bool CfFormat::isEmpty() const {
  return !fill && !fontColor && !bold && !italic && !underline && border.kind() == Json::Kind::Null;
}

CfKind cfKindFromType(std::string_view type) {
  for (const auto& [text, kind] : kTypeTable) {
    if (text == type) return kind;
  }
  return CfKind::Unknown;
}

CfRule conditionalRuleFromJson(const Json& value) {
  CfRule rule;
  if (value.kind() != Json::Kind::Object) return rule;

  // Entries that are not texts are dropped, so the list can be shorter than the JSON array.
  for (const Json& range : value["ranges"].elements()) {
    if (isString(range)) rule.ranges.push_back(range.stringValue());
  }
  if (auto type = optionalText(value, "type")) rule.type = std::move(*type);
  // Must follow the reading of the type; a missing one leaves the text empty, which is in no table
  // entry and gives Unknown.
  rule.kind = cfKindFromType(rule.type);
  if (auto op = optionalText(value, "operator")) rule.operatorText = std::move(*op);
  rule.values = value["values"].elements();
  if (auto formula = optionalText(value, "formula")) rule.formula = std::move(*formula);

  if (const Json& format = value["format"]; format.kind() == Json::Kind::Object) {
    rule.format = readFormat(format);
  }
  if (const Json& bar = value["bar"]; bar.kind() == Json::Kind::Object) rule.bar = readBar(bar);
  // Any array sets the list, even an empty one. The default colours therefore apply only when no
  // array is given, and a list of fewer than two colours draws nothing.
  if (const Json& colors = value["scale"]["colors"]; colors.kind() == Json::Kind::Array) {
    std::vector<std::string> list;
    list.reserve(colors.size());
    // Adds one entry per element, so an element of another kind does not shift the colours after
    // it.
    for (const Json& color : colors.elements()) list.push_back(color.stringValue());
    rule.scaleColors = std::move(list);
  }
  if (const Json& icons = value["icons"]; icons.kind() == Json::Kind::Object) {
    rule.iconSet = optionalText(icons, "set");
    rule.iconsReversed = truthOf(icons, "reversed", false);
  }
  // Kept as raw JSON, so the choice of fallback is left to whoever reads it through numberOr.
  if (const Json* rank = value.find("rank")) rule.rank = *rank;
  rule.percent = truthOf(value, "percent", false);
  rule.bottom = truthOf(value, "bottom", false);
  // Needs a real boolean, unlike the flags around it: its default is true, and a 0 or null must
  // not turn the rule into "below".
  if (const Json* above = value.find("above"); above && above->kind() == Json::Kind::Bool) {
    rule.above = above->asBool(true);
  }
  rule.equal = truthOf(value, "equal", false);
  rule.stopIfTrue = truthOf(value, "stopIfTrue", false);
  return rule;
}

double numberOr(const Json* value, double fallback) {
  if (value == nullptr) return fallback;
  double reading = fallback;
  switch (value->kind()) {
    case Json::Kind::Null:
      return fallback;
    case Json::Kind::Bool:
      reading = value->asBool(false) ? 1.0 : fallback;
      break;
    case Json::Kind::Number:
      reading = value->asNumber(fallback);
      break;
    case Json::Kind::String:
      reading = core::stringToNumber(value->stringValue());
      break;
    case Json::Kind::Array:
    case Json::Kind::Object:
      // NaN leads to the fallback in the final test.
      reading = std::nan("");
      break;
  }
  // With a fallback of 10, the readings 0, "0" and [] all give 10, while -3 and 2.5 pass
  // unchanged; range checks are left to the caller.
  return reading == 0 || std::isnan(reading) ? fallback : reading;
}

}  // namespace brivane::edit
