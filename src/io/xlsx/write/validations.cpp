/*
 * Carries data validations from the model to worksheet XML in two stages. validationToXlsxRecord
 * checks one validation and flattens it into a Json record, and dataValidationsXml turns an array
 * of such records into one element. The record's keys are the contract between the two, so a key
 * renamed in one stage must be renamed in the other. Formulas stay in local form, with decimal
 * commas, until the second stage translates them and applies the sheet and table renames. A
 * validation that cannot be expressed is reported through leaveOutOnce and yields no record,
 * whereas one of type "any", "none" or no type is dropped silently.
 */
#include "io/xlsx/write/validations.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/number_text.h"
#include "core/utf.h"
#include "formula/evaluator.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/warning_list.h"
#include "io/xlsx/write/text.h"
#include "io/xml/node.h"
#include "model/date_serial.h"

namespace brivane::io {
namespace {

// A validation the file cannot hold, of the sheet whose list gathers it.
const LeftOut kValidationLeftOut{LeftOut::Kind::Validations, {}, {}};

using core::Json;

// Numbers and booleans count as absent here, unlike in memberText, which converts them to text.
std::string stringOrEmpty(const Json& value) {
  return value.kind() == Json::Kind::String ? value.stringValue() : std::string();
}

// False, null and a missing member all come out as "", so callers can test for emptiness alone.
std::string memberText(const Json& object, std::string_view key) {
  const Json* member = nonNullMember(object, key);
  return member != nullptr ? jsonScalarText(*member) : std::string();
}

std::string stripLeadingEquals(std::string_view text) {
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return std::string(text);
}

// The member when it is a boolean, else the fallback.
bool flagOr(const Json& rule, std::string_view key, bool fallback) {
  // Only a real boolean overrides the fallback; a number 0 or the text "false" does not.
  const Json& value = memberOrNull(rule, key);
  return value.kind() == Json::Kind::Bool ? value.asBool(fallback) : fallback;
}

std::optional<double> serialOfDateText(std::string_view text, const ExportClock& clock) {
  return core::parseDateTimeText(text, "es-ES", clock);
}

// Booleans get their Spanish words because a list item is plain text inside a literal, where no
// later step would translate TRUE or FALSE.
std::string itemText(const Json& item) {
  switch (item.kind()) {
    case Json::Kind::Bool: return item.asBool(false) ? "VERDADERO" : "FALSO";
    // The items sit inside a text literal the translation to the file form leaves alone, where ","
    // separates items: a decimal comma would split one number into two items.
    case Json::Kind::Number: return core::numberToString(item.asNumber(0));
    case Json::Kind::String: return item.stringValue();
    default: return {};
  }
}

}  // namespace

// Tells the two forms apart by keys that validationToXlsxRecord never writes. Mind the case:
// "showDropdown" belongs to the model, "showDropDown" to the record. Keys that both forms use,
// such as "range" and "errorTitle", prove nothing and must stay out of the list.
bool isModelValidation(const Json& value) {
  if (value.kind() != Json::Kind::Object) return false;
  static constexpr std::array<std::string_view, 14> kSigns = {
      "ranges",       "rule",      "v1",        "v2",           "list",      "source",       "ignoreBlank",
      "inputTitle", "inputMessage", "showInput", "errorMessage", "showError", "showDropdown", "formula"};
  for (std::string_view sign : kSigns) {
    if (value.find(sign) != nullptr) return true;
  }
  // These three keys occur in both forms, so only values peculiar to the model decide. An
  // errorStyle of "warning" is spelled alike in both and is therefore not tested.
  const Json& type = memberOrNull(value, "type");
  const Json& op = memberOrNull(value, "operator");
  const Json& style = memberOrNull(value, "errorStyle");
  auto is = [](const Json& v, std::string_view text) { return v.kind() == Json::Kind::String && v.stringValue() == text; };
  return is(type, "any") || is(op, "greaterOrEqual") || is(op, "lessOrEqual") || is(style, "stop") || is(style, "info");
}

// Accepts the model's spellings and the file's. The returned view always points at a string
// literal, never into `op`, so it stays valid after the argument is gone. Unknown or empty
// operators become "between", which is also the format's default.
std::string_view xlsxValidationOperator(std::string_view op) {
  if (op == "greaterOrEqual" || op == "greaterThanOrEqual") return "greaterThanOrEqual";
  if (op == "lessOrEqual" || op == "lessThanOrEqual") return "lessThanOrEqual";
  for (std::string_view same : {"notBetween", "equal", "notEqual", "greaterThan", "lessThan"}) {
    if (op == same) return same;
  }
  return "between";
}

std::optional<std::string> validationValueFormula(const Json* value, bool dateMode, const ExportClock& clock) {
  if (value == nullptr) return std::nullopt;
  switch (value->kind()) {
    // "0" is written out for false, since jsonScalarText would give "" and the bound would be
    // lost.
    case Json::Kind::Bool: return std::string(value->asBool(false) ? "1" : "0");
    case Json::Kind::Number: {
      const double x = value->asNumber(0);
      if (!std::isfinite(x)) return std::nullopt;
      // The decimal comma belongs to the local form: 0.5 is stored as "0,5" and translated when
      // the XML is written.
      return localNumberText(x);
    }
    case Json::Kind::String: break;
    default: return std::nullopt;
  }
  const std::string t = trimSpaces(value->stringValue());
  if (t.empty()) return std::nullopt;
  // A formula is recognised before any number or date is tried, and loses its "=" because the
  // record holds formulas without it.
  if (t.front() == '=') return stripLeadingEquals(t);
  // For date and time rules the date reading goes first, so a text that both parsers accept
  // becomes a serial; for other rules the number reading wins.
  if (dateMode) {
    if (const auto serial = serialOfDateText(t, clock)) return localNumberText(*serial);
  }
  if (const auto number = formula::parseLocaleNumber(t)) return localNumberText(*number);
  if (const auto serial = serialOfDateText(t, clock)) return localNumberText(*serial);
  // What is neither number nor date is passed on as formula text, as with a cell reference typed
  // without "=".
  return t;
}

std::vector<std::string> validationListItems(const Json& source) {
  std::vector<std::string> items;
  if (source.kind() == Json::Kind::Array) {
    // An item is a choice as it stands: an empty or blank one too, which a list of the file holds.
    for (const Json& item : source.elements()) {
      if (item.kind() == Json::Kind::Bool || item.kind() == Json::Kind::Number || item.kind() == Json::Kind::String) {
        items.push_back(itemText(item));
      }
    }
    return items;
  }
  // A lone number keeps its decimal point through itemText, so that it does not look like two
  // comma-separated items later.
  const std::string text = source.kind() == Json::Kind::Number ? itemText(source) : jsonScalarText(source);
  std::string_view rest = text;
  while (true) {
    const std::size_t semicolon = rest.find(';');
    // When no ";" is left, substr with npos takes the whole remainder. "a; b;;c" gives a, b and c.
    std::string piece = trimSpaces(rest.substr(0, semicolon));
    if (!piece.empty()) items.push_back(std::move(piece));
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  return items;
}

// Sets `commaItem` to true but never resets it, so the caller must pass it in as false. The flag
// is what separates a comma failure from a list without any text, as both return none.
std::optional<std::string> validationListText(const std::vector<std::string>& items, bool& commaItem) {
  std::string joined;
  bool anyItem = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string_view item = items[i];
    std::string number;
    if (item.find(',') != std::string_view::npos) {
      const std::optional<double> value = formula::parseLocaleNumber(item);
      if (!value) {
        commaItem = true;
        return std::nullopt;
      }
      // "0,5" parses as 0.5 and is joined as "0.5"; "Rojo, verde" is no number and fails the list.
      // `number` is declared outside this block because `item` views it until it is appended.
      number = core::numberToString(*value);
      item = number;
    }
    // The separator depends on the index, not on whether `joined` is empty, so a leading empty
    // item survives: "" and "a" give ",a".
    if (i > 0) joined += ',';
    joined += item;
    anyItem = anyItem || !item.empty();
  }
  // Two empty items would join to ",", which is not empty but offers no choice, hence the separate
  // flag.
  if (!anyItem) return std::nullopt;
  return joined;
}

std::optional<Json> validationToXlsxRecord(const Json& entry, XlsxWarningList* warnings, const ExportClock& clock,
                                           const std::vector<Json>* givenRanges) {
  if (entry.kind() != Json::Kind::Object) return std::nullopt;
  const Json* ruleMember = entry.find("rule");
  // The settings may sit in a nested "rule" object or directly in the entry; the ranges are read
  // from the entry in both cases.
  const Json& rule = ruleMember != nullptr && ruleMember->kind() == Json::Kind::Object ? *ruleMember : entry;
  const std::string type = stringOrEmpty(memberOrNull(rule, "type"));
  if (type.empty() || type == "any" || type == "none") return std::nullopt;
  static constexpr std::array<std::string_view, 7> kTypes = {"whole", "decimal", "list", "date", "time", "textLength", "custom"};
  if (std::find(kTypes.begin(), kTypes.end(), type) == kTypes.end()) {
    leaveOutOnce(warnings, kValidationLeftOut, "Validación de datos de tipo \"" + type + "\" no soportada: no se exporta");
    return std::nullopt;
  }

  std::vector<std::string> ranges;
  if (const Json& list = memberOrNull(entry, "ranges"); list.kind() == Json::Kind::Array) {
    // givenRanges replaces the list only when the entry has a "ranges" array; a validation with a
    // single "range" text ignores it.
    for (const Json& text : givenRanges != nullptr ? *givenRanges : list.elements()) {
      if (text.kind() == Json::Kind::String) ranges.push_back(text.stringValue());
    }
  } else if (const Json& one = memberOrNull(entry, "range"); one.kind() == Json::Kind::String) {
    ranges.push_back(one.stringValue());
  }
  // Unparsable ranges are dropped one by one without a warning; the validation is given up only
  // when none remains.
  const std::optional<Sqref> sqref = sqrefFromRanges(ranges);
  if (!sqref) {
    leaveOutOnce(warnings, kValidationLeftOut, "Validación de datos sin rango válido: no se exporta");
    return std::nullopt;
  }

  Json record = Json::object();
  record.set("range", Json(sqref->text));
  record.set("type", Json(type));
  std::string_view op;
  if (type != "list" && type != "custom") {
    // The string passed in is a temporary, yet `op` may be used further down because it views a
    // literal.
    op = xlsxValidationOperator(stringOrEmpty(memberOrNull(rule, "operator")));
    record.set("operator", Json(op));
  }
  record.set("allowBlank", Json(flagOr(rule, "ignoreBlank", true)));
  // Keeps the model's sense, true meaning that the arrow is shown; dataValidationsXml does the
  // inversion the file needs.
  if (type == "list") record.set("showDropDown", Json(flagOr(rule, "showDropdown", true)));
  const std::string errorStyle = stringOrEmpty(memberOrNull(rule, "errorStyle"));
  // "stop" is the format's default style, so it and unknown styles are left unrecorded.
  if (errorStyle == "warning") record.set("errorStyle", Json("warning"));
  if (errorStyle == "info" || errorStyle == "information") record.set("errorStyle", Json("information"));

  const std::string inputTitle = stringOrEmpty(memberOrNull(rule, "inputTitle"));
  const std::string inputMessage = stringOrEmpty(memberOrNull(rule, "inputMessage"));
  if (!inputTitle.empty()) record.set("promptTitle", Json(inputTitle));
  if (!inputMessage.empty()) record.set("prompt", Json(inputMessage));
  // Recorded only when there is a title or message to show, while showErrorMessage is recorded for
  // every validation.
  if (!inputTitle.empty() || !inputMessage.empty()) record.set("showInputMessage", Json(flagOr(rule, "showInput", true)));
  const std::string errorTitle = stringOrEmpty(memberOrNull(rule, "errorTitle"));
  const std::string errorMessage = stringOrEmpty(memberOrNull(rule, "errorMessage"));
  if (!errorTitle.empty()) record.set("errorTitle", Json(errorTitle));
  if (!errorMessage.empty()) record.set("error", Json(errorMessage));
  record.set("showErrorMessage", Json(flagOr(rule, "showError", true)));

  if (type == "list") {
    const Json* source = nonNullMember(rule, "list");
    if (source == nullptr) source = nonNullMember(rule, "v1");
    if (source == nullptr) source = nonNullMember(rule, "source");
    std::string formula1;
    // A text starting with "=" is a reference or formula and goes in unquoted; any other source
    // becomes a quoted literal of joined items.
    if (source != nullptr && source->kind() == Json::Kind::String && trimSpaces(source->stringValue()).starts_with('=')) {
      formula1 = stripLeadingEquals(trimSpaces(source->stringValue()));
    } else if (source != nullptr) {
      bool commaItem = false;
      const std::optional<std::string> joined = validationListText(validationListItems(*source), commaItem);
      if (commaItem) {
        leaveOutOnce(warnings, kValidationLeftOut,
                          "Lista de validación con un elemento que contiene una coma: no se exporta (use un rango)");
        return std::nullopt;
      }
      // The limit counts UTF-16 units of the joined text, before quoting: "ñ" counts one although
      // it takes two bytes in UTF-8, and exactly 255 still passes.
      if (joined && core::utf16LengthOfUtf8(*joined) > 255) {
        leaveOutOnce(warnings, kValidationLeftOut, "Lista de validación de más de 255 caracteres: no se exporta (use un rango)");
        return std::nullopt;
      }
      if (joined) formula1 = quoteFormulaText(*joined);
    }
    // Also catches a source that is only "=", whose text is empty once the sign is stripped.
    if (formula1.empty()) {
      leaveOutOnce(warnings, kValidationLeftOut, "Validación de lista sin valores: no se exporta");
      return std::nullopt;
    }
    record.set("formula1", Json(formula1));
  } else if (type == "custom") {
    const Json* value = nonNullMember(rule, "formula");
    // A blank formula text counts as missing, so v1 still gets its chance.
    if (value == nullptr || (value->kind() == Json::Kind::String && trimSpaces(value->stringValue()).empty())) {
      value = nonNullMember(rule, "v1");
    }
    const std::string formula = value != nullptr ? stripLeadingEquals(trimSpaces(jsonScalarText(*value))) : std::string();
    if (formula.empty()) {
      leaveOutOnce(warnings, kValidationLeftOut, "Validación personalizada sin fórmula: no se exporta");
      return std::nullopt;
    }
    record.set("formula1", Json(formula));
  } else {
    const bool dateMode = type == "date" || type == "time";
    if (auto first = validationValueFormula(rule.find("v1"), dateMode, clock)) record.set("formula1", Json(*first));
    // The other operators compare with one bound, so v2 is ignored for them even when present.
    if (op == "between" || op == "notBetween") {
      if (auto second = validationValueFormula(rule.find("v2"), dateMode, clock)) record.set("formula2", Json(*second));
    }
  }
  return record;
}

std::string dataValidationsXml(const Json& records, formula::ScopedRenames renames) {
  if (records.kind() != Json::Kind::Array) return {};
  std::string body;
  std::size_t written = 0;
  for (const Json& record : records.elements()) {
    if (record.kind() != Json::Kind::Object) continue;
    std::string ref = nonNullMember(record, "range") != nullptr ? memberText(record, "range") : memberText(record, "sqref");
    ref = xlsxSqref(toUpperAscii(ref));
    const std::string type = memberText(record, "type");
    // Checked before anything is appended to `body`, so a skipped record leaves no half-written
    // element and does not enter the count.
    if (ref.empty() || type.empty()) continue;

    auto attribute = [&](std::string_view name, std::string_view value) {
      body += ' ';
      body += name;
      body += "=\"";
      body += xmlAttribute(value);
      body += '"';
    };
    body += "<dataValidation";
    attribute("type", type);
    if (const std::string op = memberText(record, "operator"); !op.empty()) attribute("operator", op);
    const Json* allowBlank = record.find("allowBlank");
    // Absent means allowed; a present value is judged by truthiness, not only as a boolean.
    if (allowBlank == nullptr || allowBlank->truthy()) attribute("allowBlank", "1");
    const Json& dropDown = memberOrNull(record, "showDropDown");
    // The file's attribute has the opposite sense: showDropDown="1" hides the arrow. It is
    // therefore written only for a list whose record says false.
    if (dropDown.kind() == Json::Kind::Bool && !dropDown.asBool(true) && type == "list") attribute("showDropDown", "1");
    const Json& errorStyle = memberOrNull(record, "errorStyle");
    if (errorStyle.kind() == Json::Kind::String &&
        (errorStyle.stringValue() == "warning" || errorStyle.stringValue() == "information")) {
      attribute("errorStyle", errorStyle.stringValue());
    }
    const std::string promptTitle = memberText(record, "promptTitle");
    const std::string prompt = memberText(record, "prompt");
    const Json& showInput = memberOrNull(record, "showInputMessage");
    // An explicit boolean wins even when texts exist; without one, a title or a prompt switches
    // the message on.
    if (showInput.kind() == Json::Kind::Bool ? showInput.asBool(false) : !promptTitle.empty() || !prompt.empty()) {
      attribute("showInputMessage", "1");
    }
    if (!promptTitle.empty()) attribute("promptTitle", promptTitle);
    if (!prompt.empty()) attribute("prompt", prompt);
    const Json& showError = memberOrNull(record, "showErrorMessage");
    // Errors show unless the record holds an explicit false.
    if (!(showError.kind() == Json::Kind::Bool && !showError.asBool(true))) attribute("showErrorMessage", "1");
    if (const std::string title = memberText(record, "errorTitle"); !title.empty()) attribute("errorTitle", title);
    if (const std::string error = memberText(record, "error"); !error.empty()) attribute("error", error);
    attribute("sqref", ref);

    std::string children;
    // The schema fixes this order: formula1 must precede formula2.
    for (std::string_view name : {"formula1", "formula2"}) {
      const std::string text = memberText(record, name);
      if (text.empty()) continue;
      children += '<';
      children += name;
      children += '>';
      // formulaForXml already escapes for element text; escaping again would corrupt "&" and "<".
      children += formulaForXml(text, renames);
      children += "</";
      children += name;
      children += '>';
    }
    if (children.empty()) {
      body += "/>";
    } else {
      body += '>' + children + "</dataValidation>";
    }
    ++written;
  }
  if (written == 0) return {};
  // The opening tag is built last because its count is known only after the loop.
  return "<dataValidations count=\"" + std::to_string(written) + "\">" + body + "</dataValidations>";
}

}  // namespace brivane::io
