// What a worksheet part holds that the import leaves out and must name: cell hyperlinks, and the
// conditional formats and data validations that newer writers keep in the worksheet's extension
// list (x14) where the model's readers do not look.
#pragma once

#include <string>
#include <unordered_set>

#include "io/xlsx/package/part_scanner.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"

namespace brivane::io {

class DroppedSheetContent {
 public:
  // Whether the worksheet's child element `name` is one to scan.
  static bool scans(std::string_view name) { return name == "hyperlinks" || name == "extLst"; }
  // At the start of such an element: reads it through, noting what it holds. False when the part
  // failed first.
  bool scan(PartScanner& part);
  // One warning per kind found, each with the sheet's record of what it left out (the sheet is given
  // when its list is merged). `readRuleIds` are the extension ids of the worksheet's own rules: an
  // extension rule that only adds details to one of them (a data bar's, by its id) drops nothing.
  void addWarnings(const std::unordered_set<std::string>& readRuleIds, XlsxWarningList& warnings) const;

 private:
  bool hyperlinks_ = false;
  bool validations_ = false;
  std::unordered_set<std::string> ruleIds_;  // of the extension rules; "" for one without an id
};

}  // namespace brivane::io
