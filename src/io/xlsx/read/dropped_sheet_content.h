// What a worksheet part holds that the import leaves out and must name: every child element of the
// worksheet that is not read, kept as a setting or a look (content_account.h), cell hyperlinks, the
// entries of the worksheet's extension list (the conditional formats and data validations newer
// writers keep there, sparklines, slicers, and any other), and the elements no reader took.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "io/xlsx/package/part_scanner.h"
#include "io/xlsx/read/content_account.h"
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
  // A child element of the worksheet that no reader takes: noted by what the lists make of it.
  void note(std::string_view name);
  // What reads an extension entry kept as a setting, at its start, to its end (false when the part
  // failed); without one such entries are passed over.
  void keepSettingsWith(std::function<bool(PartScanner&)> reader) { keepSetting_ = std::move(reader); }
  // One that no reader took although the lists name it read (a second one of a kind read once, one in
  // alternate content with no branch to take): content not read.
  void noteUnread(std::string_view name);
  // One warning per kind found, each with the sheet's record of what it left out (the sheet is given
  // when its list is merged). `readRuleIds` are the extension ids of the worksheet's own rules: an
  // extension rule that only adds details to one of them (a data bar's, by its id) drops nothing.
  void addWarnings(const std::unordered_set<std::string>& readRuleIds, XlsxWarningList& warnings) const;

 private:
  bool scanExtension(PartScanner& part);
  bool scanRuleIds(PartScanner& part);
  void noteRole(const ContentRole& role, std::string_view what);

  std::function<bool(PartScanner&)> keepSetting_;
  bool hyperlinks_ = false;
  std::unordered_set<std::string> ruleIds_;  // of the extension rules; "" for one without an id
  std::vector<std::pair<LeftOut::Kind, std::string>> content_;  // other content found, with its warning
};

}  // namespace brivane::io
