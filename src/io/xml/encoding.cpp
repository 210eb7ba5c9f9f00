// How an XML document's bytes are written, and their conversion to UTF-8.
#include "io/xml/encoding.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "core/ascii.h"
#include "core/utf.h"
#include "io/common/text_encoding.h"

namespace brivane::io {
namespace {

using core::isAsciiSpace;

// ISO-8859-15 differs from ISO-8859-1 in eight places.
std::uint32_t latin9CodePoint(unsigned char byte) {
  // The bytes not listed keep their own value as code point, as in ISO-8859-1; 0xA4 becomes
  // U+20AC, the euro sign.
  switch (byte) {
    case 0xA4: return 0x20AC;
    case 0xA6: return 0x0160;
    case 0xA8: return 0x0161;
    case 0xB4: return 0x017D;
    case 0xB8: return 0x017E;
    case 0xBC: return 0x0152;
    case 0xBD: return 0x0153;
    case 0xBE: return 0x0178;
    default: return byte;
  }
}


// Names under which the bytes are read as UTF-8: UTF-8 itself and US-ASCII, its subset. A UTF-16 name
// on a text whose first bytes are plainly not UTF-16 was left by a writer that converted the text and
// not its declaration; the bytes are what they are.
bool readAsUtf8(std::string_view name) {
  // The comparison is exact, so the caller lower-cases the name first.
  static constexpr std::array<std::string_view, 11> names = {
      "",    "utf-8",    "utf8",     "us-ascii", "ascii",   "iso646-us", "ansi_x3.4-1968",
      "utf-16", "utf-16le", "utf-16be", "unicode"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool startsWith(std::string_view bytes, std::initializer_list<unsigned char> start) {
  if (bytes.size() < start.size()) return false;
  std::size_t i = 0;
  for (const unsigned char byte : start) {
    // The cast matters where char is signed: a byte such as 0xEF would otherwise be negative and
    // never equal the unsigned one.
    if (static_cast<unsigned char>(bytes[i++]) != byte) return false;
  }
  return true;
}

}  // namespace

// The result is added to `out`, whose earlier content stays. UTF-8 bytes are copied as they are,
// without a check or repair.
void appendXmlBytesAsUtf8(std::string_view bytes, XmlSourceEncoding encoding, std::string& out) {
  switch (encoding) {
    case XmlSourceEncoding::Utf8:
      out.append(bytes);
      return;
    case XmlSourceEncoding::Windows1252:
      out += decodeWindows1252(bytes);
      return;
    case XmlSourceEncoding::Latin1:
    case XmlSourceEncoding::Latin9:
      // Bytes from 0x80 up grow to two or three bytes in UTF-8, so a quarter more room is set
      // aside; the string still grows if that is not enough.
      out.reserve(out.size() + bytes.size() + bytes.size() / 4);
      for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
          out += c;
        } else {
          // For ISO-8859-1 the byte is the code point itself: 0xE9 becomes U+00E9, written as the
          // bytes C3 A9.
          core::appendUtf8(out, encoding == XmlSourceEncoding::Latin9 ? latin9CodePoint(byte) : byte);
        }
      }
      return;
  }
}

XmlSourceEncoding xmlEncodingOfName(std::string_view name) {
  static constexpr std::array<std::string_view, 7> latin1 = {
      "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1", "iso-latin-1"};
  static constexpr std::array<std::string_view, 5> latin9 = {
      "iso-8859-15", "iso8859-15", "iso_8859-15", "latin9", "latin-9"};
  static constexpr std::array<std::string_view, 3> windows = {"windows-1252", "cp1252", "win-1252"};
  const auto listed = [name](const auto& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (listed(latin1)) return XmlSourceEncoding::Latin1;
  if (listed(latin9)) return XmlSourceEncoding::Latin9;
  if (listed(windows)) return XmlSourceEncoding::Windows1252;
  // UTF-8 also stands for "not listed". detectXmlDocumentEncoding relies on this: it asks only
  // after the UTF-8 names are dealt with, so there the answer means an unknown name.
  return XmlSourceEncoding::Utf8;
}

std::string xmlBytesToUtf8(std::string_view bytes, XmlSourceEncoding encoding) {
  std::string out;
  appendXmlBytesAsUtf8(bytes, encoding, out);
  return out;
}

// In <?xml version="1.0" encoding="UTF-8"?> the word "encoding" starts at offset 20, its opening
// quote is at 29, and the result is offset 30 with length 5.
std::optional<std::pair<std::size_t, std::size_t>> findXmlDeclEncoding(std::string_view head) {
  // The space after "<?xml" is required so that another instruction, such as "<?xml-stylesheet",
  // is not taken for the declaration.
  if (head.size() < 6 || head.substr(0, 5) != "<?xml" || !isAsciiSpace(head[5])) return std::nullopt;
  const std::size_t close = head.find("?>");
  if (close == std::string_view::npos || close <= 7) return std::nullopt;
  // The search is kept inside the declaration, so the word "encoding" later in the document is not
  // found.
  const std::string_view declaration = head.substr(0, close);
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return std::nullopt;
  at += 8;
  while (at < declaration.size() && (isAsciiSpace(declaration[at]) || declaration[at] == '=')) ++at;
  if (at + 1 >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return std::nullopt;
  // The value ends at the same kind of quote that opened it.
  const std::size_t end = declaration.find(declaration[at], at + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return std::pair{at + 1, end - at - 1};
}

std::string declaredXmlEncoding(std::string_view head) {
  const auto found = findXmlDeclEncoding(head);
  if (!found) return {};
  return core::asciiLowered(head.substr(found->first, found->second));
}

// Names that promise UTF-8, ASCII or UTF-16 get the message about malformed bytes; for any other
// name the encoding itself is reported as unsupported. The tests expect a lower-cased name.
std::string xmlEncodingFailureReason(std::string_view name) {
  if (name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii" ||
      name.starts_with("utf-16")) {
    return "Input is not proper UTF-8, indicate encoding !";
  }
  return "Unsupported encoding " + std::string(name);
}

// The order of the tests is the order of precedence. A mark or a UTF-16 pattern returns before the
// declaration is looked at, so `declared` stays empty in those cases even if the text names an
// encoding.
XmlDocumentEncoding detectXmlDocumentEncoding(std::string_view head) {
  using Form = XmlDocumentEncoding::Form;
  XmlDocumentEncoding found;
  if (startsWith(head, {0xEF, 0xBB, 0xBF})) {
    found.markLength = 3;
    return found;
  }
  if (startsWith(head, {0xFF, 0xFE}) || startsWith(head, {0xFE, 0xFF})) {
    found.form = head[0] == '\xFF' ? Form::Utf16Le : Form::Utf16Be;
    found.markLength = 2;
    return found;
  }
  // Without a mark, a document in UTF-16 still opens with "<" (a declaration or the root element): one
  // byte of it is zero, and so is the byte beside the next character.
  if (head.size() >= 4 && head[0] == '<' && head[1] == '\0' && head[2] != '\0' && head[3] == '\0') {
    found.form = Form::Utf16Le;
    return found;
  }
  if (head.size() >= 4 && head[0] == '\0' && head[1] == '<' && head[2] == '\0' && head[3] != '\0') {
    found.form = Form::Utf16Be;
    return found;
  }
  // The name is kept as the document spells it, and only the copy used for comparing is
  // lower-cased.
  if (const auto place = findXmlDeclEncoding(head)) found.declared.assign(head.substr(place->first, place->second));
  const std::string name = core::asciiLowered(found.declared);
  if (readAsUtf8(name)) return found;
  found.singleByte = xmlEncodingOfName(name);
  // The names read as UTF-8 have already returned, so Utf8 here can only mean that the name is in
  // no list.
  found.form = found.singleByte == XmlSourceEncoding::Utf8 ? Form::Refused : Form::SingleByte;
  return found;
}

std::string xmlUtf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // The condition needs a full pair, which is what drops an odd last byte.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    // The bytes 20 AC give the unit 0x20AC when read big-endian and 0xAC20 when read
    // little-endian.
    units.push_back(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
  }
  return core::utf16ToUtf8(units);
}

std::optional<std::string> xmlDocumentToUtf8(std::string_view bytes) {
  using Form = XmlDocumentEncoding::Form;
  const XmlDocumentEncoding encoding = detectXmlDocumentEncoding(bytes.substr(0, kXmlEncodingHeadBytes));
  // The mark goes before any conversion, so it does not turn up as a U+FEFF at the start of the
  // result.
  bytes.remove_prefix(encoding.markLength);
  switch (encoding.form) {
    case Form::Utf8: return core::repairUtf8(bytes);
    // A UTF-16 text keeps its declaration as written. If the result is detected again, a "utf-16"
    // name on such bytes is read as UTF-8, so it is not converted twice.
    case Form::Utf16Le: return xmlUtf16ToUtf8(bytes, false);
    case Form::Utf16Be: return xmlUtf16ToUtf8(bytes, true);
    case Form::SingleByte: {
      // The declaration is ASCII and precedes every converted byte, so its place holds afterwards.
      std::string text = xmlBytesToUtf8(bytes, encoding.singleByte);
      if (const auto place = findXmlDeclEncoding(text)) text.replace(place->first, place->second, "UTF-8");
      return text;
    }
    case Form::Refused: break;
  }
  return std::nullopt;
}

}  // namespace brivane::io
