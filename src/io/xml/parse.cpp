// parseXml: a whole XML text to an owned node tree. The text is normalised to UTF-8 and checked
// byte by byte first; the pull scanner then reads it, and the tree is built from its events with
// namespace resolution.
#include "io/xml/parse.h"

#include <clocale>
#include <cwctype>
#include <map>
#include <utility>
#include <vector>

#include "core/utf.h"
#include "io/common/byte_source.h"
#include "io/xml/checks.h"
#include "io/xml/node.h"
#include "io/xml/scanner.h"

namespace brivane::io {
namespace {

constexpr std::string_view kXmlNamespaceUri = "http://www.w3.org/XML/1998/namespace";

XmlParseResult failedXmlParse(std::int32_t code, std::string message) {
  XmlParseResult result;
  result.errorCode = code;
  result.message = std::move(message);
  return result;
}

// The parser needs no locale, but the renderers' glyph layout tells spaces from other characters
// through the C library's wide classification, which in the "C" locale knows nothing beyond ASCII
// (an ideographic space would print as a missing glyph). Imported documents are drawn after this
// switch to a UTF-8 classification, made once per process.
bool setUpCharacterLocale() {
  if (std::iswalnum(static_cast<wint_t>(0xF1))) return true;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "es_ES.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && std::iswalnum(static_cast<wint_t>(0xF1))) return true;
  }
  return false;
}

// The normalised text (see normalizeXmlText), as a view of the bytes when they need no change. A
// single-byte encoding named by the declaration is renamed UTF-8, since the text is UTF-8 already
// and the scanner would convert it again.
std::string_view scannableText(std::string_view bytes, std::string& owned) {
  std::string_view text = bytes;
  if (bytes.size() > 2 && bytes.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    owned = normalizeXmlText(bytes);
    text = owned;
  }
  if (owned.empty() && !core::isValidUtf8(text)) {
    owned = core::repairUtf8(text);
    text = owned;
  }
  if (xmlEncodingOfName(declaredXmlEncoding(text)) != XmlSourceEncoding::Utf8) {
    const auto place = findXmlDeclEncoding(text);
    if (owned.empty()) owned.assign(text);
    owned.replace(place->first, place->second, "UTF-8");
    text = owned;
  }
  return text;
}

std::string_view prefixOf(std::string_view qualifiedName) {
  const std::size_t colon = qualifiedName.find(':');
  return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

// The namespace bindings in force: every prefix with the URIs its open declarations gave it, the
// innermost last, so that an element neither copies its parent's bindings nor searches them.
class NamespaceBindings {
 public:
  NamespaceBindings() { bind("xml", kXmlNamespaceUri); }

  // Binds what the element's attributes declare, "xmlns" for the empty prefix; returns how many.
  std::size_t declare(const std::vector<XmlAttribute>& attributes) {
    std::size_t count = 0;
    for (const XmlAttribute& attribute : attributes) {
      const std::string_view name = attribute.qualifiedName;
      if (name == "xmlns") {
        bind({}, attribute.value);
      } else if (name.starts_with("xmlns:")) {
        bind(name.substr(6), attribute.value);
      } else {
        continue;
      }
      ++count;
    }
    return count;
  }

  // Undoes the last count declarations.
  void release(std::size_t count) {
    for (; count > 0; --count) {
      declared_.back()->second.pop_back();
      declared_.pop_back();
    }
  }

  // The URI bound to the prefix, or empty when it is not bound.
  const std::string& uriOf(std::string_view prefix) const {
    const auto found = uris_.find(prefix);
    return found == uris_.end() || found->second.empty() ? kUnbound : found->second.back();
  }

 private:
  using UriStacks = std::map<std::string, std::vector<std::string>, std::less<>>;

  void bind(std::string_view prefix, std::string_view uri) {
    auto found = uris_.find(prefix);
    if (found == uris_.end()) found = uris_.emplace(std::string(prefix), std::vector<std::string>()).first;
    found->second.emplace_back(uri);
    declared_.push_back(found);
  }

  static inline const std::string kUnbound;
  UriStacks uris_;
  std::vector<UriStacks::iterator> declared_;
};

// Builds the tree from the scanner's events. Text that the scanner hands out in pieces (around
// comments and processing instructions) is joined into one block. A block of nothing but XML white
// space is left out, unless whitespace content is kept and the block either is all its element
// holds or writes some of its white space as references. A CDATA section is a text node of its
// own, kept whatever it holds.
class TreeBuilder {
 public:
  TreeBuilder(XmlPullScanner& scanner, bool keepBlankContent)
      : scanner_(scanner), keepBlankContent_(keepBlankContent) {}

  XmlParseResult build() {
    XmlParseResult result;
    result.root = std::make_unique<XmlNode>();
    root_ = result.root.get();
    for (;;) {
      switch (scanner_.next()) {
        case XmlPullEvent::StartElement: startElement(); break;
        case XmlPullEvent::EndElement: endElement(); break;
        case XmlPullEvent::Text: addText(); break;
        case XmlPullEvent::EndOfDocument: return result;
        case XmlPullEvent::Error: {
          std::string_view reason = scanner_.error;
          if (reason.starts_with(kXmlNotWellFormed)) reason.remove_prefix(kXmlNotWellFormed.size());
          if (reason == "nesting too deep") return failedXmlParse(4, {});
          return failedXmlParse(5, std::string(reason));
        }
      }
    }
  }

 private:
  // An element whose end has not come. It is the last child of its parent, which gains no other child
  // before it ends, so its address holds until then.
  struct OpenElement {
    XmlNode* node;
    std::size_t declarations;  // namespace bindings it made
    std::string block;         // text not yet placed
    bool blockHasContent = false;
    bool hasOtherChildren = false;
  };

  static void addTextNode(XmlNode& parent, std::string&& text) {
    XmlNode& node = parent.childNodes.emplace_back();
    node.kind = XmlNode::Kind::Text;
    node.value = std::move(text);
  }

  void placeBlock(OpenElement& open, bool atEnd) {
    if (open.block.empty()) return;
    if (open.blockHasContent || (keepBlankContent_ && atEnd && !open.hasOtherChildren)) {
      addTextNode(*open.node, std::move(open.block));
    }
    open.block.clear();
    open.blockHasContent = false;
    open.hasOtherChildren = true;
  }

  void addText() {
    OpenElement& open = open_.back();
    if (scanner_.cdata) {
      placeBlock(open, false);
      addTextNode(*open.node, std::move(scanner_.text));
      open.hasOtherChildren = true;
      return;
    }
    // With whitespace content kept, white space written as a reference counts as content.
    const bool blank = keepBlankContent_ ? scanner_.blankAsWritten : isXmlBlank(scanner_.text);
    open.blockHasContent = open.blockHasContent || !blank;
    if (open.block.empty()) {
      open.block = std::move(scanner_.text);
    } else {
      open.block += scanner_.text;
    }
  }

  void startElement() {
    XmlNode* node = root_;
    if (!open_.empty()) {
      OpenElement& parent = open_.back();
      placeBlock(parent, false);
      parent.hasOtherChildren = true;
      node = &parent.node->childNodes.emplace_back();
    }
    node->kind = XmlNode::Kind::Element;
    // The scanner refills its fields for the next event, so they are taken rather than copied.
    node->qualifiedName = std::move(scanner_.qualifiedName);
    node->localName = std::move(scanner_.localName);
    node->attributes = std::move(scanner_.attributes);

    const std::size_t declarations = namespaces_.declare(node->attributes);
    node->namespaceUri = namespaces_.uriOf(prefixOf(node->qualifiedName));
    for (XmlAttribute& attribute : node->attributes) {
      const std::string_view prefix = prefixOf(attribute.qualifiedName);
      if (prefix == "xml") {
        attribute.namespaceUri = kXmlNamespaceUri;
      } else if (!prefix.empty() && prefix != "xmlns") {
        attribute.namespaceUri = namespaces_.uriOf(prefix);
      }
    }
    if (scanner_.selfClosing) {
      namespaces_.release(declarations);
    } else {
      open_.push_back({node, declarations, {}});
    }
  }

  void endElement() {
    OpenElement& open = open_.back();
    placeBlock(open, true);
    XmlNode& node = *open.node;
    // The children are complete: their vector loses its spare room and no longer moves, so the parent
    // pointers of their own children can be set now.
    if (node.childNodes.capacity() > node.childNodes.size()) node.childNodes.shrink_to_fit();
    for (XmlNode& child : node.childNodes) {
      for (XmlNode& grandchild : child.childNodes) grandchild.parent = &child;
    }
    if (&node == root_) {
      for (XmlNode& child : node.childNodes) child.parent = root_;
    }
    namespaces_.release(open.declarations);
    open_.pop_back();
  }

  XmlPullScanner& scanner_;
  bool keepBlankContent_;
  XmlNode* root_ = nullptr;
  NamespaceBindings namespaces_;
  std::vector<OpenElement> open_;
};

}  // namespace

std::string normalizeXmlText(std::string_view bytes) {
  if (bytes.size() > 2 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return core::repairUtf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return xmlUtf16ToUtf8(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return xmlUtf16ToUtf8(bytes.substr(2), true);
  return core::repairUtf8(bytes);
}

bool hasDoctypeOrEntity(std::string_view text) { return containsDoctypeOrEntity(text); }

XmlParseResult parseXml(std::string_view bytes, const XmlParseLimits& limits) {
  std::string owned;
  const std::string_view text = scannableText(bytes, owned);
  if (isXmlBlank(text)) return failedXmlParse(1, {});
  if (containsDoctypeOrEntity(text)) return failedXmlParse(2, {});
  // A NUL is refused before the other checks, in the scanner's words.
  if (text.find('\0') != std::string_view::npos) return failedXmlParse(5, "Char 0x0 out of allowed range");
  if (checkXmlReferences(text)) return failedXmlParse(3, {});
  if (measureXmlDepth(text, limits.maxDepth)) return failedXmlParse(4, {});
  if (checkXmlStructure(text)) return failedXmlParse(5, "content outside the document element");

  MemorySource source(text);
  XmlPullScanner scanner(source);
  scanner.keepBlankText = true;
  scanner.rawAttributeWhitespace = true;
  scanner.start();
  XmlParseResult result = TreeBuilder(scanner, limits.protectAttributeWhitespace).build();
  if (result.root != nullptr) {
    static const bool characterLocaleReady = setUpCharacterLocale();
    (void)characterLocaleReady;
  }
  return result;
}

}  // namespace brivane::io
