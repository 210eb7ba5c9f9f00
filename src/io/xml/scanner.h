// A small non-validating XML tokenizer over a byte source, for documents too large to hold whole.
// It checks well-formedness as it goes, stops at the first fault with a reason, decodes the
// single-byte encodings named by the XML declaration, and hands out UTF-8 events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/common/byte_source.h"
#include "io/xml/encoding.h"
#include "io/xml/node.h"

namespace brivane::io {

// What precedes the reason of every well-formedness failure.
inline constexpr std::string_view kXmlNotWellFormed = "El archivo no es XML bien formado: ";
// The refusal of a document type declaration, which stands alone.
inline constexpr std::string_view kXmlDoctypeRefused =
    "El XML declara un DOCTYPE: por seguridad (entidades externas, XXE) no se procesa. Quita la "
    "declaración <!DOCTYPE …> y vuelve a intentarlo";

enum class XmlPullEvent { StartElement = 0, EndElement = 1, Text = 2, EndOfDocument = 3, Error = 4 };

class XmlPullScanner {
 public:
  // The source is borrowed and must outlive the scanner.
  explicit XmlPullScanner(ByteSource& source);

  // Reads the head, skips a UTF-8 BOM and picks the encoding; call once before next(). Always true.
  bool start();
  XmlPullEvent next();
  // At a StartElement: reads that element and its content into out, keeping at most maxElements
  // descendant elements (truncated tells whether any were left out). False when the scan failed
  // or the document ended first.
  bool readElement(XmlNode& out, std::uint64_t maxElements, bool& truncated);

  // The current event.
  std::string qualifiedName;  // element of a start or end event, as written
  std::string localName;      // the part after its first ':'
  std::vector<XmlAttribute> attributes;  // of the current start tag; namespaceUri always empty
  bool selfClosing = false;
  std::string text;  // decoded text of a Text event
  bool cdata = false;  // the Text event is a CDATA section (an empty one gives no event)
  bool blankAsWritten = false;  // the Text event is only XML white space as written (no reference)
  // Open elements around the event: a start or end event counts its ancestors, a text event all.
  std::uint64_t depth = 0;
  std::string error;  // set once the scan failed
  // Whitespace-only text inside the root element comes out as Text events too (the XLSX readers keep
  // it, as their tree parser does); otherwise it is skipped.
  bool keepBlankText = false;
  // The source is well-formed UTF-8 whatever its declaration names (the XLSX readers repair their parts
  // as they read them): the declared encoding is not looked at and no text is checked again. Set before
  // start().
  bool validUtf8Source = false;
  // Attribute values keep their TABs, line feeds and carriage returns as written, as the node tree
  // holds them; otherwise each of them, or a CR LF pair, becomes one space.
  bool rawAttributeWhitespace = false;
  // The attributes of a start tag kept in `attributes`, the first ones as written; those after them are
  // read and checked as well, then left out and counted in `attributesLeftOut` (over the whole scan).
  std::size_t maxAttributes = static_cast<std::size_t>(-1);
  std::uint64_t attributesLeftOut = 0;

  XmlSourceEncoding encoding() const { return sourceEncoding_; }

 private:
  // Reads the next chunk of the source onto the end of target.
  bool readChunk(std::string& target);
  bool addChunk();
  bool ensureAvailable(std::size_t count);
  // Whether the token that starts at `position_` and ends before `end` is within the size limit; if
  // not, the scan is to stop on it.
  bool tokenFits(std::size_t end);
  std::size_t find(std::string_view pattern, std::size_t from);
  std::size_t findByte(char byte, std::size_t from);
  XmlPullEvent endOfInput();
  XmlPullEvent readStartTag();
  bool decodeCharacterData(std::string_view raw, std::string& out, bool inAttribute);
  void setName(std::string_view name);
  XmlPullEvent fail(std::string_view reason);
  // A token still needed bytes when the input ended. Where a NUL cut the input the fault is that
  // character, and past the size limit it is the token's size: a fault in the text before either is
  // told as itself, however the bytes arrive.
  XmlPullEvent failAtEnd(std::string_view reason);
  // Whether the raw bytes run up to a NUL that cut the input.
  bool reachesCut(std::string_view raw) const;
  // A fault of the start tag being read, or the first repeated name if one was read before `offset`: faults are told
  // in the order of the text, and past the first names a repetition is only looked for at the end.
  // Out of line, so that the loop over a tag's attributes carries none of it.
  [[gnu::cold, gnu::noinline]] XmlPullEvent failAt(std::size_t offset, std::string_view reason);
  // Whether a name read before `offset` repeats an earlier one; if so the scan fails, telling it.
  [[gnu::cold, gnu::noinline]] bool failedOnRepeatedName(std::string_view content, std::size_t offset);
  [[gnu::cold, gnu::noinline]] XmlPullEvent failRedefined(std::string_view name);

  std::size_t openCount() const { return openEnds_.size(); }
  std::string_view innermostName() const;
  void pushOpen(std::string_view name);
  void popOpen();

  ByteSource* source_;
  std::string buffer_;  // bytes not yet discarded, already UTF-8
  std::size_t position_ = 0;
  bool sourceExhausted_ = false;
  bool tokenTooLarge_ = false;
  // The input held a NUL, where it was cut: a token that runs into it, and the end of the input, fail
  // as that character.
  bool nulFound_ = false;
  XmlSourceEncoding sourceEncoding_ = XmlSourceEncoding::Utf8;
  bool checkUtf8_ = true;  // texts are checked to be well-formed UTF-8
  std::string encodingError_;
  // Qualified names of the open elements, innermost last, kept in one string.
  std::string openNames_;
  std::vector<std::size_t> openEnds_;
  bool rootSeen_ = false;
  bool failed_ = false;
  bool ended_ = false;
  // Attribute names of the tag being read, to find a repeated one: the first ones as they are, the
  // others (a tag may have millions) as the hash and place of each.
  struct NameKey {
    std::uint64_t hash;
    std::uint32_t offset;  // in the tag's text
    std::uint32_t length;
  };
  void addNameKey(std::string_view content, std::string_view name);
  // The first name of the tag's text (`content`) whose repetition starts before `before`; the keys are
  // used up.
  std::optional<std::string_view> repeatedAttributeName(std::string_view content, std::size_t before);
  // The string that takes the value of attribute `index` of the tag (the next, or one before it).
  std::string& valueSlot(std::size_t index) {
    if (index == attributes.size()) attributes.emplace_back();
    return attributes[index].value;
  }
  std::vector<std::string_view> tagAttributeNames_;
  std::vector<NameKey> tagNameKeys_;
  std::string leftOutValue_;  // the value of an attribute left out, decoded to be checked
  std::string_view tagContent_;  // the start tag being read, for failAt
};

// The current start tag as an element node. With localNamesOnly, names lose their prefixes and
// namespace declarations are left out.
XmlNode makeElementNode(const XmlPullScanner& scanner, bool localNamesOnly);
XmlNode makeTextNode(std::string&& text);

}  // namespace brivane::io
