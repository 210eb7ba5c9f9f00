// Byte-level checks run over a whole XML text before it is parsed: refused declarations, unknown
// references, nesting depth and content outside the root. They share one tag walker; each is a
// single linear pass.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brivane::io {

// The position of the first '>' at or after from that is outside a quoted run (a double quote or an
// apostrophe opens a run that only the same character closes), or npos. quote carries the state of
// an open run, so that a search cut short by the end of the text can resume where it stopped.
inline std::size_t findTagEnd(std::string_view text, std::size_t from, char& quote) {
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '>') {
      return i;
    } else if (c == '"' || c == '\'') {
      quote = c;
    }
  }
  return std::string_view::npos;
}

// Walks the text as a sequence of tags and text runs. Comments, CDATA sections, processing
// instructions and "<!...>" declarations are skipped. onTag receives each tag from '<' to '>'
// inclusive, onText each run between tags; either returns true to stop the walk with a verdict.
// Returns true when a callback stopped it; a walk that runs out of text gives no verdict.
template <typename OnTag, typename OnText>
bool walkXmlTags(std::string_view text, OnTag&& onTag, OnText&& onText) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    if (text[i] != '<') {
      std::size_t end = text.find('<', i);
      if (end == std::string_view::npos) end = size;
      if (onText(text.substr(i, end - i))) return true;
      i = end;
      continue;
    }
    if (text.compare(i, 4, "<!--") == 0) {
      const std::size_t close = text.find("-->", i + 4);
      if (close == std::string_view::npos) return false;
      i = close + 3;
      continue;
    }
    if (text.compare(i, 9, "<![CDATA[") == 0) {
      const std::size_t close = text.find("]]>", i + 9);
      if (close == std::string_view::npos) return false;
      i = close + 3;
      continue;
    }
    if (i + 1 < size && (text[i + 1] == '?' || text[i + 1] == '!')) {
      if (size - i < 3) return false;
      const std::size_t close = text.find('>', i + 2);
      if (close == std::string_view::npos) return false;
      i = close + 1;
      continue;
    }
    char quote = 0;
    const std::size_t j = findTagEnd(text, i + 1, quote);
    if (j == std::string_view::npos) return false;
    if (onTag(text.substr(i, j - i + 1))) return true;
    i = j + 1;
  }
  return false;
}

inline bool isXmlEndTag(std::string_view tag) { return tag.size() > 1 && tag[1] == '/'; }
inline bool isXmlSelfClosingTag(std::string_view tag) {
  return !isXmlEndTag(tag) && tag.size() > 1 && tag[tag.size() - 2] == '/';
}

// "<!DOCTYPE" or "<!ENTITY" after any '<', lowercase letters of the text matching uppercase ones.
bool containsDoctypeOrEntity(std::string_view text);

// The code point of a character reference's name ("#65", "#x41"). Reading stops at the first byte that
// is not a digit of the base, or once past U+10FFFF; value is what was read by then, and valid says
// that the whole name read and names a character XML allows.
struct XmlCharacterReference {
  std::uint64_t value = 0;
  bool valid = false;
};
XmlCharacterReference readXmlCharacterReference(std::string_view name);

// A name between '&' and ';' that is a predefined entity or a valid character reference.
bool isKnownXmlReference(std::string_view name);
// An '&' in the range that does not start a known reference closed by ';' within 12 characters.
bool hasBadXmlReference(std::string_view range);

// Each is true when the text fails: a bad reference in a tag or text run; open elements nested
// deeper than maxDepth; a second top-level element or non-blank top-level text.
bool checkXmlReferences(std::string_view text);
// Why the first bad reference of the text is refused, in the pull scanner's words: "undefined entity", or
// "xmlParseCharRef: invalid xmlChar value " and the code it names (U+D800 gives 55296).
std::string badXmlReferenceReason(std::string_view text);
bool measureXmlDepth(std::string_view text, std::int64_t maxDepth);
bool checkXmlStructure(std::string_view text);
// True when the text's tree would surely take more than maxBytes: a bound below its cost counts a node
// for each element and each block of text that is not only white space, and an attribute for each
// quoted value of a tag. A text of millions of empty elements is told before any node is built.
bool xmlTreeSurelyOver(std::string_view text, std::uint64_t maxBytes);

}  // namespace brivane::io
