/*
 * Serialises a parsed XML element to text and reads such text back to write it again. One
 * recursive walk appends to a single output string, while a shared scope of prefix bindings
 * decides which declarations each element still needs. Strict namespace URIs are mapped to their
 * transitional forms before they are compared or declared. A failure at any depth discards the
 * whole text.
 */
#include "io/xlsx/kept_xml.h"

#include "io/xml/parse.h"

namespace brivane::io {
namespace {

constexpr std::string_view kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kStrictMainNamespace = "http://purl.oclc.org/ooxml/spreadsheetml/main";
constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kStrictRelationshipsNamespace = "http://purl.oclc.org/ooxml/officeDocument/relationships";

// The namespace as the transitional form names it.
std::string_view transitional(std::string_view uri) {
  if (uri == kStrictMainNamespace) return kMainNamespace;
  if (uri == kStrictRelationshipsNamespace) return kRelationshipsNamespace;
  return uri;
}

// Declares the prefix on the element being started (its declaration goes to `out`) unless bound so
// already.
void need(XmlNamespaceScope& bindings, std::string_view prefix, std::string_view uri, std::string& out) {
  // XML itself binds this prefix, so it needs no declaration.
  if (prefix == "xml") return;
  if (const std::string* bound = bindings.uri(prefix); bound != nullptr && *bound == uri) return;
  bindings.bind(prefix, uri);
  out += prefix.empty() ? " xmlns=\"" : " xmlns:" + std::string(prefix) + "=\"";
  out += xmlAttribute(uri) + '"';
}

// False when a name has a prefix no declaration binds: written, it would make the part unreadable.
bool append(const XmlNode& node, XmlNamespaceScope& bindings, std::string& out) {
  if (!node.isElement()) {
    appendXmlEscaped(out, node.value, kXmlTextEscaping);
    return true;
  }
  if (node.namespaceUri.empty() && !xmlPrefixOf(node.qualifiedName).empty()) return false;
  // Bindings made from here on last until the end tag, so a sibling declares its own again. The
  // false returns skip the restore, as keptXmlText then drops the scope too.
  const std::size_t outer = bindings.mark();
  const std::string_view uri = transitional(node.namespaceUri);
  const bool spreadsheet = uri.empty() || uri == kMainNamespace;
  const std::string name = spreadsheet ? node.localName : node.qualifiedName;
  std::string tag = "<" + name;
  std::string declarations;
  // An unprefixed foreign element rebinds the empty prefix, so a spreadsheet child inside it gets
  // the main xmlns again.
  need(bindings, spreadsheet ? std::string_view() : xmlPrefixOf(node.qualifiedName), spreadsheet ? kMainNamespace : uri,
       declarations);
  std::string attributes;
  for (const XmlAttribute& attribute : node.attributes) {
    // Source declarations are dropped; need() writes those that names use.
    if (isNamespaceDeclaration(attribute)) continue;
    const std::string_view prefix = xmlPrefixOf(attribute.qualifiedName);
    if (!attribute.namespaceUri.empty()) {
      need(bindings, prefix, transitional(attribute.namespaceUri), declarations);
    } else if (!prefix.empty() && prefix != "xml") {
      return false;
    }
    attributes += ' ' + attribute.qualifiedName + "=\"" + xmlAttribute(attribute.value) + '"';
  }
  // Attributes can add declarations, so the start tag is joined only after the loop.
  out += tag + declarations + attributes;
  if (node.childNodes.empty()) {
    out += "/>";
  } else {
    out += '>';
    for (const XmlNode& child : node.childNodes) {
      if (!append(child, bindings, out)) return false;
    }
    out += "</" + name + '>';
  }
  bindings.restore(outer);
  return true;
}

}  // namespace

bool isRelationshipsNamespace(std::string_view uri) { return transitional(uri) == kRelationshipsNamespace; }

std::optional<std::string> keptXmlText(const XmlNode& element) {
  XmlNamespaceScope bindings;
  // Bound up front, so a spreadsheet root is written without an xmlns: <x:ext> comes out as <ext>.
  bindings.bind("", kMainNamespace);
  std::string out;
  if (!append(element, bindings, out)) return std::nullopt;
  return out;
}

std::optional<std::string> rewrittenKeptXml(std::string_view text, std::string_view localName) {
  const XmlParseResult parsed = parseXml(text, XmlParseLimits{512, true});
  if (parsed.errorCode != 0 || parsed.root == nullptr || parsed.root->localName != localName) return std::nullopt;
  const std::string_view uri = transitional(parsed.root->namespaceUri);
  // An empty namespace passes because keptXmlText leaves the main one undeclared.
  if (!uri.empty() && uri != kMainNamespace) return std::nullopt;
  return keptXmlText(*parsed.root);
}

}  // namespace brivane::io
