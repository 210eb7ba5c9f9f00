// Typed input to cell content and number formats, in the es-ES conventions: decimal comma, "." for
// thousands, day before month, Spanish booleans.
#include "formula/input.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/ascii.h"
#include "core/json.h"
#include "formula/evaluator.h"
#include "formula/number_scan.h"
#include "formula/registry.h"
#include "model/a1.h"
#include "model/date_serial.h"
#include "model/sheet.h"

namespace brivane::formula {

namespace {

using detail::digitRun;

using core::equalsIgnoringAsciiCase;

bool isDateSeparator(char c) { return c == '/' || c == '-'; }

// 1 or 2 digits, "/" or "-", 1 or 2 digits, optionally a separator and 2 to 4 digits, then the end or a
// space or "T" followed by a time.
bool hasDateShape(std::string_view t) {
  // Checks shape only, moving i past each part as it is accepted. Since "-" counts as a separator,
  // "1-2" has the shape of a date and is not read as a subtraction.
  std::size_t i = 0;
  const std::size_t day = digitRun(t, i);
  if (day < 1 || day > 2) return false;
  i += day;
  if (i >= t.size() || !isDateSeparator(t[i])) return false;
  const std::size_t month = digitRun(t, ++i);
  if (month < 1 || month > 2) return false;
  i += month;
  if (i < t.size() && isDateSeparator(t[i])) {
    // A run of 1 digit, or of more than 4, leaves i on the separator, which the final test
    // rejects: "1/2/3" fails, while "1/2/24" moves i to the end.
    const std::size_t year = digitRun(t, i + 1);
    if (year >= 2 && year <= 4) i += 1 + year;
  }
  if (i == t.size()) return true;
  return (t[i] == ' ' || t[i] == 'T') && isTimeText(t, i + 1);
}

// Expects text that already passed hasDateShape or isTimeText, so no colon means a plain date.
// "3/4/2024 9:05" has a separator and one colon, giving "dd/mm/aaaa hh:mm".
std::string dateFormatFor(std::string_view t) {
  const auto colons = std::count(t.begin(), t.end(), ':');
  const bool dated = t.find_first_of("/-") != std::string_view::npos;
  if (colons == 0) return "dd/mm/aaaa";
  if (dated) return colons == 2 ? "dd/mm/aaaa hh:mm:ss" : "dd/mm/aaaa hh:mm";
  if (colons == 2) return "hh:mm:ss";
  return "hh:mm";
}

InputInterpretation literal(model::CellType type, model::CellValue value, std::optional<std::string> format = {}) {
  InputInterpretation out;
  out.kind = kInputLiteral;
  out.type = type;
  out.value = std::move(value);
  out.numberFormat = std::move(format);
  return out;
}

struct ImpliedFormat {
  std::string_view function;
  std::string_view format;
};

// Function names are matched exactly against an upper-cased name, so they must be written here in
// capitals and as the registry names them.
constexpr std::array<ImpliedFormat, 10> kImpliedFormats = {{
    {"TODAY", "dd/mm/aaaa"},
    {"DATE", "dd/mm/aaaa"},
    {"EDATE", "dd/mm/aaaa"},
    {"EOMONTH", "dd/mm/aaaa"},
    {"WORKDAY", "dd/mm/aaaa"},
    {"WORKDAY.INTL", "dd/mm/aaaa"},
    {"DATEVALUE", "dd/mm/aaaa"},
    {"NOW", "dd/mm/aaaa hh:mm"},
    {"TIME", "hh:mm"},
    {"TIMEVALUE", "hh:mm"},
}};

}  // namespace

// Hours take 1 or 2 digits, minutes and seconds exactly 2. Ranges are not checked: "25:70" passes,
// and interpretInput leaves the value to the date parser.
bool isTimeText(std::string_view text, std::size_t from) {
  std::size_t i = from;
  const std::size_t hours = digitRun(text, i);
  if (hours < 1 || hours > 2) return false;
  i += hours;
  if (i >= text.size() || text[i] != ':' || digitRun(text, i + 1) != 2) return false;
  // Skips the colon and both minute digits: in "9:05" i goes from 1 to 4, the end.
  i += 3;
  if (i == text.size()) return true;
  return text[i] == ':' && digitRun(text, i + 1) == 2 && i + 3 == text.size();
}

// Numbers and booleans keep their type without passing through text; only strings are interpreted.
// A null pointer or any other alternative gives kInputEmpty.
InputInterpretation interpretCellValue(const model::CellValue* input, const ClockFunction& clock) {
  if (input == nullptr) return InputInterpretation{};
  if (const auto* number = std::get_if<double>(input)) return literal(model::CellType::Number, *number);
  if (const auto* flag = std::get_if<bool>(input)) return literal(model::CellType::Boolean, *flag);
  if (const auto* text = std::get_if<std::string>(input)) return interpretInput(*text, clock);
  return InputInterpretation{};
}

// The order of the tests decides the meaning. "=" and the apostrophe are looked for before
// trimming, so a leading space disables both, and a lone "=" falls through to the later tests.
InputInterpretation interpretInput(std::string_view text, const ClockFunction& clock) {
  if (text.empty()) return InputInterpretation{};
  if (text.front() == '=' && text.size() > 1) {
    InputInterpretation out;
    out.kind = kInputFormula;
    out.formula = std::string(text);
    return out;
  }
  if (text.front() == '\'') {
    // The apostrophe is dropped and the rest is kept untouched, so "'007" stores the text "007"
    // with its zeros.
    return literal(model::CellType::Text, model::CellValue(std::in_place_index<3>, std::string(text.substr(1))));
  }
  const std::string_view t = core::trimSpaces(text);
  if (equalsIgnoringAsciiCase(t, "true") || equalsIgnoringAsciiCase(t, "verdadero")) {
    return literal(model::CellType::Boolean, true);
  }
  if (equalsIgnoringAsciiCase(t, "false") || equalsIgnoringAsciiCase(t, "falso")) {
    return literal(model::CellType::Boolean, false);
  }
  // Input made only of spaces trims to nothing, and back() needs at least one character. "12,5%"
  // becomes 0.125 with "0,00%", "12%" becomes 0.12 with "0%"; when the part before the sign is no
  // number, the later tests still run.
  if (!t.empty() && t.back() == '%') {
    if (const auto number = parseLocaleNumber(t.substr(0, t.size() - 1))) {
      const bool comma = t.find(',') != std::string_view::npos;
      return literal(model::CellType::Number, *number / 100.0, std::string(comma ? "0,00%" : "0%"));
    }
  }
  if (const auto number = parseLocaleNumber(t)) return literal(model::CellType::Number, *number);
  if (hasDateShape(t) || isTimeText(t, 0)) {
    // A text with the right shape that the parser refuses is not an error; it ends as plain text.
    if (const auto serial = core::parseDateTimeText(t, "es-ES", clock)) {
      return literal(model::CellType::Date, *serial, dateFormatFor(t));
    }
  }
  // Stores the input as typed, outer spaces included; the trimmed copy serves only for
  // recognition.
  return literal(model::CellType::Text, model::CellValue(std::in_place_index<3>, std::string(text)));
}

std::optional<std::string> inferNumberFormat(const Node& tree) {
  const Node* node = &tree;
  // Two children are required, so a sign before a single operand stops the descent. TODAY()+7-1
  // leads down to TODAY, but 7+TODAY() ends at 7 and implies no format.
  while (node->kind() == NodeKind::Operation && node->children().size() == 2 &&
         (node->op() == OperatorCode::Add || node->op() == OperatorCode::Subtract)) {
    node = &node->children()[0];
  }
  if (node->kind() != NodeKind::Call) return std::nullopt;
  // Through the registry, so that calls written with an alias (NSHORA for TIME) find their function.
  std::string name(node->text());
  if (const FunctionEntry* entry = FunctionRegistry::instance().find(name)) name = entry->name;
  for (char& c : name) c = core::asciiUpper(c);
  for (const ImpliedFormat& row : kImpliedFormats) {
    if (row.function == name) return std::string(row.format);
  }
  return std::nullopt;
}

std::optional<std::size_t> applyNumberFormat(model::Sheet& sheet, std::int32_t row, std::int32_t col,
                                             std::string_view format) {
  // A missing, null or "General" format counts as unset. Anything else, even a value that is not a
  // string, blocks the change and leaves the sheet as it was.
  const core::Json* current = sheet.styleAt(row, col).find("numFmt");
  if (current != nullptr && current->kind() != core::Json::Kind::Null &&
      !(current->kind() == core::Json::Kind::String && current->stringValue() == "General")) {
    return std::nullopt;
  }
  model::Cell scratch;
  const model::Cell* cell = sheet.peekCell(row, col, scratch);
  // A missing cell, or one without a positive style index, starts from style 0.
  const std::size_t index = cell != nullptr && cell->styleIndex > 0 ? static_cast<std::size_t>(cell->styleIndex) : 0;
  const std::size_t newIndex = sheet.styles.applyPatch(index, core::Json{{"numFmt", core::Json(format)}});
  if (newIndex > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;  // a cell cannot hold that index
  // Only the style index is set in the patch, after the range check above has made the narrowing
  // cast lossless.
  model::CellPatch patch;
  patch.styleIndex = static_cast<std::int32_t>(newIndex);
  sheet.patchCell(row, col, patch);
  return newIndex;
}

}  // namespace brivane::formula
