// The one escaping of every XML writer, with its two rules: one for element text, one for attribute
// values. A reader turns a raw CR into LF everywhere, and raw TAB, LF and CR into spaces inside an
// attribute value, so those are written as character references where they would not come back.
#pragma once

#include <string>
#include <string_view>

namespace brivane::io {

// What an escaping does besides the common part: malformed UTF-8 repaired, control bytes other than
// TAB, LF and CR dropped (DEL too when asked), the noncharacters U+FFFE and U+FFFF dropped, the five
// special characters as entities.
struct XmlEscaping {
  bool dropDelete = false;
  // CR as "&#13;".
  bool carriageReturnReference = false;
  // TAB and LF as "&#9;" and "&#10;".
  bool lineBreakReferences = false;
  // The control characters XML cannot hold written as _xHHHH_ escapes instead of dropped, and every "_"
  // that would begin such an escape written as "_x005F_" (NUL is still dropped): the form of a cell
  // text, whose readers decode these escapes.
  bool controlEscapes = false;
};

// Element text: a CR as a reference, TAB and LF as they are.
inline constexpr XmlEscaping kXmlTextEscaping{.carriageReturnReference = true};
// Attribute values: TAB, LF and CR as references.
inline constexpr XmlEscaping kXmlAttributeEscaping{.carriageReturnReference = true, .lineBreakReferences = true};
// Cell texts of a spreadsheet: element text with the control escapes.
inline constexpr XmlEscaping kXmlCellTextEscaping{.carriageReturnReference = true, .controlEscapes = true};

// The escaped text appended to an output; every XML writer's one way of escaping.
void appendXmlEscaped(std::string& output, std::string_view text, XmlEscaping escaping);
std::string xmlEscaped(std::string_view text, XmlEscaping escaping);

// Element text and attribute values of the XLSX parts.
inline std::string xmlText(std::string_view text) { return xmlEscaped(text, kXmlTextEscaping); }
inline std::string xmlAttribute(std::string_view text) { return xmlEscaped(text, kXmlAttributeEscaping); }

// Whether the escaping leaves out a character of the text (a control character it drops, DEL when
// asked, U+FFFE or U+FFFF): what a writer counts to say that a value lost characters its format cannot
// hold.
bool escapingDropsCharacters(std::string_view text, XmlEscaping escaping);

// The common part alone: TAB, LF and CR as they are.
std::string xmlEscape(std::string_view text, bool dropDelete);

}  // namespace brivane::io
