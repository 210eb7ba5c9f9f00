// The conditionalFormatting elements of a worksheet, written from rule records in the file's terms.
#include "io/xlsx/write/conditional_formats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/ascii.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/write/conditional_format_records.h"
#include "io/xlsx/write/style_elements.h"
#include "io/xlsx/write/styles.h"
#include "io/xlsx/write/text.h"
#include "io/xml/node.h"

namespace brivane::io {
namespace {

using core::Json;

// Turns each rule record into one conditionalFormatting element holding a single cfRule.
// conditionalFormattingXml settles the range and type of a record, then cfRuleXml writes the
// attributes straight into the start tag, while the append helpers gather child elements in a
// second string that is joined on at the end. A rule's style goes through the shared XlsxStyles,
// so the cfRule carries only its dxfId. Type names must match this table exactly, case included;
// any other type yields an empty string, and the record then uses up no priority.
constexpr std::array<std::string_view, 18> kFileTypes = {
    "cellIs",           "expression",        "containsText",   "notContainsText",   "beginsWith", "endsWith",
    "containsBlanks",   "notContainsBlanks", "containsErrors", "notContainsErrors", "timePeriod", "top10",
    "aboveAverage",     "dataBar",           "colorScale",     "iconSet",           "duplicateValues",
    "uniqueValues"};

std::string escaped(std::string_view text) { return xmlAttribute(text); }

// The result is already escaped, so callers put it between quotes as it is; the fallback serves a
// member that is absent or null.
std::string memberAttributeText(const Json& record, std::string_view name, std::string_view fallback) {
  const Json* member = nonNullMember(record, name);
  return escaped(member != nullptr ? jsonScalarText(*member) : std::string(fallback));
}

// Truncated toward zero and held to +-9e18; texts read as leading decimal numbers.
std::int64_t jsonToInteger(const Json& value) {
  double x = 0;
  // Kinds other than number, boolean and string count as 0.
  switch (value.kind()) {
    case Json::Kind::Number: x = value.asNumber(0); break;
    case Json::Kind::Bool: return value.asBool(false) ? 1 : 0;
    case Json::Kind::String: {
      // from_chars rather than strtod: the C locale must not decide the decimal point.
      std::string_view text = value.stringValue();
      while (!text.empty() && core::isAsciiSpace(text.front())) text.remove_prefix(1);
      // from_chars takes a leading minus but no plus, so "+5" is read only once its sign is gone.
      if (!text.empty() && text.front() == '+') text.remove_prefix(1);
      // Only a leading number is needed: "10%" gives 10. Text with no number at its start gives 0,
      // and so does one outside the range of a double, such as "1e999".
      if (std::from_chars(text.data(), text.data() + text.size(), x).ec != std::errc()) return 0;
      break;
    }
    default: return 0;
  }
  if (!std::isfinite(x)) return 0;
  // 9e18 lies just inside the 64-bit range (about 9.22e18), so the cast is always defined; -3.7
  // becomes -3 and 1e300 becomes 9e18.
  return static_cast<std::int64_t>(std::clamp(std::trunc(x), -9e18, 9e18));
}

// Writes one threshold. The val attribute is left out for a missing, null or empty value, as suits
// types such as min and max that need none.
void appendCfvo(std::string& out, const Json& point, std::string_view defaultType, const Json* value,
                formula::ScopedRenames renames) {
  out += "<cfvo type=\"";
  out += memberAttributeText(point, "type", defaultType);
  out += '"';
  if (value != nullptr && value->kind() != Json::Kind::Null) {
    const std::string text = jsonScalarText(*value);
    // The value may be a formula, so it gets the sheet and table renames too, with attribute
    // escaping because it sits inside quotes.
    if (!text.empty()) out += " val=\"" + formulaForXml(text, renames, kXmlAttributeEscaping) + '"';
  }
  out += "/>";
}

void appendColor(std::string& out, const Json* color, std::string_view fallback) {
  out += "<color rgb=\"";
  out += escaped(xlsxColor(color != nullptr ? jsonScalarText(*color) : std::string(fallback)));
  out += "\"/>";
}

void appendFormulas(std::string& out, const Json& record, formula::ScopedRenames renames) {
  const Json* source = record.find("formulas");
  // "formula" is looked at only when the record has no "formulas" member at all.
  if (source == nullptr) source = record.find("formula");
  if (source == nullptr) return;
  auto one = [&](const Json& entry) {
    if (entry.kind() != Json::Kind::String && entry.kind() != Json::Kind::Number) return;
    out += "<formula>" + formulaForXml(jsonScalarText(entry), renames) + "</formula>";
  };
  if (source->kind() == Json::Kind::Array) {
    // Order is kept because it carries meaning: a between rule takes its first formula as the
    // lower bound and its second as the upper.
    for (const Json& entry : source->elements()) one(entry);
  } else {
    one(*source);
  }
}

// The member of the type's own object, else the record's member of that name.
const Json* nestedOrOwn(const Json& record, std::string_view object, std::string_view name) {
  const Json* found = nonNullMember(memberOrNull(record, object), name);
  return found != nullptr ? found : nonNullMember(record, name);
}

void appendDataBar(std::string& out, const Json& record, formula::ScopedRenames renames) {
  const Json& bar = memberOrNull(record, "dataBar");
  out += "<dataBar>";
  // The lower threshold must come first, since the two cfvo elements are told apart by position
  // alone. Without types or values in the dataBar object they come out as plain min and max.
  for (const auto& [typeKey, valueKey, fallback] : {std::array<std::string_view, 3>{"minType", "minVal", "min"},
                                                    std::array<std::string_view, 3>{"maxType", "maxVal", "max"}}) {
    Json point = Json::object();
    if (const Json* type = nonNullMember(bar, typeKey)) point.set("type", *type);
    appendCfvo(out, point, fallback, bar.find(valueKey), renames);
  }
  appendColor(out, nestedOrOwn(record, "dataBar", "color"), "#638EC6");
  out += "</dataBar>";
}

void appendColorScale(std::string& out, const Json& record, formula::ScopedRenames renames) {
  static const Json defaults(std::vector<Json>{Json{{"type", Json("min")}, {"color", Json("#FFEF9C")}},
                                               Json{{"type", Json("max")}, {"color", Json("#63BE7B")}}});
  const Json* given = nestedOrOwn(record, "colorScale", "points");
  // A scale needs at least two points; a shorter list, or a member that is no array, is replaced
  // whole by the default pair.
  const Json& points = given != nullptr && given->kind() == Json::Kind::Array && given->size() >= 2 ? *given : defaults;
  out += "<colorScale>";
  // The format wants every cfvo before the first color and pairs them by position, hence two
  // passes: three points give three cfvo, then three color. Both loops must skip the same entries
  // or the pairs shift.
  for (const Json& point : points.elements()) {
    if (point.kind() == Json::Kind::Object) appendCfvo(out, point, "min", point.find("val"), renames);
  }
  for (const Json& point : points.elements()) {
    if (point.kind() == Json::Kind::Object) appendColor(out, nonNullMember(point, "color"), "#FFFFFF");
  }
  out += "</colorScale>";
}

void appendIconSet(std::string& out, const Json& record, formula::ScopedRenames renames) {
  const Json& icons = memberOrNull(record, "iconSet");
  const Json* setMember = nestedOrOwn(record, "iconSet", "set");
  const std::string set = setMember != nullptr ? jsonScalarText(*setMember) : std::string("3TrafficLights1");
  out += "<iconSet iconSet=\"" + escaped(set) + '"';
  // Unlike the set name, reverse and points are read only from the nested iconSet object.
  if (memberOrNull(icons, "reverse").truthy()) out += " reverse=\"1\"";
  out += '>';
  const Json& points = memberOrNull(icons, "points");
  if (points.kind() == Json::Kind::Array && !points.empty()) {
    static const Json zero(0);
    for (const Json& point : points.elements()) {
      if (point.kind() != Json::Kind::Object) continue;
      const Json* value = nonNullMember(point, "val");
      // A point without a value is written with val 0 rather than with no val.
      appendCfvo(out, point, "percent", value != nullptr ? value : &zero, renames);
    }
  } else {
    // Without points, the first digit in the set name tells how many icons share the range, so
    // "4Arrows" gives 4; a name without a digit counts as 3.
    int count = 3;
    for (char c : set) {
      if (c >= '0' && c <= '9') {
        count = c - '0';
        break;
      }
    }
    for (int i = 0; i < count; ++i) {
      // Thresholds split 0 to 100 evenly and are rounded: three icons give 0, 33 and 67, four give
      // 0, 25, 50 and 75.
      const long percent = std::lround(i * 100.0 / count);
      out += "<cfvo type=\"percent\" val=\"" + std::to_string(percent) + "\"/>";
    }
  }
  out += "</iconSet>";
}

// One cfRule element, or "" for a type the file does not know.
std::string cfRuleXml(const Json& record, std::string_view type, std::int32_t priority, XlsxStyles& styles,
                      formula::ScopedRenames renames) {
  // This comes before the style is handled, so a rule that is not written registers no format.
  if (std::find(kFileTypes.begin(), kFileTypes.end(), type) == kFileTypes.end()) return {};
  std::string out = "<cfRule type=\"" + escaped(type) + "\" priority=\"" + std::to_string(priority) + '"';
  if (const Json& style = memberOrNull(record, "style"); style.kind() == Json::Kind::Object && !style.empty()) {
    out += " dxfId=\"" + std::to_string(styles.dxf(style)) + '"';
  }
  if (memberOrNull(record, "stopIfTrue").truthy()) out += " stopIfTrue=\"1\"";

  // Kept apart from the start tag, which still gains attributes in the branches below; if it stays
  // empty the element closes itself.
  std::string children;
  if (type == "cellIs") {
    out += " operator=\"" + memberAttributeText(record, "operator", "greaterThan") + '"';
    appendFormulas(children, record, renames);
  } else if (type == "containsText" || type == "notContainsText" || type == "beginsWith" || type == "endsWith") {
    // The operator has the same name as the type except here, where notContainsText goes with
    // notContains.
    const std::string_view fallback = type == "notContainsText" ? std::string_view("notContains") : type;
    out += " operator=\"" + memberAttributeText(record, "operator", fallback) + '"';
    if (const Json* text = nonNullMember(record, "text")) out += " text=\"" + escaped(jsonScalarText(*text)) + '"';
    appendFormulas(children, record, renames);
  } else if (type == "timePeriod") {
    out += " timePeriod=\"" + memberAttributeText(record, "timePeriod", "today") + '"';
    appendFormulas(children, record, renames);
  } else if (type == "top10") {
    const Json* rank = nonNullMember(record, "rank");
    out += " rank=\"" + std::to_string(rank != nullptr ? jsonToInteger(*rank) : 10) + '"';
    if (memberOrNull(record, "percent").truthy()) out += " percent=\"1\"";
    if (memberOrNull(record, "bottom").truthy()) out += " bottom=\"1\"";
  } else if (type == "aboveAverage") {
    const Json& above = memberOrNull(record, "above");
    // Only an explicit false is written, because the attribute defaults to true in the format; an
    // absent or non-boolean member means above average.
    if (above.kind() == Json::Kind::Bool && !above.asBool(true)) out += " aboveAverage=\"0\"";
    if (memberOrNull(record, "equalAverage").truthy()) out += " equalAverage=\"1\"";
  } else if (type == "dataBar") {
    appendDataBar(children, record, renames);
  } else if (type == "colorScale") {
    appendColorScale(children, record, renames);
  } else if (type == "iconSet") {
    appendIconSet(children, record, renames);
  } else if (type != "duplicateValues" && type != "uniqueValues") {
    appendFormulas(children, record, renames);  // expression and the blanks and errors tests
  }
  if (children.empty()) return out + "/>";
  return out + '>' + children + "</cfRule>";
}

}  // namespace

std::string conditionalFormattingXml(const Json& records, XlsxStyles& styles, formula::ScopedRenames renames) {
  if (records.kind() != Json::Kind::Array) return {};
  std::string out;
  std::int32_t written = 0;
  for (const Json& record : records.elements()) {
    if (record.kind() != Json::Kind::Object) continue;
    const Json* rangeMember = nonNullMember(record, "range");
    if (rangeMember == nullptr) rangeMember = nonNullMember(record, "sqref");
    const std::string range =
        rangeMember != nullptr ? xlsxSqref(toUpperAscii(jsonScalarText(*rangeMember))) : std::string();
    const Json* typeMember = nonNullMember(record, "type");
    const std::string type = typeMember != nullptr ? jsonScalarText(*typeMember) : std::string();
    if (range.empty() || type.empty()) continue;
    // The priority is offered as written + 1 and counted only once a rule comes back, so a known,
    // an unknown and another known type get 1, none and 2, with no gap.
    std::string rule = cfRuleXml(record, type, written + 1, styles, renames);
    if (rule.empty()) continue;
    ++written;
    // The range is still plain text and is escaped here, while rule is finished markup and must
    // not be escaped again.
    out += "<conditionalFormatting sqref=\"" + escaped(range) + "\">" + rule + "</conditionalFormatting>";
  }
  return out;
}

}  // namespace brivane::io
