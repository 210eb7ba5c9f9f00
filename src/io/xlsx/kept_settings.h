// Settings of a workbook and its sheets that the model holds among its extra members (and, for the
// header and footer margins, in the page setup), in the form the file gives them, so that a workbook
// read from .xlsx is saved with them: sheet and workbook protection (password hashes included),
// right-to-left sheets, hidden zeros and iterative calculation. The reader and the writer share the
// member names and the attribute tables; the workbook JSON document carries the members as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"

namespace brivane::io {

// Sheet members: true when the sheet runs from right to left; false when zeros are hidden.
inline constexpr std::string_view kRightToLeftMember = "rightToLeft";
inline constexpr std::string_view kShowZerosMember = "showZeros";
// A sheet's or the workbook's protection: the attributes of its element, by name.
inline constexpr std::string_view kProtectionMember = "protection";
// The workbook's iterative calculation: {"iterate": true, "iterateCount", "iterateDelta"}.
inline constexpr std::string_view kCalculationMember = "calculation";
// Page-setup members: the distance of the header and of the footer from the page's edge, in
// centimetres, when it is not the file form's default of 0.3 inches.
inline constexpr std::string_view kHeaderMarginMember = "headerMargin";
inline constexpr std::string_view kFooterMarginMember = "footerMargin";
inline constexpr double kDefaultHeaderFooterInches = 0.3;

enum class ProtectionScope { Sheet, Workbook };

// The attributes of a sheetProtection or workbookProtection element: flags as booleans, counts as
// numbers, passwords, hashes and names as texts, in the file form's order. An attribute whose value does
// not read is left out; an element without one gives an empty object.
core::Json readProtection(const XmlNode& element, ProtectionScope scope);
// The attributes written back (each with a leading blank), in the same order. A member that is no such
// attribute is passed over; one whose value the file form cannot hold is not written and its name goes
// to `unwritable`.
std::string protectionAttributes(const core::Json& protection, ProtectionScope scope,
                                 std::vector<std::string>& unwritable);
// The sheetProtection or workbookProtection element of the protection member among `extra`, or "" when
// there is none to write; each attribute that cannot be written is named once in a warning about
// `subject` ("de la hoja \"X\"", "del libro").
std::string protectionElement(const core::Json& extra, ProtectionScope scope, std::string_view subject,
                              XlsxWarningList* warnings);

// calcPr's iteration as the member holds it; null when the workbook does not iterate.
core::Json readCalculation(const XmlNode& calcPr);
// iterate, iterateCount and iterateDelta (with leading blanks), or "" when the member does not iterate.
std::string calculationAttributes(const core::Json& calculation);

}  // namespace brivane::io
