// The sheet rules of one worksheet: conditional-format blocks in document order, then the data
// validations, then the autofilter. Each rule element is converted as it is met and handed to a list
// that keeps copies once; a block's ranges are split once for all of its rules. Warnings go through
// add-once lists, so a sheet that raises very many distinct warnings stays linear.
#include "io/xlsx/read/sheet_rules.h"

#include <utility>

#include "io/common/import_helpers.h"
#include "io/xlsx/package/part_scanner.h"
#include "io/xlsx/read/autofilter.h"
#include "io/xlsx/read/conditional_format_records.h"
#include "io/xlsx/read/conditional_formats.h"
#include "io/xlsx/read/rule_text.h"
#include "io/xlsx/read/validations.h"
#include "io/xlsx/text_helpers.h"

namespace brivane::io {

namespace {

using core::Json;

// The rule with "id" first.
Json withId(Json rule, std::size_t number) {
  Json out = Json::object();
  auto& members = out.objectMembers();
  members.reserve(rule.size() + 1);
  members.emplace_back("id", Json("cf" + std::to_string(number)));
  for (auto& member : rule.objectMembers()) members.push_back(std::move(member));
  return out;
}

enum class ElementRead { Whole, TooLarge, Failed };

// The element at the scanner's start event, with at most kMaxRuleElementChildren elements within it;
// a larger one is passed over to its end.
ElementRead readBoundedElement(PartScanner& part, XmlNode& out) {
  const std::uint64_t depth = part.scanner().depth;
  std::uint64_t budget = kMaxRuleElementChildren;
  if (part.readElement(out, budget)) return ElementRead::Whole;
  if (budget != 0) return ElementRead::Failed;
  for (;;) {
    switch (part.next()) {
      case XmlPullEvent::EndElement:
        if (part.scanner().depth == depth) return ElementRead::TooLarge;
        break;
      case XmlPullEvent::EndOfDocument:
      case XmlPullEvent::Error:
        return ElementRead::Failed;
      default:
        break;
    }
  }
}

// Whether the element holds more elements than a rule may, counted down to the limit.
bool holdsTooMany(const XmlNode& element, std::uint64_t& budget) {
  for (const XmlNode& child : element.childNodes) {
    if (!child.isElement()) continue;
    if (budget == 0) return true;
    --budget;
    if (holdsTooMany(child, budget)) return true;
  }
  return false;
}

bool tooLarge(const XmlNode& element) {
  std::uint64_t budget = kMaxRuleElementChildren;
  return holdsTooMany(element, budget);
}

// Appends what the readers of an element look at: names, attributes (but `skipped`) and texts, each
// with its length, so that two elements give the same text only when they read the same.
void appendSignature(std::string& out, const XmlNode& node, std::string_view skipped) {
  const auto put = [&out](char tag, std::string_view text) {
    out += tag;
    out += std::to_string(text.size());
    out += ':';
    out += text;
  };
  if (!node.isElement()) {
    put('T', node.value);
    return;
  }
  put('E', node.qualifiedName);
  for (const XmlAttribute& attribute : node.attributes) {
    if (!skipped.empty() && attribute.localName == skipped) continue;
    put('A', attribute.qualifiedName);
    put('=', attribute.value);
  }
  for (const XmlNode& child : node.childNodes) appendSignature(out, child, {});
  out += '/';
}

}  // namespace

XlsxSheetRulesReader::XlsxSheetRulesReader(const std::vector<Json>& differentialStyles, const ThemeColors& theme)
    : differentialStyles_(&differentialStyles),
      theme_(&theme),
      formats_(edit::SheetRuleList::Kind::ConditionalFormats),
      validations_(edit::SheetRuleList::Kind::Validations) {}

void XlsxSheetRulesReader::startBlock(const XmlNode& block) {
  blockRange_ = toUpperAscii(trimXmlSpace(block.attribute("sqref")));
  // More ranges than a sheet keeps are never split: every rule of the block is left out.
  blockRanges_ = countSqrefTokens(blockRange_) <= formats_.rangesLeft() ? rangesJson(blockRange_) : Json();
}

void XlsxSheetRulesReader::readRule(const XmlNode& element) {
  if (const XmlNode* list = element.firstChild("extLst")) {
    for (const XmlNode* ext : list->children("ext")) {
      for (const XmlNode* id : ext->children("id")) extensionIds_.insert(std::string(trimXmlSpace(id->text())));
    }
  }
  if (blockRange_.empty()) return;
  // The priority is the one member that tells copies in a sheet apart: it is read on its own.
  signature_.clear();
  appendSignature(signature_, element, "priority");
  if (signature_ != lastRule_.signature) {
    // Once the list is full, only copies could still be taken: a rule unlike the last one is left out
    // unread, and the running number that stands in for missing priorities is no longer known.
    if (formats_.full()) {
      ++formatsLeftOut_;
      numberingLost_ = true;
      return;
    }
    lastRule_.signature = signature_;
    lastRule_.entry.reset();
    // The record's range text is left empty: the block's ranges, split once, stand in for it.
    if (std::optional<Json> record = readXlsxCfRule(element, {}, *differentialStyles_, *theme_, formatWarnings_)) {
      lastRule_.entry = xlsxCfRuleToModel(*record, Json(), ruleNumber_, formatWarnings_);
      if (lastRule_.entry) lastRule_.body = formats_.bodyHash(*lastRule_.entry);
    }
  }
  if (!lastRule_.entry) return;
  const std::optional<std::int64_t> priority = parseInteger(element.attribute("priority"));
  if (!priority && numberingLost_) {
    ++formatsLeftOut_;
    return;
  }
  lastRule_.entry->set("priority", Json(priority.value_or(ruleNumber_)));
  ++ruleNumber_;
  if (blockRanges_.kind() != Json::Kind::Array) {
    ++formatsLeftOut_;
    return;
  }
  if (formats_.add(*lastRule_.entry, &blockRanges_, &lastRule_.body) == edit::SheetRuleList::Added::Stored) {
    formats_.back() = withId(std::move(formats_.back()), formats_.size());
  }
}

void XlsxSheetRulesReader::readValidation(const XmlNode& element) {
  const std::string range = toUpperAscii(trimXmlSpace(element.attribute("sqref")));
  if (range.empty()) {
    readXlsxDataValidation(element, validationWarnings_);  // gives nothing, and may say why
    return;
  }
  signature_.clear();
  appendSignature(signature_, element, "sqref");
  if (signature_ != lastValidation_.signature) {
    if (validations_.full()) {  // only copies could still be taken
      ++validationsLeftOut_;
      return;
    }
    lastValidation_.signature = signature_;
    lastValidation_.entry.reset();
    if (const std::optional<Json> record = readXlsxDataValidation(element, validationWarnings_)) {
      lastValidation_.entry = xlsxValidationToModel(*record, Json(), validationWarnings_);
      if (lastValidation_.entry) lastValidation_.body = validations_.bodyHash(*lastValidation_.entry);
    }
  }
  if (!lastValidation_.entry) return;
  if (countSqrefTokens(range) > validations_.rangesLeft()) {
    ++validationsLeftOut_;
    return;
  }
  const Json ranges = rangesJson(range);
  validations_.add(*lastValidation_.entry, &ranges, &lastValidation_.body);
}

void XlsxSheetRulesReader::readConditionalFormatting(const XmlNode& block) {
  startBlock(block);
  for (const XmlNode* element : block.children("cfRule")) {
    if (tooLarge(*element)) {
      if (!blockRange_.empty()) ++formatsLeftOut_;
      continue;
    }
    readRule(*element);
  }
}

bool XlsxSheetRulesReader::readConditionalFormatting(PartScanner& part) {
  part.currentElement(element_);
  startBlock(element_);
  return part.forEachChild([&] {
    if (part.scanner().localName != "cfRule") return part.skipElement();
    switch (readBoundedElement(part, element_)) {
      case ElementRead::Whole: readRule(element_); return true;
      case ElementRead::TooLarge:
        if (!blockRange_.empty()) ++formatsLeftOut_;
        return true;
      case ElementRead::Failed: return false;
    }
    return false;
  });
}

void XlsxSheetRulesReader::readDataValidations(const XmlNode& list) {
  if (validationsSeen_) return;
  validationsSeen_ = true;
  for (const XmlNode* element : list.children("dataValidation")) {
    if (tooLarge(*element)) {
      ++validationsLeftOut_;
      continue;
    }
    readValidation(*element);
  }
}

bool XlsxSheetRulesReader::readDataValidations(PartScanner& part) {
  if (validationsSeen_) return part.skipElement();
  validationsSeen_ = true;
  return part.forEachChild([&] {
    if (part.scanner().localName != "dataValidation") return part.skipElement();
    switch (readBoundedElement(part, element_)) {
      case ElementRead::Whole: readValidation(element_); return true;
      case ElementRead::TooLarge: ++validationsLeftOut_; return true;
      case ElementRead::Failed: return false;
    }
    return false;
  });
}

SheetRules XlsxSheetRulesReader::finish(const XmlNode& root, XlsxWarningList& warnings) {
  for (XlsxWarningList* raised : {&formatWarnings_, &validationWarnings_}) warnings.addAll(*raised);
  SheetRules rules;
  rules.conditionalFormatsLeftOut = formats_.leftOut() + formatsLeftOut_;
  rules.validationsLeftOut = validations_.leftOut() + validationsLeftOut_;
  rules.conditionalFormats = formats_.take();
  rules.validations = validations_.take();
  if (const XmlNode* autoFilter = root.firstChild("autoFilter")) {
    rules.autoFilter = readXlsxAutoFilter(*autoFilter, warnings);
  }
  return rules;
}

void XlsxSheetRulesReader::readElementsOf(const XmlNode& root) {
  for (const XmlNode* block : root.children("conditionalFormatting")) readConditionalFormatting(*block);
  if (const XmlNode* list = root.firstChild("dataValidations")) readDataValidations(*list);
}

SheetRules readXlsxSheetRules(const XmlNode& root, const std::vector<Json>& differentialStyles, const ThemeColors& theme,
                              std::vector<std::string>& warnings) {
  XlsxSheetRulesReader reader(differentialStyles, theme);
  reader.readElementsOf(root);
  XlsxWarningList list(std::move(warnings));
  SheetRules rules = reader.finish(root, list);
  warnings = list.take();
  return rules;
}

std::string rulesLeftOutWarning(std::string_view sheetName, bool validations, std::size_t count) {
  const bool one = count == 1;
  const std::string what = validations ? (one ? " validación de datos" : " validaciones de datos")
                                       : (one ? " regla de formato condicional" : " reglas de formato condicional");
  const auto grouped = [](std::size_t n) { return formatGroupedInteger(static_cast<std::int64_t>(n)); };
  const std::string limit = grouped(edit::kMaxSheetRules) + (validations ? " validaciones, " : " reglas, ") +
                            grouped(edit::kMaxSheetRuleRanges) + " rangos";
  return "Hoja \"" + std::string(sheetName) + "\": " + grouped(count) + what + (one ? " pasa" : " pasan") +
         " el límite de una hoja (" + limit + "): " + (one ? "descartada" : "descartadas");
}

}  // namespace brivane::io
