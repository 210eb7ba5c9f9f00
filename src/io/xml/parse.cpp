// parseXml: a whole XML text to an owned node tree. The text is normalised to UTF-8 and checked
// byte by byte first; the pull scanner then reads it, and the tree is built from its events
// (tree_builder.h).
#include "io/xml/parse.h"

#include <clocale>
#include <cwctype>
#include <utility>

#include "core/utf.h"
#include "io/common/byte_source.h"
#include "io/xml/checks.h"
#include "io/xml/node.h"
#include "io/xml/scanner.h"
#include "io/xml/tree_builder.h"

namespace brivane::io {
namespace {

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
  if (limits.maxTreeBytes != 0 && xmlTreeSurelyOver(text, limits.maxTreeBytes)) return failedXmlParse(6, {});

  MemorySource source(text);
  XmlPullScanner scanner(source);
  scanner.keepBlankText = true;
  scanner.rawAttributeWhitespace = true;
  scanner.start();
  XmlParseResult result = buildXmlTree(scanner, limits.protectAttributeWhitespace, limits.maxTreeBytes);
  if (result.root != nullptr) {
    static const bool characterLocaleReady = setUpCharacterLocale();
    (void)characterLocaleReady;
  }
  return result;
}

}  // namespace brivane::io
