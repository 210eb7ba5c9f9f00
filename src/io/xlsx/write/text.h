// The small texts every writer of an XLSX export shares: numbers in attributes and cell values, the
// truth and text of model Json values, range lists as sqref texts and formulas in the file's form.
// Numbers are written with std::to_chars, so the C library's locale never turns a point into a comma.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "formula/reference_renames.h"
#include "io/xml/escape.h"
#include "model/a1.h"

namespace brivane::io {

// Attribute numbers: "0" for NaN, infinities and negative zero; whole numbers below 1e15 without
// decimals; anything else with six decimals, trailing zeros and a bare point removed.
std::string xmlNumber(double x);

// The shortest text that reads back as the same double, plain or with an exponent ("1e+05",
// "1.5e-07"), whichever is shorter, plain on a tie; zero of either sign "0"; empty for NaN and
// infinities.
std::string cellNumberText(double x);

// A boolean "1" or ""; a number: "NAN", "INF", "-INF", a whole number below 1e15 in decimal, else
// cellNumberText; a string itself; anything else "".
std::string jsonScalarText(const core::Json& value);

// The shortest text of the number with "," for the decimal point: 0.5 gives "0,5".
std::string localNumberText(double x);

// The member when the value is an object holding it with something other than null.
const core::Json* nonNullMember(const core::Json& object, std::string_view name);

// A number itself, true 1, a text read as a number; 0, NaN and every other value give the default.
double numberOrDefault(const core::Json& value, double fallback);

// The member of an object, or a null value when it is absent or the value is no object.
const core::Json& memberOrNull(const core::Json& object, std::string_view name);

// The text between two quote characters, each quote character inside it doubled.
std::string quoteDoubling(std::string_view text, char quote);
// A double-quoted formula string literal, inner quotes doubled.
inline std::string quoteFormulaText(std::string_view text) { return quoteDoubling(text, '"'); }

// The warning for cells whose texts held characters the file form cannot (NUL, U+FFFE, U+FFFF): the
// cell texts' escaping leaves them out, and the cells are counted where they are written.
std::string strippedCellTextsWarning(std::uint64_t cells);

// Without leading and trailing space, TAB, LF, CR, VT and FF.
std::string trimSpaces(std::string_view text);

// A formula of the model (without its "=") in the file's English form, its references to sheets and
// tables saved under other names written with those names.
std::string xlsxFormulaText(std::string_view text, formula::ScopedRenames renames = {});
// The same with leading "=" signs dropped, escaped as element text (or as `escaping` says).
std::string formulaForXml(std::string_view text, formula::ScopedRenames renames = {},
                          XmlEscaping escaping = kXmlTextEscaping);

// The A1 text of a range in an `sqref` or `ref` attribute: always its corner cells ("A1:A1048576",
// "A2:XFD3"), the form every reader takes; whole columns as "A:A" make strict readers refuse the
// workbook. A single cell is one reference; none outside the sheet.
std::optional<std::string> xlsxRangeRef(const core::Range& range);
// An sqref text with each space-separated piece that parses as a range written as xlsxRangeRef does;
// other pieces as they stand.
std::string xlsxSqref(std::string_view text);

struct Sqref {
  std::string text;  // the valid ranges' A1 texts in upper case, one blank between them
  core::Range first;
};

// The ranges that parse, written back as xlsxRangeRef texts; none when no text parses.
std::optional<Sqref> sqrefFromRanges(const std::vector<std::string>& ranges);

}  // namespace brivane::io
