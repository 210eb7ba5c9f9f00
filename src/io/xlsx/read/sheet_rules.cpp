// The sheet rules of one worksheet: conditional-format blocks in document order, then the data
// validations, then the autofilter. Warnings go through one add-once list, so a sheet that raises
// very many distinct warnings stays linear.
#include "io/xlsx/read/sheet_rules.h"

#include <cstdint>
#include <utility>

#include "io/xlsx/read/autofilter.h"
#include "io/xlsx/read/conditional_format_records.h"
#include "io/xlsx/read/conditional_formats.h"
#include "io/xlsx/read/validations.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/warning_list.h"

namespace brivane::io {

namespace {

using core::Json;

// The rule with "id" first; the ids count imported rules only, so they have no gaps.
Json withId(Json rule, std::int64_t number) {
  Json out = Json::object();
  auto& members = out.objectMembers();
  members.reserve(rule.size() + 1);
  members.emplace_back("id", Json("cf" + std::to_string(number)));
  for (auto& member : rule.objectMembers()) members.push_back(std::move(member));
  return out;
}

Json readConditionalFormats(const XmlNode& root, const std::vector<Json>& differentialStyles, const ThemeColors& theme,
                            XlsxWarningList& warnings) {
  Json rules = Json::array();
  std::int64_t number = 1;
  for (const XmlNode* block : root.children("conditionalFormatting")) {
    const std::string range = toUpperAscii(trimXmlSpace(block->attribute("sqref")));
    if (range.empty()) continue;
    for (const XmlNode* element : block->children("cfRule")) {
      std::optional<Json> record = readXlsxCfRule(*element, range, differentialStyles, theme, warnings);
      if (!record) continue;
      std::optional<Json> rule = xlsxCfRuleToModel(*record, number, warnings);
      if (!rule) continue;
      rules.pushBack(withId(std::move(*rule), number));
      ++number;
    }
  }
  return rules;
}

Json readValidations(const XmlNode& root, XlsxWarningList& warnings) {
  Json validations = Json::array();
  const XmlNode* list = root.firstChild("dataValidations");
  if (list == nullptr) return validations;
  for (const XmlNode* element : list->children("dataValidation")) {
    const std::optional<Json> record = readXlsxDataValidation(*element, warnings);
    if (!record) continue;
    if (std::optional<Json> validation = xlsxValidationToModel(*record, warnings)) {
      validations.pushBack(std::move(*validation));
    }
  }
  return validations;
}

}  // namespace

SheetRules readXlsxSheetRules(const XmlNode& root, const std::vector<Json>& differentialStyles, const ThemeColors& theme,
                              std::vector<std::string>& warnings) {
  XlsxWarningList list(std::move(warnings));
  SheetRules rules;
  rules.conditionalFormats = readConditionalFormats(root, differentialStyles, theme, list);
  rules.validations = readValidations(root, list);
  if (const XmlNode* autoFilter = root.firstChild("autoFilter")) rules.autoFilter = readXlsxAutoFilter(*autoFilter, list);
  warnings = list.take();
  return rules;
}

}  // namespace brivane::io
