// A worksheet's `autoFilter` element to the model's autofilter Json.
#include "io/xlsx/read/autofilter.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "io/xlsx/read/rule_text.h"
#include "io/xlsx/text_helpers.h"

namespace brivane::io {

namespace {

using core::Json;
using model::AutoFilterColumn;

AutoFilterColumn valuesCriterion(std::vector<std::string> values) {
  AutoFilterColumn column;
  column.kind = AutoFilterColumn::Kind::Values;
  column.values = std::move(values);
  return column;
}

AutoFilterColumn numberCriterion(std::string op, double a, std::optional<double> b = std::nullopt) {
  AutoFilterColumn column;
  column.kind = AutoFilterColumn::Kind::Number;
  column.op = std::move(op);
  column.a = a;
  column.b = b;
  return column;
}

AutoFilterColumn textCriterion(std::string op, std::string_view text) {
  AutoFilterColumn column;
  column.kind = AutoFilterColumn::Kind::Text;
  column.op = std::move(op);
  column.text = std::string(text);
  return column;
}

// A list is taken whole or not at all: one item of another kind gives up the criterion, since the
// remaining values alone would be a different filter.
std::optional<AutoFilterColumn> valuesFilter(const XmlNode& filters) {
  std::vector<std::string> values;
  for (const XmlNode* item : filters.childElements()) {
    // A date group item, or anything else, is beyond the model's lists.
    if (item->localName != "filter") return std::nullopt;
    values.push_back(item->attribute("val"));
  }
  // Blank cells are accepted through an empty string in the list: the value "Norte" with `blank`
  // set gives {"Norte", ""}.
  if (filters.boolAttribute("blank")) values.emplace_back();
  return valuesCriterion(std::move(values));
}

// Two conditions joined by "and" are kept only as a closed number range.
std::optional<AutoFilterColumn> rangeFilter(const XmlNode& filters, const std::vector<const XmlNode*>& conditions) {
  if (!filters.boolAttribute("and")) return std::nullopt;
  std::optional<double> lower;
  std::optional<double> upper;
  // The two bounds may come in either order: at least 10 and at most 20 gives "between" with a =
  // 10 and b = 20. A strict comparison, a value that is no number or two bounds on the same side
  // leaves one of them unset, and the criterion is given up.
  for (const XmlNode* condition : conditions) {
    const std::string op = customFilterOperator(*condition);
    const std::optional<double> value = parseDecimal(condition->attribute("val"), '.');
    if (op == "greaterThanOrEqual") lower = value;
    if (op == "lessThanOrEqual") upper = value;
  }
  if (!lower || !upper) return std::nullopt;
  return numberCriterion("between", *lower, *upper);
}

// Numbers are tried before text, so "equal" with 5 becomes a number comparison and not a list
// holding "5". Past the two strict comparisons only "equal" goes on, which leaves a lone
// "greaterThanOrEqual" or "notEqual" without a criterion.
std::optional<AutoFilterColumn> singleFilter(const XmlNode& condition) {
  const std::string op = customFilterOperator(condition);
  const std::string text = condition.attribute("val");
  const std::optional<double> number = parseDecimal(text, '.');
  if (number && op == "greaterThan") return numberCriterion("gt", *number);
  if (number && op == "lessThan") return numberCriterion("lt", *number);
  if (op != "equal") return std::nullopt;
  if (number) return numberCriterion("eq", *number);
  const std::string_view pattern = text;
  const std::size_t n = pattern.size();
  // "*sur*" becomes contains "sur". The length test keeps out "**", which has no text between its
  // stars.
  if (n > 2 && pattern.front() == '*' && pattern.back() == '*' && !hasFilterWildcard(pattern.substr(1, n - 2))) {
    return textCriterion("contains", pattern.substr(1, n - 2));
  }
  // "sur*" becomes startsWith "sur". In "sur~*" the text before the star still holds "~", so an
  // escaped star is not mistaken for a wildcard.
  if (n > 1 && pattern.back() == '*' && !hasFilterWildcard(pattern.substr(0, n - 1))) {
    return textCriterion("startsWith", pattern.substr(0, n - 1));
  }
  // Plain text is an exact match, kept as a list of one value. What is left, such as "*sur" or
  // "s?r", has no form in the model.
  if (!hasFilterWildcard(pattern)) return valuesCriterion({text});
  return std::nullopt;
}

std::optional<AutoFilterColumn> customFilter(const XmlNode& filters) {
  const std::vector<const XmlNode*> conditions = filters.children("customFilter");
  if (conditions.size() == 2) return rangeFilter(filters, conditions);
  if (conditions.size() == 1) return singleFilter(*conditions.front());
  return std::nullopt;
}

}  // namespace

std::string customFilterOperator(const XmlNode& customFilter) {
  std::string op = customFilter.attribute("operator");
  return op.empty() ? std::string("equal") : op;
}

bool hasFilterWildcard(std::string_view text) { return text.find_first_of("*?~") != std::string_view::npos; }

// Requires exactly one child element, because the model keeps a single criterion per column; an
// empty `filterColumn` or one with two children gives none.
std::optional<AutoFilterColumn> readFilterColumnCriterion(const XmlNode& filterColumn) {
  const std::vector<const XmlNode*> children = filterColumn.childElements();
  if (children.size() != 1) return std::nullopt;
  const XmlNode& child = *children.front();
  if (child.localName == "filters") return valuesFilter(child);
  if (child.localName == "customFilters") return customFilter(child);
  return std::nullopt;
}

Json filterColumnToJson(const AutoFilterColumn& column) {
  switch (column.kind) {
    case AutoFilterColumn::Kind::Values: {
      Json out = Json::object();  // a braced object would copy the list
      out.set("type", "values");
      out.set("values", Json::fromStrings(column.values));
      return out;
    }
    case AutoFilterColumn::Kind::Number: {
      Json out{{"type", "num"}, {"op", column.op}, {"a", column.a}};
      // The upper bound is written only for a range, so the other operators have no "b" member.
      if (column.op == "between" && column.b) out.set("b", *column.b);
      return out;
    }
    case AutoFilterColumn::Kind::Text:
      return Json{{"type", "text"}, {"op", column.op}, {"s", column.text}};
    default:
      return Json();
  }
}

std::string filterColumnUnsupportedWarning(std::uint64_t column) {
  return "Criterio de autofiltro de la columna " + std::to_string(column) + " no soportado: descartado";
}

// Builds the filters keyed by the file's own zero-based `colId`, while warnings count from 1: an
// unsupported criterion at `colId` 2 is reported as column 3. The range is trimmed and put in
// upper case but not parsed. A `filterColumn` whose `colId` is missing, malformed or negative is
// passed over without a warning.
Json readXlsxAutoFilter(const XmlNode& autoFilter, XlsxWarningList& warnings) {
  std::string range = toUpperAscii(trimXmlSpace(autoFilter.attribute("ref")));
  if (range.empty()) return Json();
  Json filters = Json::object();
  // Position of each column's member, so that a repeated column replaces its value in constant time.
  std::unordered_map<std::int64_t, std::size_t> memberOf;
  for (const XmlNode* element : autoFilter.children("filterColumn")) {
    const std::optional<std::int64_t> column = parseInteger(element->attribute("colId"));
    if (!column || *column < 0) continue;
    const std::optional<AutoFilterColumn> criterion = readFilterColumnCriterion(*element);
    // Leaving here before the members are touched means that an unsupported repeat of a column
    // keeps the criterion read earlier.
    if (!criterion) {
      // colId is at most 2^63 - 1, so its 1-based number fits unsigned.
      warnings.add(filterColumnUnsupportedWarning(static_cast<std::uint64_t>(*column) + 1));
      continue;
    }
    auto& members = filters.objectMembers();
    // The size before insertion is the position a new member will get; for a known column emplace
    // changes nothing and returns the earlier position. With `colId` 3, 0, 3 the members are "3"
    // and "0", and the last criterion replaces the one at position 0. Positions stay valid when
    // the member list grows, where pointers would not.
    const auto [found, added] = memberOf.emplace(*column, members.size());
    if (added) {
      members.emplace_back(std::to_string(*column), filterColumnToJson(*criterion));
    } else {
      members[found->second].second = filterColumnToJson(*criterion);
    }
  }
  if (autoFilter.firstChild("sortState") != nullptr) warnings.add("Criterio de ordenación del autofiltro descartado");
  Json out = Json::object();
  out.set("range", std::move(range));
  out.set("filters", std::move(filters));
  return out;
}

}  // namespace brivane::io
