// Data validations on their way into a worksheet: a validation in the model's form becomes a record
// in the file's terms (type, operator, flags, messages, formulas in the local form), and a list of
// records becomes the worksheet's dataValidations element.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "io/xlsx/write/conditional_format_records.h"

namespace brivane::io {

class XlsxWarningList;

// Whether a value carries a sign of the model's own validation form (else it is taken as a record).
bool isModelValidation(const core::Json& value);
// The record of one model validation, or none (with a warning when the file form cannot express it).
std::optional<core::Json> validationToXlsxRecord(const core::Json& entry, XlsxWarningList* warnings,
                                                 const ExportClock& clock);
// One value of a whole, decimal, date, time or length rule as a local formula text.
std::optional<std::string> validationValueFormula(const core::Json* value, bool dateMode, const ExportClock& clock);
// The items of a list source: array elements, or a text split at ";".
std::vector<std::string> validationListItems(const core::Json& source);
std::string_view xlsxValidationOperator(std::string_view op);
// The dataValidations element of a list of records; "" when none is written.
std::string dataValidationsXml(const core::Json& records);

}  // namespace brivane::io
