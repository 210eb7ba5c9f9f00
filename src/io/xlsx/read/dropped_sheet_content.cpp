#include "io/xlsx/read/dropped_sheet_content.h"

#include "io/xlsx/text_helpers.h"

namespace brivane::io {

bool DroppedSheetContent::scan(PartScanner& part) {
  XmlPullScanner& scanner = part.scanner();
  if (scanner.selfClosing) return true;
  const std::uint64_t depth = scanner.depth;
  for (;;) {
    switch (part.next()) {
      case XmlPullEvent::EndElement:
        if (scanner.depth == depth) return true;
        break;
      case XmlPullEvent::EndOfDocument:
      case XmlPullEvent::Error:
        return false;
      case XmlPullEvent::StartElement:
        if (scanner.localName == "hyperlink") {
          hyperlinks_ = true;
        } else if (scanner.localName == "dataValidation") {
          validations_ = true;
        } else if (scanner.localName == "cfRule") {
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

void DroppedSheetContent::addWarnings(const std::unordered_set<std::string>& readRuleIds,
                                      XlsxWarningList& warnings) const {
  using Kind = LeftOut::Kind;
  if (hyperlinks_) warnings.leaveOut(LeftOut::inSheet(Kind::Hyperlinks, {}), "Hipervínculos de celda descartados");
  if (!ruleIds_.empty()) {
    for (const std::string& id : ruleIds_) {
      if (id.empty() || !readRuleIds.contains(id)) {
        warnings.leaveOut(LeftOut::inSheet(Kind::ConditionalFormats, {}),
                          "Reglas de formato condicional de una extensión del archivo (x14) descartadas");
        break;
      }
    }
  }
  if (validations_) {
    warnings.leaveOut(LeftOut::inSheet(Kind::Validations, {}),
                      "Validaciones de datos de una extensión del archivo (x14) descartadas");
  }
}

}  // namespace brivane::io
