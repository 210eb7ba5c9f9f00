// Settings of a workbook and its sheets that the model holds among its extra members (and, for the
// header and footer margins, in the page setup), in the form the file gives them, so that a workbook
// read from .xlsx is saved with them: sheet and workbook protection (password hashes included),
// right-to-left sheets, hidden zeros and the calculation settings. The reader and the writer share the
// member names and the attribute tables; the workbook JSON document carries the members as they are.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"
#include "model/workbook_settings.h"

namespace brivane::io {

// Sheet members: true when the sheet runs from right to left; false when zeros are hidden.
inline constexpr std::string_view kRightToLeftMember = "rightToLeft";
inline constexpr std::string_view kShowZerosMember = "showZeros";
// A sheet's or the workbook's protection: the attributes of its element, by name.
inline constexpr std::string_view kProtectionMember = "protection";
// The workbook's calculation settings, calcPr's attributes by name; iterating, with its count and delta.
using model::kCalculationMember;
// Page-setup members: the distance of the header and of the footer from the page's edge, in
// centimetres, when it is not the file form's default of 0.3 inches.
inline constexpr std::string_view kHeaderMarginMember = "headerMargin";
inline constexpr std::string_view kFooterMarginMember = "footerMargin";
inline constexpr double kDefaultHeaderFooterInches = 0.3;

// How a kept attribute's value reads and is written.
enum class AttributeKind : std::uint8_t {
  Flag,      // a boolean
  Password,  // the legacy 16-bit hash: four hex digits
  Base64,    // a hash or a salt
  Count,     // an unsigned 32-bit number
  Integer,   // a signed 32-bit number
  Number,    // a finite number, not negative
  Text,      // a name or any other text, not empty
  Choice,    // one of the words the file form allows for it
};

// An attribute of a settings element the model keeps, in the file form's order.
struct KeptAttribute {
  std::string_view name;
  AttributeKind kind;
  std::span<const std::string_view> choices = {};
};

// The element's attributes named in `table`, as a member holds them: flags as booleans, numbers as
// numbers, the rest as texts. An attribute whose value does not read is left out.
core::Json readKeptAttributes(const XmlNode& element, std::span<const KeptAttribute> table);
// The attributes written back (each with a leading blank) in the table's order. A member that is no
// such attribute is passed over; one whose value the file form cannot hold is not written and its name
// goes to `unwritable`.
std::string keptAttributesText(const core::Json& values, std::span<const KeptAttribute> table,
                               std::vector<std::string>& unwritable);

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

// calcPr's attributes as the member holds them (an iterating workbook's count and delta filled in with
// the file form's defaults); null when it has none. The calculation engine's id and the full
// calculation on loading are the saving program's own: the writer sets them.
core::Json readCalculation(const XmlNode& calcPr);
// The member's attributes (with leading blanks), iterating ones with a count and a delta; a value the
// file form cannot hold is named in `unwritable`.
std::string calculationAttributes(const core::Json& calculation, std::vector<std::string>* unwritable = nullptr);

}  // namespace brivane::io
