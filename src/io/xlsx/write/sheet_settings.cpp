/*
 * Turns the worksheet settings kept as JSON in the sheet back into XML. KeptSheetSettings finds
 * the kept elements and tells whether the model still holds what was read; withModelAttributes
 * replaces attributes that changed, and keptElementXml writes the result. All XML goes through the
 * recursive appendElement, which drops names, prefixes and values that cannot be written.
 * KeptSheetSettings only points into the sheet, so the sheet must outlive it.
 */
#include "io/xlsx/write/sheet_settings.h"

#include <algorithm>

#include "core/ascii.h"
#include "io/xlsx/kept_sheet_settings.h"
#include "io/xlsx/kept_xml.h"
#include "io/xlsx/write/styles.h"
#include "io/xml/escape.h"
#include "model/cell_look.h"
#include "model/page_setup_defaults.h"

namespace brivane::io {
namespace {

using core::Json;

// Kept elements nest a few levels; a workbook document could nest them without end.
constexpr int kMaxDepth = 32;

// Accepts a practical subset of XML names: "r:id" passes, while "2a", ":a" and "a:" fail. Bytes of
// non-ASCII characters are accepted without being decoded.
bool isXmlName(std::string_view name) {
  if (name.empty() || name.back() == ':') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Unsigned, because where char is signed the bytes of non-ASCII characters are negative and
    // would fail the 0x80 test.
    const auto c = static_cast<unsigned char>(name[i]);
    const bool first = core::isAsciiLetter(static_cast<char>(c)) || c == '_' || c >= 0x80;
    if (!(first || (i > 0 && (core::isAsciiDigit(static_cast<char>(c)) || c == '-' || c == '.' || c == ':')))) {
      return false;
    }
  }
  return true;
}

// The text written for an attribute's kept value; none to leave the attribute out.
std::optional<std::string> attributeText(std::string_view name, const Json& value, const KeptIds& ids) {
  // Relationship ids are numbered anew in the export, so the kept id is translated: if the map
  // takes "rId3" to "rId1", "rId1" is written. Without an entry the attribute is left out, as it
  // would name no relationship.
  if (name == "r:id") {
    if (ids.relationships == nullptr || value.kind() != Json::Kind::String) return std::nullopt;
    const auto found = ids.relationships->find(value.stringValue());
    if (found == ids.relationships->end()) return std::nullopt;
    return found->second;
  }
  if (value.kind() == Json::Kind::String) return value.stringValue();
  // Differential formats and fonts are kept as objects, since their indexes are only valid in one
  // file's style tables. The styles being written give the new index. An object under any other
  // name is left out, and so are plain numbers and booleans.
  if (value.kind() != Json::Kind::Object || ids.styles == nullptr) return std::nullopt;
  if (name == "dxfId") return std::to_string(ids.styles->dxf(value));
  if (name == "fontId") {
    // readCellLook takes a whole style, so the font is wrapped in one.
    Json style = Json::object();
    style.set("font", value);
    return std::to_string(ids.styles->font(model::readCellLook(style).font));
  }
  return std::nullopt;
}

// The prefixes a name may use where it stands: a setting element's names have none but a relationship
// id's; an extension entry declares its own. A name with any other prefix would leave the part unreadable.
struct Prefixes {
  XmlNamespaceScope* declared = nullptr;  // an extension entry's: its declarations bind prefixes
  // Without a scope, "r:id" passes as an attribute but "x14:id" does not. With one, even "r" must
  // have been declared by the entry; "xml" is predefined by XML itself.
  bool allows(std::string_view name, bool attribute) const {
    const std::string_view prefix = xmlPrefixOf(name);
    if (prefix.empty() || prefix == "xml") return true;
    if (declared == nullptr) return attribute && name == "r:id";
    return declared->uri(prefix) != nullptr;
  }
};

void appendElement(std::string& out, const Json& element, const KeptIds& ids, const std::string* inner, int depth,
                   const Prefixes& prefixes);

// The element's content after its start tag: the inner text given, or its children.
void appendContent(std::string& out, const Json& element, const KeptIds& ids, const std::string* inner, int depth,
                   const Prefixes& prefixes) {
  // The inner text goes in unescaped, so it must already be well-formed XML.
  if (inner != nullptr) {
    out += *inner;
    return;
  }
  // Without an inner text, appendElement comes here only when the children are a non-empty array.
  for (const Json& child : element["children"].elements()) {
    if (child.kind() == Json::Kind::String) {
      out += xmlText(child.stringValue());
    } else {
      appendElement(out, child, ids, nullptr, depth + 1, prefixes);
    }
  }
}

// An element with an unusable name is dropped with everything in it, while an unusable attribute
// is dropped alone. The top element has depth 0, so anything nested deeper than 32 is cut off.
void appendElement(std::string& out, const Json& element, const KeptIds& ids, const std::string* inner, int depth,
                   const Prefixes& prefixes) {
  if (element.kind() != Json::Kind::Object || depth > kMaxDepth) return;
  const Json& name = element["name"];
  const Json& attributes = element["attributes"];
  const bool hasAttributes = attributes.kind() == Json::Kind::Object;
  // The element's declarations bind for itself and what is within it.
  const std::size_t outer = prefixes.declared != nullptr ? prefixes.declared->mark() : 0;
  // Declarations are bound in a pass of their own, before the name is checked, because an element
  // may use a prefix it declares itself, and an attribute may stand before the declaration it
  // needs.
  if (prefixes.declared != nullptr && hasAttributes) {
    for (const auto& [key, value] : attributes.members()) {
      if (key.starts_with("xmlns:") && value.kind() == Json::Kind::String) {
        prefixes.declared->bind(std::string_view(key).substr(6), value.stringValue());
      }
    }
  }
  if (name.kind() == Json::Kind::String && isXmlName(name.stringValue()) && prefixes.allows(name.stringValue(), false)) {
    out += '<';
    out += name.stringValue();
    if (hasAttributes) {
      for (const auto& [key, value] : attributes.members()) {
        const bool declaration = key == "xmlns" || key.starts_with("xmlns:");
        // Namespace declarations are written only where a scope tracks them; elsewhere they are
        // dropped.
        if (!isXmlName(key) || (declaration ? prefixes.declared == nullptr : !prefixes.allows(key, true))) continue;
        if (const std::optional<std::string> text = attributeText(key, value, ids)) {
          out += ' ' + key + "=\"" + xmlAttribute(*text) + '"';
        }
      }
    }
    const Json& children = element["children"];
    const bool hasChildren = children.kind() == Json::Kind::Array && !children.empty();
    // An inner text takes the place of the children even when it is empty, which gives a
    // self-closing element.
    if (inner != nullptr ? inner->empty() : !hasChildren) {
      out += "/>";
    } else {
      out += '>';
      appendContent(out, element, ids, inner, depth, prefixes);
      out += "</" + name.stringValue() + '>';
    }
  }
  // Runs for dropped elements too, so that their declarations do not leak to the siblings that
  // follow.
  if (prefixes.declared != nullptr) prefixes.declared->restore(outer);
}

}  // namespace

KeptSheetSettings::KeptSheetSettings(const model::Sheet& sheet) : kept_(&sheet.extra[kSheetSettingsMember]) {}

// The element must carry the name it is filed under; otherwise a different element could be
// written in its place.
const Json* KeptSheetSettings::element(std::string_view name) const {
  const Json* element = (*kept_)[kSettingsElements].find(name);
  if (element == nullptr || element->kind() != Json::Kind::Object) return nullptr;
  const Json& named = (*element)["name"];
  return named.kind() == Json::Kind::String && named.stringValue() == name ? element : nullptr;
}

// Looks at direct children only and returns the first match. A null element gives null, so the
// result of element() can be passed straight in.
const Json* KeptSheetSettings::child(const Json* element, std::string_view name) {
  if (element == nullptr) return nullptr;
  const Json& children = (*element)["children"];
  if (children.kind() != Json::Kind::Array) return nullptr;
  for (const Json& child : children.elements()) {
    if (child.kind() == Json::Kind::Object && child["name"].kind() == Json::Kind::String &&
        child["name"].stringValue() == name) {
      return &child;
    }
  }
  return nullptr;
}

// Compares the serialized forms. With no record of what was read, the member counts as changed.
bool KeptSheetSettings::unchanged(std::string_view member, const Json& now) const {
  const Json* was = (*kept_)[kSettingsRead].find(member);
  return was != nullptr && was->dump(-1) == now.dump(-1);
}

bool KeptSheetSettings::pageSetupUnchanged(const model::Sheet& sheet, std::string_view member) const {
  static const Json defaults = model::defaultPageSetupJson();
  const Json* read = (*kept_)[kSettingsRead].find(kReadPageSetup);
  if (read == nullptr) return false;
  // A member missing on either side counts as its default, so a setup that omits a value equals
  // one that spells out the default.
  const auto valueIn = [&](const Json& setup) -> const Json& {
    const Json* value = setup.kind() == Json::Kind::Object ? setup.find(member) : nullptr;
    return value != nullptr ? *value : defaults[member];
  };
  return valueIn(sheet.pageSetup).dump(-1) == valueIn(*read).dump(-1);
}

std::string KeptSheetSettings::xml(std::string_view name, const KeptIds& ids) const {
  const Json* kept = element(name);
  return kept != nullptr ? keptElementXml(*kept, ids) : std::string();
}

std::string KeptSheetSettings::extensionList() const {
  const Json& entries = (*kept_)[kSettingsExtensions];
  if (entries.kind() != Json::Kind::Array || entries.empty()) return {};
  std::string out = "<extLst>";
  std::string written;
  XmlNamespaceScope declared;
  for (const Json& entry : entries.elements()) {
    // Entries are written with no ids, so relationship ids and style objects in them are left out.
    // The scope is shared, but each entry restores it when done.
    if (entry["name"].asString("") == "ext") appendElement(written, entry, {}, nullptr, 0, Prefixes{&declared});
  }
  // The list element is left out when no entry could be written.
  return written.empty() ? std::string() : out + written + "</extLst>";
}

// The pointers lead into the kept JSON and hold only while the sheet's kept settings are
// unchanged.
std::vector<std::pair<std::string, const Json*>> KeptSheetSettings::printerSettings() const {
  std::vector<std::pair<std::string, const Json*>> out;
  const Json& printers = (*kept_)[kSettingsPrinters];
  if (printers.kind() != Json::Kind::Object) return out;
  for (const auto& [id, content] : printers.members()) out.emplace_back(id, &content);
  return out;
}

// Works on its own copy of the element. An unchanged group keeps the attributes the file had. A
// changed one first loses all its names and then gets its values, so a name without a new value
// disappears: names a and b with only a=1 leave a=1 and no b.
Json withModelAttributes(Json element, const std::vector<ModelAttributes>& groups) {
  Json* attributes = element.find("attributes");
  if (attributes == nullptr || attributes->kind() != Json::Kind::Object) {
    element.set("attributes", Json::object());
    attributes = element.find("attributes");
  }
  auto& members = attributes->objectMembers();
  for (const ModelAttributes& group : groups) {
    if (!group.changed) continue;
    std::erase_if(members, [&](const Json::Member& member) {
      return std::find(group.names.begin(), group.names.end(), member.first) != group.names.end();
    });
    for (const auto& [name, value] : group.values) attributes->set(name, value);
  }
  return element;
}

// Written without a namespace scope, so apart from "xml:" names the only prefixed name that
// survives is the attribute "r:id". The inner text replaces the content of the top element.
std::string keptElementXml(const Json& element, const KeptIds& ids, const std::string* inner) {
  std::string out;
  appendElement(out, element, ids, inner, 0, Prefixes{});
  return out;
}

}  // namespace brivane::io
