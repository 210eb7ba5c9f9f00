// Data validations of a worksheet, from the file's `dataValidation` elements to the model's rules.
#include "io/xlsx/read/validations.h"

#include <algorithm>
#include <utility>

#include "io/xlsx/read/rule_text.h"
#include "io/xlsx/text_helpers.h"

namespace brivane::io {

namespace {

using core::Json;

// The model's name of a comparison; empty for one it does not have.
std::string_view modelOperator(std::string_view op) {
  if (op == "greaterThanOrEqual") return "greaterOrEqual";
  if (op == "lessThanOrEqual") return "lessOrEqual";
  if (isOneOf(op, {"between", "notBetween", "equal", "notEqual", "greaterThan", "lessThan"})) return op;
  return {};
}

// An empty formula stays an empty text and is not passed on for conversion.
Json valueOrEmpty(const std::string& formula) {
  return formula.empty() ? Json("") : valueFromFormulaText(formula);
}

// The record's formula has no leading "=", which the model's form needs: "A1:A5" becomes "=A1:A5".
Json formulaOrEmpty(const std::string& formula) { return formula.empty() ? Json("") : Json("=" + formula); }

// Whether an item reads back whole from the model's text form of a list, whose pieces are cut at ";",
// trimmed, and dropped when empty.
bool keptByTextForm(std::string_view item) {
  constexpr std::string_view kBlanks = " \t\n\r\v\f";
  return !item.empty() && item.find(';') == std::string_view::npos &&
         kBlanks.find(item.front()) == std::string_view::npos && kBlanks.find(item.back()) == std::string_view::npos;
}

// The list of a list validation: an explicit list of items, or a reference or formula.
Json listOf(const std::string& formula) {
  // A quoted literal is a list of items; anything else is taken as a reference or formula.
  // "Yes,No" in quotes becomes the text "Yes;No", while "a;b,c" becomes an array of "a;b" and "c".
  const std::optional<std::string> items = unquoteStringLiteral(formula);
  if (!items) return formulaOrEmpty(formula);
  // The pieces are views into `items`, which must stay unchanged while they are in use; the text
  // form therefore edits a copy.
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  for (std::size_t comma = items->find(','); comma != std::string::npos; comma = items->find(',', from)) {
    pieces.push_back(std::string_view(*items).substr(from, comma - from));
    from = comma + 1;
  }
  // What follows the last comma, or the whole text without one. An empty literal gives one empty
  // item, which takes the array form below.
  pieces.push_back(std::string_view(*items).substr(from));
  if (std::all_of(pieces.begin(), pieces.end(), keptByTextForm)) {
    std::string joined = *items;
    for (char& c : joined) {
      // No piece holds ";" at this point, so each one in the result is a separator.
      if (c == ',') c = ';';
    }
    return Json(std::move(joined));
  }
  // An item holding ";", an empty one and one with blanks around it must stay as they are, so the
  // items go as an array.
  Json list = Json::array();
  for (const std::string_view piece : pieces) list.pushBack(piece);
  return list;
}

// An absent or unknown style falls to "stop", the default of the file format.
std::string_view errorStyleOf(std::string_view style) {
  if (style == "warning") return "warning";
  if (style == "information") return "info";
  return "stop";
}

}  // namespace

void leaveOutUnreadValidation(XlsxWarningList& warnings, std::string_view name) {
  warnings.leaveOut(LeftOut::inSheet(LeftOut::Kind::Validations, {}),
                    "Validación de datos de tipo \"" + std::string(name) + "\" no soportada: descartada");
}

// First of two steps: the record keeps the file's own names and operator words, and
// xlsxValidationToModel turns it into the model's rule.
std::optional<Json> readXlsxDataValidation(const XmlNode& validation, XlsxWarningList& warnings) {
  std::string range = toUpperAscii(trimXmlSpace(validation.attribute("sqref")));
  std::string type = validation.attribute("type");
  if (range.empty() || type.empty() || type == "none") {
    // A validation that checks nothing and only shows a message: the model's validations always check.
    if (!range.empty() && (!validation.attribute("prompt").empty() || !validation.attribute("promptTitle").empty())) {
      warnings.leaveOut(LeftOut::inSheet(LeftOut::Kind::Validations, {}),
                        "Validaciones de datos que solo muestran un mensaje de entrada descartadas");
    }
    return std::nullopt;
  }
  const bool list = type == "list";
  Json record = Json::object();
  record.set("range", std::move(range));
  record.set("type", std::move(type));
  if (const std::string* op = validation.findAttribute("operator")) record.set("operator", *op);
  record.set("allowBlank", validation.boolAttribute("allowBlank"));
  // In the file a true showDropDown hides the arrow, so it is inverted here: in the record true
  // means shown.
  if (list) record.set("showDropDown", !validation.boolAttribute("showDropDown"));
  for (std::string_view name : {"promptTitle", "prompt", "errorTitle", "error", "errorStyle"}) {
    std::string value = validation.attribute(name);
    if (!value.empty()) record.set(name, std::move(value));
  }
  for (std::string_view name : {"formula1", "formula2"}) {
    const XmlNode* formula = validation.firstChild(name);
    if (formula == nullptr) continue;
    const std::string text = formula->text();
    // A formula of blanks alone counts as absent and leaves no member.
    if (!isXmlBlank(text)) record.set(name, importXlsxFormula(text, warnings));
  }
  record.set("showInputMessage", validation.boolAttribute("showInputMessage"));
  record.set("showErrorMessage", validation.boolAttribute("showErrorMessage"));
  return record;
}

std::optional<Json> xlsxValidationToModel(const Json& record, XlsxWarningList& warnings) {
  return xlsxValidationToModel(record, rangesJson(stringMember(record, "range")), warnings);
}

std::optional<Json> xlsxValidationToModel(const Json& record, Json ranges, XlsxWarningList& warnings) {
  const std::string type = stringMember(record, "type");
  if (!isOneOf(type, {"whole", "decimal", "list", "date", "time", "textLength", "custom"})) {
    leaveOutUnreadValidation(warnings, type);
    return std::nullopt;
  }
  // Only an empty array stops here, without a warning. The type was checked before, so an
  // unsupported one is reported even when it has no ranges.
  if (ranges.kind() == Json::Kind::Array && ranges.empty()) return std::nullopt;
  const std::string first = stringMember(record, "formula1");
  Json rule{{"type", type}};
  if (type == "list") {
    rule.set("list", listOf(first));
  } else if (type == "custom") {
    rule.set("v1", formulaOrEmpty(first));
  } else {
    std::string op = stringMember(record, "operator");
    // The file format's default, for a record whose file named no operator.
    if (op.empty()) op = "between";
    // `mapped` may be a view into `op`, so `op` must not change until the rule has taken the name.
    const std::string_view mapped = modelOperator(op);
    if (mapped.empty()) {
      // The warning names both parts, such as "whole/" followed by the operator, because the type
      // itself is supported.
      leaveOutUnreadValidation(warnings, type + "/" + op);
      return std::nullopt;
    }
    rule.set("operator", mapped);
    rule.set("v1", valueOrEmpty(first));
    // The other operators compare with one value, so a formula2 left beside them is not carried
    // over.
    if (mapped == "between" || mapped == "notBetween") rule.set("v2", valueOrEmpty(stringMember(record, "formula2")));
  }
  const Json& dropdown = record["showDropDown"];
  rule.set("ignoreBlank", boolMember(record, "allowBlank"));
  // The arrow is hidden only for a list whose record holds an explicit false. A file's
  // showDropDown="1" arrives as false and gives false; a missing member or another type gives
  // true.
  rule.set("showDropdown", !(type == "list" && dropdown.kind() == Json::Kind::Bool && !dropdown.asBool(true)));
  rule.set("inputTitle", stringMember(record, "promptTitle"));
  rule.set("inputMessage", stringMember(record, "prompt"));
  rule.set("showInput", boolMember(record, "showInputMessage"));
  rule.set("errorStyle", errorStyleOf(stringMember(record, "errorStyle")));
  rule.set("errorTitle", stringMember(record, "errorTitle"));
  rule.set("errorMessage", stringMember(record, "error"));
  rule.set("showError", boolMember(record, "showErrorMessage"));
  Json validation = Json::object();  // a braced object would copy the lists
  validation.set("ranges", std::move(ranges));
  validation.set("rule", std::move(rule));
  return validation;
}

}  // namespace brivane::io
