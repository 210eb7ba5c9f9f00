// How the bytes of an XML document are written: the byte-order mark, the first bytes and the encoding
// named by the XML declaration, and the conversions of the encodings a reader here knows to UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brivane::io {

enum class XmlSourceEncoding : std::int32_t { Utf8 = 0, Latin1 = 1, Latin9 = 2, Windows1252 = 3 };

// The offset and length of the encoding value of a leading XML declaration, when there is one.
std::optional<std::pair<std::size_t, std::size_t>> findXmlDeclEncoding(std::string_view head);
// The encoding named by a leading XML declaration, ASCII lower-cased; empty when there is none.
std::string declaredXmlEncoding(std::string_view head);
// The single-byte encoding of a lower-cased declared name; UTF-8 for every other name.
XmlSourceEncoding xmlEncodingOfName(std::string_view name);
// Why bytes that are not UTF-8 cannot be read under a declared (lower-cased) name.
std::string xmlEncodingFailureReason(std::string_view name);

// Converts bytes of a single-byte encoding to UTF-8 (UTF-8 is copied).
std::string xmlBytesToUtf8(std::string_view bytes, XmlSourceEncoding encoding);
void appendXmlBytesAsUtf8(std::string_view bytes, XmlSourceEncoding encoding, std::string& out);

// The form of a whole document's bytes. A byte-order mark decides, then the first bytes ("<?" written
// in UTF-16 without a mark), then the declaration of a text in bytes: UTF-8 and US-ASCII (a subset)
// are read as UTF-8, and so is a UTF-16 declaration on bytes that are plainly not UTF-16; ISO-8859-1,
// ISO-8859-15 and windows-1252 are converted; any other name is refused.
struct XmlDocumentEncoding {
  enum class Form : std::uint8_t { Utf8, Utf16Le, Utf16Be, SingleByte, Refused };
  Form form = Form::Utf8;
  XmlSourceEncoding singleByte = XmlSourceEncoding::Utf8;  // the encoding of the SingleByte form
  std::size_t markLength = 0;                              // bytes of a byte-order mark
  std::string declared;  // the declared name as written (the one a refusal names); empty when none
};

// Bytes a head needs to hold for detectXmlDocumentEncoding to see a whole declaration of any
// reasonable length; a head cut before the declaration's end is taken as UTF-8.
inline constexpr std::size_t kXmlEncodingHeadBytes = 1024;
XmlDocumentEncoding detectXmlDocumentEncoding(std::string_view head);

// UTF-16 bytes (no byte-order mark) to UTF-8: unpaired surrogates become U+FFFD, an odd last byte is
// left out.
std::string xmlUtf16ToUtf8(std::string_view bytes, bool bigEndian);

// The whole document in UTF-8 as its encoding says, without a byte-order mark, with the declaration of
// a converted single-byte text renamed UTF-8 (so that no reader converts it twice) and malformed UTF-8
// repaired; nothing when the encoding is refused.
std::optional<std::string> xmlDocumentToUtf8(std::string_view bytes);

}  // namespace brivane::io
