// Operations every XLSX reader applies to the texts of a package: attribute numbers, ASCII
// upper-casing, string items split into runs, the SpreadsheetML character escapes, and the import of
// one formula from the file's English form into the model's Spanish form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/xml/node.h"  // trimXmlSpace, XmlNode

namespace brivane::io {

class XlsxWarningList;

// The longest decimal number at the start of the trimmed text (an optional "-", digits, fraction
// and exponent; no "+"), truncated toward zero and clamped to 32 bits; 0 when there is none.
std::int32_t parseLooseInt(std::string_view text);

// The trimmed text without one leading "+": its leading decimal integer ("-" allowed), or 0 when it
// has none or it is outside the 32-bit range.
std::int32_t parseXmlInt(std::string_view text);

// The trimmed text without one leading "+": its leading number in plain or exponent notation, when
// there is one and it is finite.
std::optional<double> parseXmlDouble(std::string_view text);

// The trimmed text without one leading "+", when the whole of it is one finite number in plain or
// exponent notation ("-" allowed).
std::optional<double> parseStrictDouble(std::string_view text);
// What the value text of a number cell holds, read as parseStrictDouble reads; never a number made
// of the start of a text ("12abc", "1e" and "0x10" are no numbers).
struct CellNumber {
  enum class Kind {
    Blank,       // nothing but white space
    Number,      // `value` is the number written
    Clamped,     // a number past the double's range or an infinity ("INF", "-Infinity" in any case):
                 // `value` is the largest double of its sign
    NotANumber,  // "NaN" in any case
    Text,        // anything else
  };
  Kind kind = Kind::Blank;
  double value = 0;
};
CellNumber readCellNumber(std::string_view text);
// a-z to A-Z; every other byte, those of non-ASCII characters included, unchanged.
std::string toUpperAscii(std::string_view text);

// The text of an `si` or `is` element: its first `t` child, else the first `t` of every `r` run in
// order; escapes decoded, run formatting dropped.
std::string readRichText(const XmlNode& element);
// What a string item holds beside the text readRichText gives: runs of their own formatting, which it
// joins as plain text, and phonetic runs (`rPh`, the reading guides of East Asian texts), which it
// leaves out.
struct RichTextExtras {
  bool formattedRuns = false;
  bool phoneticRuns = false;
};
// The extras of an `si` or `is` element; those already in `known` are not looked for again.
RichTextExtras richTextExtras(const XmlNode& element, RichTextExtras known = {});
// One warning for each extra: the texts keep their characters without it.
void addRichTextWarnings(const RichTextExtras& extras, XlsxWarningList& warnings);

// Decodes _xHHHH_ escapes: every code point but NUL and the surrogates becomes UTF-8 (control
// characters included); NUL and surrogates are dropped with their escape.
std::string decodeXstringEscapes(std::string_view text);

// The formula in the model's Spanish form without a leading "=" (every leading "=" of the file text
// is dropped), the format texts given to TEXT converted as cell number formats are. Each function it
// does not recognise adds, once, the warning
// Función desconocida "F": la fórmula se conserva pero dará #NAME? al recalcular
// Both forms stay linear however many distinct names a formula holds.
std::string importXlsxFormula(std::string_view text, std::vector<std::string>& warnings);
// The same with the add-once list.
std::string importXlsxFormula(std::string_view text, XlsxWarningList& warnings);

}  // namespace brivane::io
