#include "io/xlsx/read/sheet_settings.h"

#include <set>
#include <utility>

#include "core/base64.h"
#include "io/xlsx/kept_settings.h"
#include "io/xlsx/kept_sheet_settings.h"
#include "io/xlsx/kept_xml.h"
#include "io/xlsx/read/page_setup.h"
#include "io/xlsx/text_helpers.h"

namespace brivane::io {
namespace {

using core::Json;

// Turns elements of the worksheet into their kept form (kept_sheet_settings.h).
class ElementKeeper {
 public:
  ElementKeeper(const XmlNode& root, const XlsxStyleSheet& styles) : styles_(styles) {
    scope_.declare(root);
    const std::string* main = scope_.uriOf(xmlPrefixOf(root.qualifiedName));
    if (main != nullptr) mainNamespace_ = *main;
  }

  // A setting element: what is of the worksheet's own namespace, relationship ids, and the styles its
  // ids name.
  Json element(const XmlNode& node) {
    const std::size_t mark = scope_.mark();
    scope_.declare(node);
    Json attributes = Json::object();
    for (const XmlAttribute& attribute : node.attributes) {
      if (isNamespaceDeclaration(attribute)) continue;
      const std::string_view prefix = xmlPrefixOf(attribute.qualifiedName);
      if (prefix.empty()) {
        Json value = valueOf(node.localName, attribute);
        if (value.kind() != Json::Kind::Null) attributes.set(attribute.localName, std::move(value));
      } else if (const std::string* uri = scope_.uriOf(prefix);
                 attribute.localName == "id" && uri != nullptr && isRelationshipsNamespace(*uri)) {
        attributes.set("r:id", attribute.value);
      }
    }
    Json children = Json::array();
    const bool hasElements = !node.childElements().empty();
    for (const XmlNode& child : node.childNodes) {
      if (!child.isElement()) {
        if (!hasElements || !isXmlBlank(child.value)) children.pushBack(Json(child.value));
      } else if (const std::string* uri = scope_.uriOf(xmlPrefixOf(child.qualifiedName));
                 uri != nullptr && *uri == mainNamespace_) {
        children.pushBack(element(child));
      }
    }
    scope_.restore(mark);
    return shaped(node.localName, std::move(attributes), std::move(children));
  }

  // An extension entry, whole, with the declarations of the prefixes it uses that the worksheet made.
  Json extension(const XmlNode& ext) {
    std::set<std::string> used;
    std::set<std::string> declared;
    Json kept = verbatim(ext, "ext", used, declared);
    Json& attributes = *kept.find("attributes");
    for (const std::string& prefix : used) {
      if (declared.contains(prefix) || prefix == "xml") continue;
      if (const std::string* uri = scope_.uriOf(prefix)) attributes.set("xmlns:" + prefix, *uri);
    }
    return kept;
  }

 private:
  static Json shaped(std::string_view name, Json attributes, Json children) {
    Json out = Json::object();
    out.set("name", name);
    if (!attributes.empty()) out.set("attributes", std::move(attributes));
    if (!children.empty()) out.set("children", std::move(children));
    return out;
  }

  // An attribute's value; a style the writer numbers anew as that style (null when it names none).
  Json valueOf(std::string_view element, const XmlAttribute& attribute) const {
    if (attribute.localName == "dxfId") {
      const std::int32_t id = parseLooseInt(attribute.value);
      const auto& styles = styles_.differentialStyles;
      return id >= 0 && static_cast<std::size_t>(id) < styles.size() ? styles[static_cast<std::size_t>(id)] : Json();
    }
    if (element == "phoneticPr" && attribute.localName == "fontId") {
      const core::Json* font = styles_.font(static_cast<std::size_t>(std::max(0, parseLooseInt(attribute.value))));
      return font != nullptr ? *font : Json::object();
    }
    return Json(attribute.value);
  }

  static Json verbatim(const XmlNode& node, std::string_view name, std::set<std::string>& used,
                       std::set<std::string>& declared) {
    Json attributes = Json::object();
    for (const XmlAttribute& attribute : node.attributes) {
      attributes.set(attribute.qualifiedName, attribute.value);
      if (attribute.qualifiedName.starts_with("xmlns:")) {
        declared.insert(attribute.qualifiedName.substr(6));
      } else if (const std::string_view prefix = xmlPrefixOf(attribute.qualifiedName);
                 !prefix.empty() && prefix != "xmlns") {
        used.emplace(prefix);
      }
    }
    Json children = Json::array();
    for (const XmlNode& child : node.childNodes) {
      if (!child.isElement()) {
        children.pushBack(Json(child.value));
        continue;
      }
      if (const std::string_view prefix = xmlPrefixOf(child.qualifiedName); !prefix.empty()) used.emplace(prefix);
      children.pushBack(verbatim(child, child.qualifiedName, used, declared));
    }
    return Json{{"name", name}, {"attributes", std::move(attributes)}, {"children", std::move(children)}};
  }

  const XlsxStyleSheet& styles_;
  XmlPrefixBindings scope_;
  std::string mainNamespace_;
};

// What the model read from the kept elements.
Json modelReading(const XmlNode& root, const model::Sheet& sheet) {
  Json read = Json::object();
  read.set(kReadTabColor, sheet.tabColor ? Json(*sheet.tabColor) : Json());
  read.set(kReadGridlines, sheet.gridlines);
  read.set(kReadRightToLeft, sheet.extra[kRightToLeftMember].truthy());
  const Json* zeros = sheet.extra.find(kShowZerosMember);
  read.set(kReadShowZeros, zeros == nullptr || zeros->truthy());
  read.set(kReadZoom, sheet.zoom);
  read.set(kReadFreeze, Json(std::vector<Json>{Json(sheet.freeze.rows), Json(sheet.freeze.cols)}));
  read.set(kReadActiveCell, sheet.activeCell);
  read.set(kReadSelections, Json::fromStrings(sheet.selections));
  read.set(kReadColWidth, sheet.defaultColWidth);
  read.set(kReadRowHeight, sheet.defaultRowHeight);
  read.set(kReadPageSetup, readXlsxPageSetup(root));
  return read;
}

void collectRelationshipIds(const Json& element, std::set<std::string>& ids) {
  if (const Json* id = element["attributes"].find("r:id"); id != nullptr && id->kind() == Json::Kind::String) {
    ids.insert(id->stringValue());
  }
  const Json& children = element["children"];
  if (children.kind() != Json::Kind::Array) return;
  for (const Json& child : children.elements()) {
    if (child.kind() == Json::Kind::Object) collectRelationshipIds(child, ids);
  }
}

}  // namespace

void keepSheetSettings(const XmlNode& root, const XmlNode& extensions, const XlsxStyleSheet& styles,
                       model::Sheet& sheet) {
  ElementKeeper keeper(root, styles);
  Json elements = Json::object();
  for (const std::string_view name : kKeptSheetElements) {
    if (const XmlNode* element = root.firstChild(name)) elements.set(name, keeper.element(*element));
  }
  Json entries = Json::array();
  for (const XmlNode* ext : extensions.childElements()) entries.pushBack(keeper.extension(*ext));
  if (elements.empty() && entries.empty()) return;
  Json kept = Json::object();
  kept.set(kSettingsElements, std::move(elements));
  if (!entries.empty()) kept.set(kSettingsExtensions, std::move(entries));
  kept.set(kSettingsRead, modelReading(root, sheet));
  sheet.extra.set(kSheetSettingsMember, std::move(kept));
}

void keepReadAsActiveTab(model::Sheet& sheet) {
  Json* kept = sheet.extra.find(kSheetSettingsMember);
  if (kept == nullptr || kept->kind() != Json::Kind::Object) return;
  Json* read = kept->find(kSettingsRead);
  if (read != nullptr && read->kind() == Json::Kind::Object) read->set(kReadActiveTab, true);
}

std::vector<std::string> keepPrinterSettings(
    model::Sheet& sheet, const std::function<std::optional<std::string>(std::string_view id)>& partOf) {
  std::vector<std::string> tooLarge;
  Json* kept = sheet.extra.find(kSheetSettingsMember);
  if (kept == nullptr || kept->kind() != Json::Kind::Object) return tooLarge;
  std::set<std::string> ids;
  for (const auto& [name, element] : (*kept)[kSettingsElements].members()) collectRelationshipIds(element, ids);
  Json printers = Json::object();
  for (const std::string& id : ids) {
    const std::optional<std::string> bytes = partOf(id);
    if (!bytes) continue;
    if (bytes->size() > kMaxPrinterSettingsBytes) {
      tooLarge.push_back(id);
    } else {
      printers.set(id, core::base64Encode(*bytes));
    }
  }
  if (!printers.empty()) kept->set(kSettingsPrinters, std::move(printers));
  return tooLarge;
}

}  // namespace brivane::io
