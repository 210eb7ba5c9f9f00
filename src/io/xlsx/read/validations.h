// The import of a worksheet's data validations: a `dataValidation` element read into a record in the
// file's names, then turned into the model's validation Json, or dropped with a warning when its
// type or operator has no model counterpart.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"

namespace brivane::io {

// No value, silently, without a usable sqref or with no type or the type "none". Formulas are
// translated here, so their unknown functions are warned about even when the validation is dropped.
std::optional<core::Json> readXlsxDataValidation(const XmlNode& validation, XlsxWarningList& warnings);

// {"ranges", "rule"}; no value when the type or operator is refused (warned) or there are no ranges.
std::optional<core::Json> xlsxValidationToModel(const core::Json& record, XlsxWarningList& warnings);
// The same over `ranges`, put in as they are in place of the record's: null stands in for them until
// the validation is kept.
std::optional<core::Json> xlsxValidationToModel(const core::Json& record, core::Json ranges, XlsxWarningList& warnings);

// The warning of a validation of a kind not read, left out (its sheet's record beside it).
void leaveOutUnreadValidation(XlsxWarningList& warnings, std::string_view name);

}  // namespace brivane::io
