// The safety checks that run over a whole XML text before it is parsed.
#include "io/xml/checks.h"

#include <optional>
#include <string>

#include "core/ascii.h"
#include "io/xml/node.h"

namespace brivane::io {
namespace {

using core::asciiUpper;

// Only the text is raised to upper case, so the pattern has to be given in upper case already.
bool matchesUpper(std::string_view text, std::size_t at, std::string_view pattern) {
  // The subtraction is unsigned, so `at` must not lie past the end of the text; the caller passes
  // the place of a '<' it has just seen.
  if (text.size() - at < pattern.size()) return false;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    if (asciiUpper(text[at + k]) != pattern[k]) return false;
  }
  return true;
}

// The value of a digit of base 10 or 16, or -1.
int digitValue(char c, int base) {
  const int value = core::asciiHexValue(c);
  return value < base ? value : -1;
}

// Tab, line feed and carriage return are the only control characters below 0x20 that pass;
// surrogates, U+FFFE, U+FFFF and values past U+10FFFF fail.
bool isAllowedXmlChar(std::uint64_t value) {
  if (value == 9 || value == 10 || value == 13) return true;
  if (value < 0x20) return false;
  if (value >= 0xD800 && value <= 0xDFFF) return false;
  return value != 0xFFFE && value != 0xFFFF && value <= 0x10FFFF;
}

}  // namespace

// This searches the raw text and not the tag walk, so a declaration spelled inside a comment or a
// CDATA section counts too.
bool containsDoctypeOrEntity(std::string_view text) {
  // Both start "<!", and a '!' is far rarer in a document than a '<': the search looks for that.
  for (std::size_t at = text.find('!'); at != std::string_view::npos; at = text.find('!', at + 1)) {
    if (at == 0 || text[at - 1] != '<') continue;
    if (matchesUpper(text, at - 1, "<!DOCTYPE") || matchesUpper(text, at - 1, "<!ENTITY")) return true;
  }
  return false;
}

// For "#x41" the base is 16 and the digits are "41": 4, then 4 * 16 + 1 = 65. Only a small 'x'
// selects base 16; "#X41" is read in base 10 and stops at the 'X' as invalid.
XmlCharacterReference readXmlCharacterReference(std::string_view name) {
  XmlCharacterReference reference;
  if (name.size() < 2 || name[0] != '#') return reference;
  const int base = name[1] == 'x' ? 16 : 10;
  const std::string_view digits = name.substr(base == 16 ? 2 : 1);
  for (const char d : digits) {
    reference.value *= static_cast<std::uint64_t>(base);
    const int digit = digitValue(d, base);
    if (digit < 0) return reference;
    reference.value += static_cast<std::uint64_t>(digit);
    // Stopping here also keeps the 64-bit value from overflowing, however many digits follow.
    if (reference.value > 0x10FFFF) return reference;
  }
  // "#x" passes the length test above but has no digits, so it ends here as invalid.
  reference.valid = !digits.empty() && isAllowedXmlChar(reference.value);
  return reference;
}

bool isKnownXmlReference(std::string_view name) {
  if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") return true;
  return readXmlCharacterReference(name).valid;
}

namespace {

// The first reference of the range that is not known, as its name (empty when no ';' closes it in time).
std::optional<std::string_view> firstBadXmlReference(std::string_view range) {
  // An empty name and no result differ: the first means an '&' without a usable name, the second
  // that every reference is known. The name is a view into the range and lives only as long as
  // that text.
  for (std::size_t at = range.find('&'); at != std::string_view::npos; at = range.find('&', at + 1)) {
    if (at + 1 >= range.size()) return std::string_view();
    // The 12 characters include the ';', so a name can have at most 11.
    const std::string_view window = range.substr(at + 1, 12);
    const std::size_t semicolon = window.find(';');
    if (semicolon == std::string_view::npos) return std::string_view();
    if (!isKnownXmlReference(window.substr(0, semicolon))) return window.substr(0, semicolon);
  }
  return std::nullopt;
}

}  // namespace

bool hasBadXmlReference(std::string_view range) { return firstBadXmlReference(range).has_value(); }

bool checkXmlReferences(std::string_view text) {
  return walkXmlTags(
      text, [](std::string_view tag) { return hasBadXmlReference(tag); },
      [](std::string_view run) { return hasBadXmlReference(run); });
}

std::string badXmlReferenceReason(std::string_view text) {
  std::optional<std::string_view> bad;
  // The callback records the name and stops the walk at once, so `bad` holds the first bad
  // reference, or nothing when the walk ends without one.
  const auto look = [&](std::string_view range) { return (bad = firstBadXmlReference(range)).has_value(); };
  walkXmlTags(text, look, look);
  if (!bad || bad->size() < 2 || bad->front() != '#') return "undefined entity";
  return "xmlParseCharRef: invalid xmlChar value " + std::to_string(readXmlCharacterReference(*bad).value);
}

// With maxDepth 2, "<a><b><c>" stops at <c>, while "<a><b><c/>" passes because a self-closing tag
// opens no level. A stray end tag leaves the depth at 0.
bool measureXmlDepth(std::string_view text, std::int64_t maxDepth) {
  std::int64_t depth = 0;
  std::int64_t deepest = 0;
  return walkXmlTags(
      text,
      [&](std::string_view tag) {
        if (isXmlEndTag(tag)) {
          if (depth > 0) --depth;
        } else if (!isXmlSelfClosingTag(tag)) {
          ++depth;
          if (depth > deepest) deepest = depth;
          if (deepest > maxDepth) return true;
        }
        return false;
      },
      [](std::string_view) { return false; });
}

bool xmlTreeSurelyOver(std::string_view text, std::uint64_t maxBytes) {
  std::uint64_t bytes = 0;
  bool inText = false;  // runs split by a comment or an instruction are one text
  return walkXmlTags(
      text,
      [&](std::string_view tag) {
        inText = false;
        if (isXmlEndTag(tag)) return false;
        bytes += sizeof(XmlNode);
        // Each turn finds an opening quote and jumps to its partner, so the other kind of quote
        // inside a value is not counted. A tag with x="1" and y='2' costs one node and two
        // attributes.
        for (std::size_t i = 1; i < tag.size(); ++i) {
          if (tag[i] != '"' && tag[i] != '\'') continue;
          bytes += sizeof(XmlAttribute);
          const std::size_t close = tag.find(tag[i], i + 1);
          if (close == std::string_view::npos) break;
          i = close;
        }
        return bytes > maxBytes;
      },
      [&](std::string_view run) {
        // A blank run leaves `inText` unset, so a later run with content, after a comment for
        // example, is still counted.
        if (inText || isXmlBlank(run)) return false;
        inText = true;
        bytes += sizeof(XmlNode);
        return bytes > maxBytes;
      });
}

bool checkXmlStructure(std::string_view text) {
  std::int64_t depth = 0;
  bool seenElement = false;
  return walkXmlTags(
      text,
      [&](std::string_view tag) {
        if (isXmlEndTag(tag)) {
          if (depth > 0) --depth;
          return false;
        }
        // Back at depth 0 after an element, any further opening or self-closing tag is a second
        // root: "<a/><b/>" fails at <b/>. Elements left open at the end give no verdict here.
        if (depth == 0 && seenElement) return true;
        seenElement = true;
        if (!isXmlSelfClosingTag(tag)) ++depth;
        return false;
      },
      [&](std::string_view run) {
        if (depth != 0) return false;
        for (const char c : run) {
          if (!isXmlSpace(c)) return true;
        }
        return false;
      });
}

}  // namespace brivane::io
