#include "io/xlsx/kept_xml.h"

#include <utility>
#include <vector>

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

std::string_view prefixOf(std::string_view qualifiedName) {
  const std::size_t colon = qualifiedName.find(':');
  return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

// The prefixes bound where the text is being written, innermost last.
class Bindings {
 public:
  Bindings() { bound_.emplace_back("", kMainNamespace); }
  std::string_view find(std::string_view prefix) const {
    for (auto it = bound_.rbegin(); it != bound_.rend(); ++it) {
      if (it->first == prefix) return it->second;
    }
    return {};
  }
  // Declared on the element being started (its declarations go to `out`) unless bound so already.
  void need(std::string_view prefix, std::string_view uri, std::string& out) {
    if (prefix == "xml" || find(prefix) == uri) return;
    bound_.emplace_back(prefix, uri);
    out += prefix.empty() ? " xmlns=\"" : " xmlns:" + std::string(prefix) + "=\"";
    out += xmlAttribute(uri) + '"';
  }
  std::size_t size() const { return bound_.size(); }
  void dropTo(std::size_t size) { bound_.resize(size); }

 private:
  std::vector<std::pair<std::string, std::string>> bound_;
};

void append(const XmlNode& node, Bindings& bindings, std::string& out) {
  if (!node.isElement()) {
    appendXmlEscaped(out, node.value, kXmlTextEscaping);
    return;
  }
  const std::size_t outer = bindings.size();
  const std::string_view uri = transitional(node.namespaceUri);
  const bool spreadsheet = uri.empty() || uri == kMainNamespace;
  const std::string name = spreadsheet ? node.localName : node.qualifiedName;
  std::string tag = "<" + name;
  std::string declarations;
  bindings.need(spreadsheet ? std::string_view() : prefixOf(node.qualifiedName), spreadsheet ? kMainNamespace : uri,
                declarations);
  std::string attributes;
  for (const XmlAttribute& attribute : node.attributes) {
    if (isNamespaceDeclaration(attribute)) continue;
    if (!attribute.namespaceUri.empty()) {
      bindings.need(prefixOf(attribute.qualifiedName), transitional(attribute.namespaceUri), declarations);
    }
    attributes += ' ' + attribute.qualifiedName + "=\"" + xmlAttribute(attribute.value) + '"';
  }
  out += tag + declarations + attributes;
  if (node.childNodes.empty()) {
    out += "/>";
  } else {
    out += '>';
    for (const XmlNode& child : node.childNodes) append(child, bindings, out);
    out += "</" + name + '>';
  }
  bindings.dropTo(outer);
}

// A name with a prefix no declaration binds: written, it would make the part unreadable.
bool unboundPrefix(const XmlNode& node) {
  if (!node.isElement()) return false;
  if (node.namespaceUri.empty() && !prefixOf(node.qualifiedName).empty()) return true;
  for (const XmlAttribute& attribute : node.attributes) {
    const std::string_view prefix = prefixOf(attribute.qualifiedName);
    if (attribute.namespaceUri.empty() && !prefix.empty() && prefix != "xml" && !isNamespaceDeclaration(attribute)) {
      return true;
    }
  }
  for (const XmlNode& child : node.childNodes) {
    if (unboundPrefix(child)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> keptXmlText(const XmlNode& element) {
  if (unboundPrefix(element)) return std::nullopt;
  Bindings bindings;
  std::string out;
  append(element, bindings, out);
  return out;
}

std::optional<std::string> rewrittenKeptXml(std::string_view text, std::string_view localName) {
  const XmlParseResult parsed = parseXml(text, XmlParseLimits{512, true});
  if (parsed.errorCode != 0 || parsed.root == nullptr || parsed.root->localName != localName) return std::nullopt;
  const std::string_view uri = transitional(parsed.root->namespaceUri);
  if (!uri.empty() && uri != kMainNamespace) return std::nullopt;
  return keptXmlText(*parsed.root);
}

}  // namespace brivane::io
