// A worksheet's autofilter, conditional formatting and data validation texts: the rules sorted by
// priority and converted, the validations converted, the autofilter written with its column criteria.
#include "io/xlsx/write/sheet_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/number_text.h"
#include "edit/sheet_rule_list.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/write/conditional_format_records.h"
#include "io/xlsx/write/conditional_formats.h"
#include "io/xlsx/write/sheet_parts.h"
#include "io/xlsx/write/text.h"
#include "io/xlsx/write/validations.h"
#include "io/xml/node.h"
#include "model/date_serial.h"
#include "model/sheet_objects.h"

namespace brivane::io {
namespace {

using core::Json;

// No limit: what the sheet holds is written.
constexpr edit::SheetRuleLimits kWriteEverything{SIZE_MAX, SIZE_MAX};

// Each rule sorts by its own priority, or by its 1-based place in the list when it has none. Rules
// with priorities 5, none and 1 get the keys 5, 2 and 1, so they come out in reverse order.
Json sortedRuleRecords(const Json& rules, XlsxWarningList* warnings, const ExportClock& clock) {
  const std::vector<Json>& elements = rules.elements();
  std::vector<std::pair<double, std::size_t>> order;
  order.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const double position = static_cast<double>(i) + 1;
    // An element without "ranges" is not a model rule. It sorts by its place even if it carries a
    // priority, and is later passed on as it stands.
    const bool isRule = elements[i].kind() == Json::Kind::Object && elements[i].find("ranges") != nullptr;
    order.emplace_back(isRule ? numberOrDefault(memberOrNull(elements[i], "priority"), position) : position, i);
  }
  // The sort is stable so that rules of equal priority keep their order in the list.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Rules alike one after the other in that order are written once over all of their ranges. The list
  // refers to the sheet's rules: each is read where it is, once.
  edit::SheetRuleList sorted(edit::SheetRuleList::Kind::ConditionalFormats, kWriteEverything, true);
  for (const auto& [priority, index] : order) sorted.lend(elements[index]);
  std::vector<Json> records;
  records.reserve(sorted.size());
  sorted.forEachEntry([&](const Json& element, const std::vector<Json>* ranges) {
    if (element.kind() == Json::Kind::Object && element.find("ranges") != nullptr) {
      // A rule the conversion gives no record for is dropped here. The ranges come from the list,
      // since one entry may stand for several merged rules.
      if (auto record = cfRuleToXlsxRecord(element, warnings, clock, ranges)) records.push_back(std::move(*record));
    } else {
      records.push_back(element);
    }
  });
  return Json(std::move(records));
}

// Unlike the conditional formats, validations have no priority, so they go in as listed, without a
// sort.
Json validationRecords(const Json& validations, XlsxWarningList* warnings, const ExportClock& clock) {
  // Validations alike are written once over all of their ranges.
  edit::SheetRuleList shared(edit::SheetRuleList::Kind::Validations, kWriteEverything);
  for (const Json& element : validations.elements()) shared.lend(element);
  std::vector<Json> records;
  records.reserve(shared.size());
  shared.forEachEntry([&](const Json& element, const std::vector<Json>* ranges) {
    // What is not a model validation is copied unchanged; a model validation that yields no record
    // is left out.
    if (!isModelValidation(element)) {
      records.push_back(element);
    } else if (auto record = validationToXlsxRecord(element, warnings, clock, ranges)) {
      records.push_back(std::move(*record));
    }
  });
  return Json(std::move(records));
}

}  // namespace

// In filter patterns "*" and "?" are wildcards and "~" escapes them, so a literal one needs the
// prefix. The text "a*b~" becomes "a~*b~~".
std::string escapeFilterWildcards(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '*' || c == '?' || c == '~') out += '~';
    out += c;
  }
  return out;
}

// The operator goes in unescaped, so it must be one of the format's fixed names, as in the calls
// below. The callers check that the number is finite first.
std::string customFilterXml(std::string_view op, double x) {
  return "<customFilter operator=\"" + std::string(op) + "\" val=\"" + xmlAttribute(core::numberToString(x)) + "\"/>";
}

// The offset counts from the first column of the filtered range: in C1:F20, offset 1 is column D.
// An empty result means the criterion cannot be expressed, and the column is then written without
// a filter.
std::string filterColumnXml(std::int32_t offset, const model::AutoFilterColumn& column) {
  std::string criterion;
  switch (column.kind) {
    case model::AutoFilterColumn::Kind::Values: {
      bool blank = false;
      std::string filters;
      for (const std::string& value : column.values) {
        // An empty value stands for blank cells, which the format marks with an attribute of the
        // filters element and not with an entry. The values "" and "Rojo" give blank="1" and a
        // single entry for "Rojo".
        if (value.empty()) {
          blank = true;
        } else {
          filters += "<filter val=\"" + xmlAttribute(value) + "\"/>";
        }
      }
      criterion = blank ? "<filters blank=\"1\"" : "<filters";
      criterion += filters.empty() ? "/>" : '>' + filters + "</filters>";
      break;
    }
    case model::AutoFilterColumn::Kind::Number: {
      if (!std::isfinite(column.a)) return {};
      if (column.op == "between") {
        // A missing or non-finite second bound falls back to the first, which leaves a range of
        // one value. Min and max put reversed bounds in order: 10 and 3 become at least 3 and at
        // most 10.
        const double b = column.b && std::isfinite(*column.b) ? *column.b : column.a;
        criterion = "<customFilters and=\"1\">" + customFilterXml("greaterThanOrEqual", std::min(column.a, b)) +
                    customFilterXml("lessThanOrEqual", std::max(column.a, b)) + "</customFilters>";
      } else if (column.op == "gt" || column.op == "lt" || column.op == "eq") {
        const std::string_view op = column.op == "gt" ? "greaterThan" : column.op == "lt" ? "lessThan" : "equal";
        criterion = "<customFilters>" + customFilterXml(op, column.a) + "</customFilters>";
      } else {
        return {};
      }
      break;
    }
    case model::AutoFilterColumn::Kind::Text: {
      if (column.text.empty()) return {};
      const std::string escapedText = escapeFilterWildcards(column.text);
      // The asterisks are added after escaping so that they stay wildcards: "ab" becomes "ab*" for
      // startsWith and "*ab*" for every other operator. No operator is written below, since the
      // format's default is equality.
      const std::string pattern = column.op == "startsWith" ? escapedText + '*' : '*' + escapedText + '*';
      criterion = "<customFilters><customFilter val=\"" + xmlAttribute(pattern) + "\"/></customFilters>";
      break;
    }
    case model::AutoFilterColumn::Kind::Other: return {};
  }
  return "<filterColumn colId=\"" + std::to_string(offset) + "\">" + criterion + "</filterColumn>";
}

// Accepts the filter as a range text, as an object, or as an array of which only the first element
// is used. Whatever yields no valid range gives an empty text, so no element is written.
std::string autoFilterXml(const Json& autofilter) {
  Json copy;
  switch (autofilter.kind()) {
    case Json::Kind::Array:
      if (autofilter.empty()) return {};
      copy = autofilter.at(0);
      break;
    case Json::Kind::String: copy = Json{{"range", autofilter}}; break;
    case Json::Kind::Object: copy = autofilter; break;
    default: return {};
  }
  // Reached with a text only when it was the first element of an array; it is wrapped like a bare
  // range text.
  if (copy.kind() == Json::Kind::String) copy = Json{{"range", Json(copy)}};
  if (copy.kind() != Json::Kind::Object) return {};
  const std::optional<core::Range> range = model::autoFilterFromJson(copy);
  if (!range) return {};
  const std::optional<std::string> ref = xlsxRangeRef(*range);
  if (!ref) return {};
  // Widened to 64 bits before the subtraction so that extreme column numbers cannot overflow.
  const std::int64_t width = static_cast<std::int64_t>(range->c2) - range->c1 + 1;
  std::string columns;
  for (const auto& [offset, column] : model::autoFilterColumnsFromJson(copy)) {
    // A criterion outside the range is dropped, since its colId would point at no column of it.
    // B2:D9 has width 3 and takes offsets 0 to 2.
    if (offset >= 0 && offset < width) columns += filterColumnXml(offset, column);
  }
  std::string out = "<autoFilter ref=\"" + xmlAttribute(toUpperAscii(*ref)) + '"';
  if (columns.empty()) return out + "/>";
  return out + '>' + columns + "</autoFilter>";
}

// Rules or validations that are not an array leave their text empty.
SheetRulesXml buildSheetRulesXml(const Json& rules, const Json& validations, const Json& autofilter, XlsxStyles& styles,
                                 XlsxWarningList* warnings, const ExportClock& clock, formula::ScopedRenames renames) {
  SheetRulesXml out;
  out.autofilter = autoFilterXml(autofilter);
  if (rules.kind() == Json::Kind::Array) {
    out.conditionalFormatting = conditionalFormattingXml(sortedRuleRecords(rules, warnings, clock), styles, renames);
  }
  if (validations.kind() == Json::Kind::Array) {
    out.dataValidations = dataValidationsXml(validationRecords(validations, warnings, clock), renames);
  }
  return out;
}

SheetRulesXml writeXlsxSheetRules(const model::Sheet& sheet, XlsxStyles& styles, XlsxWarningList* warnings,
                                  const ExportClock& clock, const formula::ReferenceRenames* renames) {
  // Date texts without a year ask the clock; an export given none asks the system's.
  const ExportClock& usable = clock ? clock : model::systemClock();
  return buildSheetRulesXml(sheet.conditionalFormatting, sheet.dataValidations, sheet.autofilter, styles, warnings,
                            usable, formula::ScopedRenames{renames, &sheet});
}

}  // namespace brivane::io
