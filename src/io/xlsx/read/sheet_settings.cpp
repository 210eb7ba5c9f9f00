#include "io/xlsx/read/sheet_settings.h"

#include <map>
#include <set>
#include <utility>

#include "io/xlsx/kept_settings.h"
#include "io/xlsx/kept_sheet_settings.h"
#include "io/xlsx/kept_xml.h"
#include "io/xlsx/read/page_setup.h"
#include "io/xlsx/text_helpers.h"
#include "model/kept_part_source.h"

namespace brivane::io {
namespace {

using core::Json;

// Turns elements of the worksheet into their kept form (kept_sheet_settings.h). Their names are
// resolved: each knows its namespace, wherever that was declared.
class ElementKeeper {
 public:
  ElementKeeper(const XmlNode& root, const XlsxStyleSheet& styles)
      : styles_(styles), mainNamespace_(root.namespaceUri) {}

  // A setting element: what is of the worksheet's own namespace, relationship ids, and the styles its
  // ids name.
  Json element(const XmlNode& node) const {
    Json attributes = Json::object();
    // Taken in one pass: the file names each attribute once, and only relationship ids can meet under
    // one name (two prefixes bound to that namespace), the last one kept.
    auto& members = attributes.objectMembers();
    std::size_t relationshipId = members.max_size();
    for (const XmlAttribute& attribute : node.attributes) {
      if (isNamespaceDeclaration(attribute)) continue;
      if (xmlPrefixOf(attribute.qualifiedName).empty()) {
        Json value = valueOf(node.localName, attribute);
        if (value.kind() != Json::Kind::Null) members.emplace_back(attribute.localName, std::move(value));
      } else if (attribute.localName == "id" && isRelationshipsNamespace(attribute.namespaceUri)) {
        if (relationshipId < members.size()) {
          members[relationshipId].second = Json(attribute.value);
        } else {
          relationshipId = members.size();
          members.emplace_back("r:id", Json(attribute.value));
        }
      }
    }
    Json children = Json::array();
    const bool hasElements = !node.childElements().empty();
    for (const XmlNode& child : node.childNodes) {
      if (!child.isElement()) {
        if (!hasElements || !isXmlBlank(child.value)) children.pushBack(Json(child.value));
      } else if (!child.namespaceUri.empty() && child.namespaceUri == mainNamespace_) {
        children.pushBack(element(child));
      }
    }
    return shaped(node.localName, std::move(attributes), std::move(children));
  }

  // An extension entry, whole, its names as written, with a declaration on the entry for each prefix
  // it uses where nothing within it declares that prefix (the worksheet, extLst or an element between
  // did), in the order of the prefixes.
  static Json extension(const XmlNode& ext) {
    XmlNamespaceScope within;
    std::map<std::string, std::string, std::less<>> outer;
    Json kept = verbatim(ext, "ext", within, outer);
    auto& attributes = kept.find("attributes")->objectMembers();
    for (auto& [prefix, uri] : outer) attributes.emplace_back("xmlns:" + prefix, Json(std::move(uri)));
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

  // A name's prefix that no declaration within the entry binds where it stands takes the binding from
  // outside it, which the name's namespace is (none when that prefix is bound nowhere).
  static void needOuter(std::string_view qualifiedName, std::string_view uri, const XmlNamespaceScope& within,
                        std::map<std::string, std::string, std::less<>>& outer) {
    const std::string_view prefix = xmlPrefixOf(qualifiedName);
    if (prefix.empty() || prefix == "xml" || prefix == "xmlns" || uri.empty() || within.uri(prefix) != nullptr) return;
    if (outer.find(prefix) == outer.end()) outer.emplace(std::string(prefix), std::string(uri));
  }

  static Json verbatim(const XmlNode& node, std::string_view name, XmlNamespaceScope& within,
                       std::map<std::string, std::string, std::less<>>& outer) {
    within.push(node.attributes);
    needOuter(node.qualifiedName, node.namespaceUri, within, outer);
    // The file names each attribute once: taken in one pass.
    Json attributes = Json::object();
    auto& members = attributes.objectMembers();
    members.reserve(node.attributes.size());
    for (const XmlAttribute& attribute : node.attributes) {
      members.emplace_back(attribute.qualifiedName, Json(attribute.value));
      needOuter(attribute.qualifiedName, attribute.namespaceUri, within, outer);
    }
    Json children = Json::array();
    for (const XmlNode& child : node.childNodes) {
      children.pushBack(child.isElement() ? verbatim(child, child.qualifiedName, within, outer) : Json(child.value));
    }
    within.pop();
    return Json{{"name", name}, {"attributes", std::move(attributes)}, {"children", std::move(children)}};
  }

  const XlsxStyleSheet& styles_;
  XmlName mainNamespace_;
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
  for (const XmlNode* ext : extensions.childElements()) entries.pushBack(ElementKeeper::extension(*ext));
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
    model::Sheet& sheet, const std::function<std::optional<std::uint64_t>(std::string_view id)>& sizeOf,
    const std::function<std::optional<std::string>(std::string_view id)>& keep) {
  std::vector<std::string> tooLarge;
  Json* kept = sheet.extra.find(kSheetSettingsMember);
  if (kept == nullptr || kept->kind() != Json::Kind::Object) return tooLarge;
  std::set<std::string> ids;
  for (const auto& [name, element] : (*kept)[kSettingsElements].members()) collectRelationshipIds(element, ids);
  Json printers = Json::object();
  // The ids are distinct: each is appended, with no search among those before it.
  auto& members = printers.objectMembers();
  for (const std::string& id : ids) {
    const std::optional<std::uint64_t> size = sizeOf(id);
    if (!size) continue;
    if (*size > kMaxPrinterSettingsBytes) {
      tooLarge.push_back(id);
    } else if (const std::optional<std::string> part = keep(id)) {
      members.emplace_back(id, model::keptPartReference(*part));
    }
  }
  if (!printers.empty()) kept->set(kSettingsPrinters, std::move(printers));
  return tooLarge;
}

}  // namespace brivane::io
