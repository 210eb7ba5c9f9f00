// The escaping loop: bytes that need nothing are copied in runs, the others replaced one by one.
#include "io/xml/escape.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/utf.h"

namespace brivane::io {
namespace {

// A control character XML 1.0 cannot hold: everything below U+0020 but TAB, LF and CR.
bool isForbiddenControl(unsigned char byte) { return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r'; }

// Bytes that the escaping loop must look at; every other byte is copied as it stands.
bool needsAttention(unsigned char byte, XmlEscaping escaping) {
  if (byte < 0x20) {
    if (byte == '\t' || byte == '\n') return escaping.lineBreakReferences;
    if (byte == '\r') return escaping.carriageReturnReference;
    return true;
  }
  switch (byte) {
    case '&':
    case '<':
    case '>':
    case '"':
    case '\'':
    case 0xEF: return true;  // the lead byte of U+FFFE and U+FFFF
    case '_': return escaping.controlEscapes;
    case 0x7F: return escaping.dropDelete;
    default: return false;
  }
}

// Whether the "_" at `at` would be read as the start of an escape once the text is written: "_x",
// four hexadecimal digits, then a "_" or a control character (whose own escape begins with "_").
bool beginsEscape(std::string_view text, std::size_t at) {
  if (text.size() - at < 7 || text[at + 1] != 'x') return false;
  for (std::size_t k = at + 2; k < at + 6; ++k) {
    if (core::asciiHexValue(text[k]) < 0) return false;
  }
  const auto after = static_cast<unsigned char>(text[at + 6]);
  return after == '_' || (after != 0 && isForbiddenControl(after));
}

}  // namespace

void appendXmlEscaped(std::string& output, std::string_view text, XmlEscaping escaping) {
  std::string repaired;
  if (!core::isValidUtf8(text)) {
    repaired = core::repairUtf8(text);
    text = repaired;
  }
  if (escaping.controlEscapes && text.find('\0') != std::string_view::npos) {
    // NUL is no character of a text: dropped before anything else, so it joins no pattern.
    std::string withoutNul(text);
    std::erase(withoutNul, '\0');
    repaired = std::move(withoutNul);
    text = repaired;
  }
  // Room for the text at once, so that a huge text is not copied while the output grows around it.
  const std::size_t needed = output.size() + text.size();
  if (needed > output.capacity()) output.reserve(std::max(needed + text.size() / 8, output.capacity() * 2));
  std::size_t copied = 0;  // text[copied, i) is waiting to be appended unchanged
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!needsAttention(byte, escaping)) continue;
    std::string_view replacement;
    char controlEscape[7] = {'_', 'x', '0', '0', '0', '0', '_'};
    std::size_t skipped = 1;
    switch (byte) {
      case '&': replacement = "&amp;"; break;
      case '<': replacement = "&lt;"; break;
      case '>': replacement = "&gt;"; break;
      case '"': replacement = "&quot;"; break;
      case '\'': replacement = "&apos;"; break;
      case '\t': replacement = "&#9;"; break;
      case '\n': replacement = "&#10;"; break;
      case '\r': replacement = "&#13;"; break;
      case '_':
        if (!beginsEscape(text, i)) continue;
        replacement = "_x005F_";
        break;
      case 0xEF:
        // U+FFFE and U+FFFF are no XML characters: a reader refuses the document that holds them.
        if (i + 2 < text.size() && text[i + 1] == '\xBF' && (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
          skipped = 3;
          break;
        }
        continue;
      default:
        // A control byte, or DEL when asked: dropped, unless controls are written as escapes.
        if (escaping.controlEscapes && byte < 0x20) {
          static constexpr char kHex[] = "0123456789ABCDEF";
          controlEscape[4] = kHex[byte >> 4];
          controlEscape[5] = kHex[byte & 0xF];
          replacement = std::string_view(controlEscape, 7);
        }
        break;
    }
    output.append(text, copied, i - copied);
    output.append(replacement);
    i += skipped - 1;
    copied = i + 1;
  }
  output.append(text, copied, text.size() - copied);
}

bool escapingDropsCharacters(std::string_view text, XmlEscaping escaping) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (isForbiddenControl(byte)) {
      if (byte == 0 || !escaping.controlEscapes) return true;
    } else if (byte == 0x7F) {
      if (escaping.dropDelete) return true;
    } else if (byte == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
               (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
      return true;
    }
  }
  return false;
}

std::string xmlEscaped(std::string_view text, XmlEscaping escaping) {
  std::string output;
  output.reserve(text.size() + text.size() / 8);
  appendXmlEscaped(output, text, escaping);
  return output;
}

std::string xmlEscape(std::string_view text, bool dropDelete) {
  return xmlEscaped(text, XmlEscaping{.dropDelete = dropDelete});
}

}  // namespace brivane::io
