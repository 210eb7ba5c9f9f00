// Whole-file loading of XML data: refusals, encoding conversion, attribute normalisation, parsing.
#include "io/xmldata/import_document.h"

#include "core/ascii.h"
#include "core/utf.h"
#include "io/xml/checks.h"
#include "io/xml/parse.h"
#include "io/xml/scanner.h"

namespace brivane::io {
namespace {

using DocumentResult = core::Result<std::unique_ptr<XmlNode>>;

DocumentResult notWellFormed(std::string_view reason) {
  return DocumentResult::failure(std::string(kXmlNotWellFormed) + std::string(reason));
}

// Copies text[from, end) or to the text's end, the end included.
std::size_t copyThrough(std::string_view text, std::size_t from, std::string_view end, std::string& out) {
  // Without an end mark the rest of the text is copied and its size returned, which also ends the
  // caller's loop.
  const std::size_t at = text.find(end, from);
  const std::size_t stop = at == std::string_view::npos ? text.size() : at + end.size();
  out.append(text.substr(from, stop - from));
  return stop;
}

}  // namespace

// Tries each start position, comparing the first character in both cases before lower-casing the
// rest. The pattern must already be lower case, since only the text is folded. The bound adds the
// pattern's length to i instead of subtracting it from the text's size, which would wrap around
// for a text shorter than the pattern.
bool containsIgnoringAsciiCase(std::string_view text, std::string_view lowerPattern) {
  if (lowerPattern.empty()) return true;
  const char first = lowerPattern.front();
  const char firstUpper = core::asciiUpper(first);
  for (std::size_t i = 0; i + lowerPattern.size() <= text.size(); ++i) {
    if (text[i] != first && text[i] != firstUpper) continue;
    std::size_t k = 1;
    while (k < lowerPattern.size() && core::asciiLower(text[i + k]) == lowerPattern[k]) ++k;
    if (k == lowerPattern.size()) return true;
  }
  return false;
}

bool hasUtf16ByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

// Expects the byte-order mark to be there: the first two bytes are skipped unread, and anything
// but FF FE is taken as big-endian. For FF FE 41 00 the loop starts at 2, takes lo = 0x41 and hi =
// 0x00, and yields U+0041.
std::string utf16XmlToUtf8(std::string_view bytes, std::uint64_t& replaced) {
  const bool little = bytes.starts_with("\xFF\xFE");
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
    units.push_back(static_cast<char16_t>(hi << 8 | lo));
  }
  std::string text = core::utf16ToUtf8(units, &replaced);
  // The loop stops before an unpaired last byte, so its replacement character is added and counted
  // here.
  if (bytes.size() % 2 != 0) {
    text += "\xEF\xBF\xBD";
    ++replaced;
  }
  return text;
}

bool convertXmlToUtf8(std::string& text, std::string& error) {
  const auto declared = findXmlDeclEncoding(text);
  std::string name = declared ? text.substr(declared->first, declared->second) : std::string();
  for (char& c : name) c = core::asciiLower(c);
  // A text that declares no encoding is looked up under an empty name. That lookup has to give
  // Utf8, because the conversion branch dereferences declared.
  const XmlSourceEncoding encoding = xmlEncodingOfName(name);
  if (encoding != XmlSourceEncoding::Utf8) {
    // The declaration is ASCII and precedes every converted byte, so its place holds afterwards.
    std::string converted = xmlBytesToUtf8(text, encoding);
    // The declaration is rewritten so that it agrees with the bytes that now follow it.
    converted.replace(declared->first, declared->second, "UTF-8");
    text = std::move(converted);
    return true;
  }
  if (core::isValidUtf8(text)) return true;
  error = xmlEncodingFailureReason(name);
  return false;
}

// Walks the text in three kinds of stretch: character data up to the next '<', then comments,
// CDATA sections and processing instructions, all copied whole because quotes inside them delimit
// nothing, and finally tags, where the quote state decides what changes. No step writes more than
// it reads, so the one reservation is enough.
std::string normalizeAttributeWhitespace(std::string text) {
  const std::string_view in = text;
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    if (in[i] != '<') {
      const std::size_t next = in.find('<', i);
      const std::size_t stop = next == std::string_view::npos ? in.size() : next;
      out.append(in.substr(i, stop - i));
      i = stop;
      continue;
    }
    const std::string_view rest = in.substr(i);
    if (rest.starts_with("<!--")) {
      i = copyThrough(in, i, "-->", out);
    } else if (rest.starts_with("<![CDATA[")) {
      i = copyThrough(in, i, "]]>", out);
    } else if (rest.starts_with("<?")) {
      i = copyThrough(in, i, "?>", out);
    } else {
      // Holds the open quote character, or 0 outside a value. A '>' ends the tag only outside
      // quotes, and a value opened with one kind of quote may contain the other.
      char quote = 0;
      for (; i < in.size(); ++i) {
        const char c = in[i];
        if (quote == 0) {
          out += c;
          if (c == '>') break;
          if (c == '"' || c == '\'') quote = c;
          continue;
        }
        if (c == quote) {
          quote = 0;
          out += c;
        } else if (c == '\t' || c == '\n') {
          out += ' ';
        } else if (c == '\r') {
          // The CR of a CR LF pair is dropped and its LF becomes the space, so the pair gives one
          // space and not two; a lone CR becomes a space itself.
          if (i + 1 >= in.size() || in[i + 1] != '\n') out += ' ';
        } else {
          out += c;
        }
      }
      if (i < in.size()) ++i;  // past the '>'
    }
  }
  return out;
}

DocumentResult parseXmlDocument(std::string_view bytes, bool* beyondTree) {
  // Declared at function level because bytes is pointed at it and is read until text is copied
  // from it.
  std::string fromUtf16;
  if (hasUtf16ByteOrderMark(bytes)) {
    std::uint64_t replaced = 0;
    fromUtf16 = utf16XmlToUtf8(bytes, replaced);
    bytes = fromUtf16;
  }
  if (bytes.size() > 2 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (trimXmlSpace(bytes).empty()) return DocumentResult::failure(std::string(kXmlEmptyFile));
  if (containsIgnoringAsciiCase(bytes, "<!doctype")) return DocumentResult::failure(std::string(kXmlDoctypeRefused));

  // The blank and document type checks have already run on the bytes as they came, so a refused
  // file is never copied or converted. Conversion has to precede the normalisation and the parser,
  // which both work on the converted text.
  std::string text(bytes);
  std::string error;
  if (!convertXmlToUtf8(text, error)) return notWellFormed(error);
  text = normalizeAttributeWhitespace(std::move(text));

  XmlParseResult parsed = parseXml(text, XmlParseLimits{512, false});
  if (parsed.root) return DocumentResult::success(std::move(parsed.root));
  switch (parsed.errorCode) {
    case 1: return DocumentResult::failure(std::string(kXmlEmptyFile));
    case 2:
      if (containsIgnoringAsciiCase(text, "<!entity")) return notWellFormed("StartTag: invalid element name");
      return DocumentResult::failure(std::string(kXmlDoctypeRefused));
    case 3: return notWellFormed(badXmlReferenceReason(text));
    case 4: return notWellFormed("nesting too deep");
    case 6:
      // Only ever set to true, so the caller has to initialise it to false.
      if (beyondTree != nullptr) *beyondTree = true;
      return notWellFormed(parsed.message);
    default: {
      // A parser message that is blank after trimming is replaced by a general one, so the failure
      // always carries a reason.
      const std::string_view message = trimXmlSpace(parsed.message);
      return notWellFormed(message.empty() ? std::string_view("estructura no válida") : message);
    }
  }
}

}  // namespace brivane::io
