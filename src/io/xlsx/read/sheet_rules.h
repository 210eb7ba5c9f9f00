// A worksheet's conditional formats, data validations and autofilter as the model holds them, read
// together from the worksheet's own elements (rules inside extension lists are not looked at). The
// rules are read one element at a time, from a tree or straight from the part's scanner, into lists
// that keep each copy once (edit/sheet_rule_list.h), so that a flood of them costs what it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/json.h"
#include "edit/sheet_rule_list.h"
#include "io/xlsx/read/theme.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"

namespace brivane::io {

class PartScanner;

struct SheetRules {
  core::Json conditionalFormats = core::Json::array();
  core::Json validations = core::Json::array();
  core::Json autoFilter;  // null: none
  // The rules and validations past the limits of edit::SheetRuleList, left out.
  std::size_t conditionalFormatsLeftOut = 0;
  std::size_t validationsLeftOut = 0;
};

// A rule or validation element with more elements within it than this is left out with those past
// the limits: the file's own hold a few dozen.
inline constexpr std::uint64_t kMaxRuleElementChildren = 100'000;

class XlsxSheetRulesReader {
 public:
  // `differentialStyles` are the styles part's, by dxfId; both are borrowed.
  XlsxSheetRulesReader(const std::vector<core::Json>& differentialStyles, const ThemeColors& theme);

  // A `conditionalFormatting` element of the worksheet, as a tree or at the scanner's start event
  // (read to its end; false when the part failed first).
  void readConditionalFormatting(const XmlNode& block);
  bool readConditionalFormatting(PartScanner& part);
  // The worksheet's first `dataValidations` element; later ones are passed over.
  void readDataValidations(const XmlNode& list);
  bool readDataValidations(PartScanner& part);

  // Both kinds from the worksheet element `root` holding them.
  void readElementsOf(const XmlNode& root);

  // The ids of the extension data that the rules read carry (cfRule/extLst/ext/id).
  const std::unordered_set<std::string>& extensionIds() const { return extensionIds_; }

  // What was read, with the autofilter of the worksheet element `root`. The warnings go to `warnings`
  // in the order raised within each kind, formats first, then validations, then the autofilter, with
  // the records of the rules and validations left out for being of a kind not read.
  SheetRules finish(const XmlNode& root, XlsxWarningList& warnings);

 private:
  // One element converted, kept for the next alike: a flood of copies is converted once.
  struct Converted {
    std::string signature;            // the element's text, without a rule's priority or a validation's sqref
    std::optional<core::Json> entry;  // none: dropped; its ranges a placeholder
    std::uint64_t body = 0;           // the list's bodyHash of it
  };

  void readRule(const XmlNode& element);
  void readValidation(const XmlNode& element);
  void startBlock(const XmlNode& block);

  const std::vector<core::Json>* differentialStyles_;
  const ThemeColors* theme_;
  edit::SheetRuleList formats_;
  edit::SheetRuleList validations_;
  XlsxWarningList formatWarnings_;
  XlsxWarningList validationWarnings_;
  std::int64_t ruleNumber_ = 1;  // rules imported so far, plus one: a missing priority's stand-in
  bool validationsSeen_ = false;
  // The block being read: its sqref, its ranges (null when they are more than a sheet keeps).
  std::string blockRange_;
  core::Json blockRanges_;
  // Left out here rather than by the lists: too large, past the ranges a list may hold, or unread once
  // it was full.
  std::size_t formatsLeftOut_ = 0;
  std::size_t validationsLeftOut_ = 0;
  bool numberingLost_ = false;  // rules were left out unread, so their running numbers are not known
  std::unordered_set<std::string> extensionIds_;
  XmlNode element_;  // reused from element to element
  std::string signature_;
  Converted lastRule_;
  Converted lastValidation_;
};

// `root` holds the worksheet's elements outside its cells; `differentialStyles` are the styles
// part's, by dxfId. Warnings are appended in the order raised, each text once (texts already in the
// list included).
SheetRules readXlsxSheetRules(const XmlNode& root, const std::vector<core::Json>& differentialStyles,
                              const ThemeColors& theme, std::vector<std::string>& warnings);

// The warning for a sheet's formats (`validations` false) or validations past the limits.
std::string rulesLeftOutWarning(std::string_view sheetName, bool validations, std::size_t count);

}  // namespace brivane::io
