// A worksheet's print settings (pageSetUpPr, printOptions, pageMargins, pageSetup, headerFooter, row and
// column breaks) as the sheet's page-setup Json. Only what differs from the default page setup is recorded; a sheet
// whose settings are all defaults gets none.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "io/xml/node.h"

namespace brivane::io {

// The null Json when nothing differs from the defaults, else a complete page-setup object.
core::Json readXlsxPageSetup(const XmlNode& worksheet);

// The page setup's paper of a SpreadsheetML paper code (paperIdFromXlsx), when it has one.
std::optional<std::string> paperNameFromXlsx(int code);
// The manual breaks of a rowBreaks or colBreaks element: the last row or column of each page, as the
// file's ids (a page ends after row `id`), within 1..limit, each once in the order the file first gives it.
core::Json readXlsxPageBreaks(const XmlNode* breaks, std::int32_t limit);
// The worksheet's print settings that the page setup cannot hold, named for a warning: row and column
// headings, centring, fitting to pages other than one page wide, papers it does not have, page order,
// first page number, black and white, draft, notes and errors printed.
std::vector<std::string> printSettingsLeftOut(const XmlNode& worksheet);
// "page" when the text holds &P (either case), else "sheet" when it holds &A, else "none".
std::string headerFooterKind(std::string_view text);
// Whether the worksheet's header or footer holds a text that its kind does not give back: anything
// but the page number (alone or after "Página" or "Page") or the sheet name, in any section, or
// even-page and first-page texts that differ from the others.
bool hasCustomHeaderFooter(const XmlNode& worksheet);
// The preset whose four sides are each within 0.011 cm, or an empty text after `out` was set to the
// margins object (centimetres to 2 decimals).
std::string marginsSetting(double top, double right, double bottom, double left, core::Json& out);
// The attribute's leading number (plain or exponent notation, no blanks or "+" before it), or the
// fallback when it is absent, empty, unreadable or not finite.
double readDoubleAttribute(const XmlNode& element, std::string_view name, double fallback);

}  // namespace brivane::io
