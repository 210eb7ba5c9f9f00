// parseXml: a whole XML text to an owned node tree. The text is normalised to UTF-8 and checked
// byte by byte first; JUCE's XmlDocument then does the parsing, and its elements are converted
// with namespace resolution.
#include "io/xml/parse.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cwctype>
#include <map>
#include <optional>
#include <unordered_set>

#include "core/utf.h"
#include "io/common/byte_source.h"
#include "io/xml/checks.h"
#include "io/xml/node.h"
#include "io/xml/scanner.h"

namespace brivane::io {
namespace {

constexpr std::string_view kXmlNamespaceUri = "http://www.w3.org/XML/1998/namespace";

// JUCE keeps every element and attribute name in one sorted pool, so each new name costs time in
// proportion to the names already there; past this many the parse would crawl.
constexpr std::size_t kMaxDistinctNames = 50000;
// JUCE rebuilds an attribute value at every reference in it, so a tag costs about its length times
// its references. This bounds the sum over all tags to well under a second of work.
constexpr std::uint64_t kMaxAttributeReferenceWork = std::uint64_t{1} << 32;
// Elements with more attributes than this are read destructively, avoiding indexed list walks.
constexpr int kIndexedAttributeLimit = 32;

// Prefix to URI; the empty prefix is the default namespace.
using XmlNamespaceScope = std::map<std::string, std::string, std::less<>>;

XmlParseResult failedXmlParse(std::int32_t code, std::string message) {
  XmlParseResult result;
  result.errorCode = code;
  result.message = std::move(message);
  return result;
}

// JUCE tells name characters apart with the C library's wide classification, which in the "C"
// locale knows no letters beyond ASCII.
bool setUpNameLocale() {
  if (std::iswalnum(static_cast<wint_t>(0xF1))) return true;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "es_ES.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && std::iswalnum(static_cast<wint_t>(0xF1))) return true;
  }
  return false;
}

// Counts distinct names; the last few seen are checked first, as documents repeat a handful.
class NameCounter {
 public:
  bool add(const std::string& name) {
    for (const std::string& recent : recentNames_) {
      if (recent == name) return true;
    }
    recentNames_[nextSlot_] = name;
    nextSlot_ = (nextSlot_ + 1) % recentNames_.size();
    names_.insert(name);
    return names_.size() <= kMaxDistinctNames;
  }

 private:
  std::array<std::string, 8> recentNames_;
  std::size_t nextSlot_ = 0;
  std::unordered_set<std::string> names_;
};

// What keeps JUCE's parser within bounds: the text must be well formed by the pull scanner's rules
// (then the parser's own tokens agree with the checked ones, so its recursion stays within the
// scanner's nesting limit), hold a bounded number of distinct names, and keep reference-heavy
// attribute values small. Returns a failed result (code 6 for a well-formed text that only the parser
// cannot take), or nothing when the text may be parsed.
std::optional<XmlParseResult> checkParserSafety(std::string_view text) {
  MemorySource source(text);
  XmlPullScanner scanner(source);
  scanner.start();
  NameCounter names;
  for (;;) {
    const XmlPullEvent event = scanner.next();
    if (event == XmlPullEvent::EndOfDocument) break;
    if (event == XmlPullEvent::Error) {
      std::string_view reason = scanner.error;
      if (reason.starts_with(kXmlNotWellFormed)) reason.remove_prefix(kXmlNotWellFormed.size());
      if (reason == "nesting too deep") return failedXmlParse(4, {});
      return failedXmlParse(5, std::string(reason));
    }
    if (event != XmlPullEvent::StartElement) continue;
    bool withinLimit = names.add(scanner.qualifiedName);
    for (const XmlAttribute& attribute : scanner.attributes) withinLimit = names.add(attribute.qualifiedName) && withinLimit;
    if (!withinLimit) {
      return failedXmlParse(6, "too many distinct element and attribute names (more than " +
                                   std::to_string(kMaxDistinctNames) + ")");
    }
  }
  std::uint64_t work = 0;
  const bool tooMuch = walkXmlTags(
      text,
      [&](std::string_view tag) {
        std::uint64_t references = 0;
        for (const char c : tag) references += c == '&' ? 1 : 0;
        work += references * tag.size();
        return work > kMaxAttributeReferenceWork;
      },
      [](std::string_view) { return false; });
  if (tooMuch) return failedXmlParse(6, "attribute values hold too many references");
  return std::nullopt;
}

// JUCE's parser loops for ever on a processing instruction followed by text inside an element,
// and ignores processing instructions everywhere else, so they are taken out before it runs (all
// but a leading declaration). The text has passed the scanner, so its markup is well formed.
void removeProcessingInstructions(std::string& text) {
  std::size_t from = text.starts_with("<?") ? 2 : 0;
  if (text.find("<?", from) == std::string::npos) return;
  std::string kept;
  kept.reserve(text.size());
  std::size_t copied = 0;
  std::size_t i = 0;
  const auto skipPast = [&](std::string_view close, std::size_t start) {
    const std::size_t at = text.find(close, start);
    return at == std::string::npos ? text.size() : at + close.size();
  };
  while (i < text.size()) {
    i = text.find('<', i);
    if (i == std::string::npos) break;
    const std::string_view rest = std::string_view(text).substr(i);
    if (rest.starts_with("<!--")) {
      i = skipPast("-->", i + 4);
    } else if (rest.starts_with("<![CDATA[")) {
      i = skipPast("]]>", i + 9);
    } else if (rest.starts_with("<?")) {
      const std::size_t end = skipPast("?>", i + 2);
      if (i != 0) {
        kept.append(text, copied, i - copied);
        copied = end;
      }
      i = end;
    } else {
      char quote = 0;
      i = std::min(findTagEnd(text, i + 1, quote), text.size());
    }
  }
  if (copied == 0) return;
  kept.append(text, copied, std::string::npos);
  text = std::move(kept);
}

std::pair<std::string_view, std::string_view> splitQualifiedName(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {std::string_view(), name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

std::string lookUpNamespace(const XmlNamespaceScope& scope, std::string_view prefix) {
  const auto found = scope.find(prefix);
  return found != scope.end() ? found->second : std::string();
}

// Moves the attributes of a parsed element into the node, names and values only, in document order.
void takeAttributes(juce::XmlElement& element, std::vector<XmlAttribute>& attributes) {
  const int count = element.getNumAttributes();
  attributes.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Indexed access walks the list from its head, so long lists are consumed from the front.
    const int index = count <= kIndexedAttributeLimit ? i : 0;
    XmlAttribute& attribute = attributes[static_cast<std::size_t>(i)];
    const juce::String& name = element.getAttributeName(index);
    attribute.qualifiedName = name.toStdString();
    attribute.value = element.getAttributeValue(index).toStdString();
    // A repeated name is removed first-match, which is still the head of the list.
    if (count > kIndexedAttributeLimit) element.removeAttribute(juce::Identifier(name));
  }
}

void convertXmlElement(XmlNode& node, juce::XmlElement& element, const XmlNamespaceScope& parentScope) {
  node.kind = XmlNode::Kind::Element;
  node.qualifiedName = element.getTagName().toStdString();
  takeAttributes(element, node.attributes);

  // The parent's scope serves as it is unless this element declares namespaces.
  XmlNamespaceScope ownScope;
  const XmlNamespaceScope* scope = &parentScope;
  for (const XmlAttribute& attribute : node.attributes) {
    const std::string_view name = attribute.qualifiedName;
    const bool defaultDeclaration = name == "xmlns";
    if (!defaultDeclaration && !name.starts_with("xmlns:")) continue;
    if (scope != &ownScope) {
      ownScope = parentScope;
      scope = &ownScope;
    }
    ownScope[std::string(defaultDeclaration ? std::string_view() : name.substr(6))] = attribute.value;
  }

  const auto [prefix, localName] = splitQualifiedName(node.qualifiedName);
  node.localName = localName;
  node.namespaceUri = lookUpNamespace(*scope, prefix);

  for (XmlAttribute& attribute : node.attributes) {
    const auto [attributePrefix, attributeLocal] = splitQualifiedName(attribute.qualifiedName);
    attribute.localName = attributeLocal;
    if (attributePrefix == "xml") {
      attribute.namespaceUri = kXmlNamespaceUri;
    } else if (!attributePrefix.empty() && attributePrefix != "xmlns") {
      attribute.namespaceUri = lookUpNamespace(*scope, attributePrefix);
    }
  }

  std::size_t childCount = 0;
  for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement()) ++childCount;
  node.childNodes.reserve(childCount);
  for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement()) {
    XmlNode& converted = node.childNodes.emplace_back();
    converted.parent = &node;
    if (child->isTextElement()) {
      converted.kind = XmlNode::Kind::Text;
      converted.value = child->getText().toStdString();
    } else {
      convertXmlElement(converted, *child, *scope);
      // The converted subtree is no longer needed; freeing it now keeps the peak near one tree.
      child->deleteAllChildElements();
    }
    child->removeAllAttributes();
  }
}

}  // namespace

std::string normalizeXmlText(std::string_view bytes) {
  if (bytes.size() > 2 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return core::repairUtf8(bytes.substr(3));
  if (bytes.size() >= 2) {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    const bool little = b0 == 0xFF && b1 == 0xFE;
    if (little || (b0 == 0xFE && b1 == 0xFF)) {
      std::u16string units;
      units.reserve((bytes.size() - 2) / 2);
      for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
        units.push_back(static_cast<char16_t>(hi << 8 | lo));
      }
      return core::utf16ToUtf8(units);
    }
  }
  return core::repairUtf8(bytes);
}

bool hasDoctypeOrEntity(std::string_view text) { return containsDoctypeOrEntity(text); }

XmlParseResult parseXml(std::string_view bytes, const XmlParseLimits& limits) {
  std::string text = normalizeXmlText(bytes);
  if (isXmlBlank(text)) return failedXmlParse(1, {});
  if (containsDoctypeOrEntity(text)) return failedXmlParse(2, {});
  // The parser reads the text as a C string: a NUL would end the document where it stands.
  if (text.find('\0') != std::string::npos) return failedXmlParse(5, "Char 0x0 out of allowed range");
  if (checkXmlReferences(text)) return failedXmlParse(3, {});
  if (measureXmlDepth(text, limits.maxDepth)) return failedXmlParse(4, {});
  if (checkXmlStructure(text)) return failedXmlParse(5, "content outside the document element");
  if (auto refused = checkParserSafety(text)) return std::move(*refused);

  removeProcessingInstructions(text);
  if (limits.protectAttributeWhitespace) text = protectWhitespaceContent(text);

  static const bool nameLocaleReady = setUpNameLocale();
  (void)nameLocaleReady;

  juce::XmlDocument document(juce::String(juce::CharPointer_UTF8(text.data()),
                                          juce::CharPointer_UTF8(text.data() + text.size())));
  document.setEmptyTextElementsIgnored(!limits.protectAttributeWhitespace);
  std::unique_ptr<juce::XmlElement> element = document.getDocumentElement(false);
  const juce::String parserError = document.getLastParseError();
  if (element == nullptr || parserError.isNotEmpty()) {
    return failedXmlParse(5, parserError.isNotEmpty() ? parserError.toStdString() : "invalid structure");
  }

  XmlParseResult result;
  result.root = std::make_unique<XmlNode>();
  XmlNamespaceScope scope;
  scope.emplace("xml", std::string(kXmlNamespaceUri));
  convertXmlElement(*result.root, *element, scope);
  return result;
}

}  // namespace brivane::io
