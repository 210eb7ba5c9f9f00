/*
 * Gathers what a worksheet part holds that the import will not keep, and turns it into warnings at
 * the end. Scanning and noting only add to the object's state: a hyperlink flag, the ids of
 * extension rules, and other content with its text. The warnings come last because the ids of the
 * sheet's own rules decide which extension rules are really lost.
 */
#include "io/xlsx/read/dropped_sheet_content.h"

#include "io/xlsx/text_helpers.h"

namespace brivane::io {

void DroppedSheetContent::noteRole(const ContentRole& role, std::string_view what) {
  if (role.role != ContentRole::Role::Content) return;
  content_.emplace_back(role.kind, contentWarning(role, what));
}

void DroppedSheetContent::note(std::string_view name) {
  noteRole(worksheetElementRole(name), "elemento <" + std::string(name) + "> de una hoja");
}

void DroppedSheetContent::noteUnread(std::string_view name) {
  const ContentRole role = worksheetElementRole(name);
  // A role of Read would be ignored by noteRole, so a default ContentRole, which is Content of
  // kind OtherContent, takes its place and gets recorded.
  noteRole(role.role == ContentRole::Role::Read ? ContentRole{} : role,
           "elemento <" + std::string(name) + "> de una hoja");
}

// At an `ext` start of conditional formats: the ids of the rules in it, at any depth (a loop, not a
// descent, so that no nesting a file makes can take the stack).
bool DroppedSheetContent::scanRuleIds(PartScanner& part) {
  XmlPullScanner& scanner = part.scanner();
  // No end event follows a self-closing start, so the loop below would run on past this entry.
  if (scanner.selfClosing) return true;
  const std::uint64_t depth = scanner.depth;
  for (;;) {
    switch (part.next()) {
      case XmlPullEvent::EndElement:
        // Ends of nested elements lie deeper; only the one at the starting depth closes the entry.
        if (scanner.depth == depth) return true;
        break;
      case XmlPullEvent::EndOfDocument:
      case XmlPullEvent::Error:
        return false;
      case XmlPullEvent::StartElement:
        if (scanner.localName == "cfRule") {
          std::string id;
          for (const XmlAttribute& attribute : scanner.attributes) {
            if (attribute.localName == "id") id = trimXmlSpace(attribute.value);
          }
          ruleIds_.insert(std::move(id));
        }
        break;
      default:
        break;
    }
  }
}

// At an `ext` start: the conditional formats' rules are noted by id, every other entry by its URI.
bool DroppedSheetContent::scanExtension(PartScanner& part) {
  std::string uri;
  for (const XmlAttribute& attribute : part.scanner().attributes) {
    if (attribute.localName == "uri") uri = attribute.value;
  }
  const ContentRole role = worksheetExtensionRole(uri);
  if (role.role == ContentRole::Role::Read) return scanRuleIds(part);
  // With no reader set, a setting falls through: noteRole ignores it and the element is skipped
  // without a record.
  if (role.role == ContentRole::Role::Setting && keepSetting_) return keepSetting_(part);
  noteRole(role, "extensión " + uri + " de una hoja");
  return part.skipElement();
}

bool DroppedSheetContent::scan(PartScanner& part) {
  XmlPullScanner& scanner = part.scanner();
  if (scanner.localName == "hyperlinks") {
    return part.forEachChild([&] {
      // The flag needs a hyperlink child, so an empty list warns of nothing.
      if (scanner.localName == "hyperlink") hyperlinks_ = true;
      return part.skipElement();
    });
  }
  return part.forEachChild([&] { return scanner.localName == "ext" ? scanExtension(part) : part.skipElement(); });
}

void DroppedSheetContent::addWarnings(const std::unordered_set<std::string>& readRuleIds,
                                      XlsxWarningList& warnings) const {
  using Kind = LeftOut::Kind;
  if (hyperlinks_) warnings.leaveOut(LeftOut::inSheet(Kind::Hyperlinks, {}), "Hipervínculos de celda descartados");
  if (!ruleIds_.empty()) {
    for (const std::string& id : ruleIds_) {
      // With extension ids {A, B} and own rules {A}, A only adds details and B is lost; one lost
      // rule is enough for the single warning.
      if (id.empty() || !readRuleIds.contains(id)) {
        warnings.leaveOut(LeftOut::inSheet(Kind::ConditionalFormats, {}),
                          "Reglas de formato condicional de una extensión del archivo (x14) descartadas");
        break;
      }
    }
  }
  for (const auto& [kind, warning] : content_) warnings.leaveOut(LeftOut::inSheet(kind, {}), warning);
}

}  // namespace brivane::io
