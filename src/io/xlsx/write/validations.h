// Data validations on their way into a worksheet: a validation in the model's form becomes a record
// in the file's terms (type, operator, flags, messages, formulas in the local form), and a list of
// records becomes the worksheet's dataValidations element.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "formula/reference_renames.h"
#include "io/xlsx/write/conditional_format_records.h"

namespace brivane::io {

class XlsxWarningList;

// Whether a value carries a sign of the model's own validation form (else it is taken as a record).
bool isModelValidation(const core::Json& value);
// The record of one model validation, or none (with a warning when the file form cannot express it).
// `ranges`, when given, stand for the list of the validation's own "ranges".
std::optional<core::Json> validationToXlsxRecord(const core::Json& entry, XlsxWarningList* warnings,
                                                 const ExportClock& clock,
                                                 const std::vector<core::Json>* ranges = nullptr);
// One value of a whole, decimal, date, time or length rule as a local formula text.
std::optional<std::string> validationValueFormula(const core::Json* value, bool dateMode, const ExportClock& clock);
// The items of a list source: array elements as they are (empty and blank texts included), or a text
// split at ";" into trimmed pieces, empty ones dropped.
std::vector<std::string> validationListItems(const core::Json& source);
// A list's items as the file form holds them: joined with ",", numbers with a decimal point ("0,5" is
// 0.5 there). None when an item holds a comma that is no decimal comma, for the file form reads every
// comma as a separator (`commaItem` is then set), or when every item is empty.
std::optional<std::string> validationListText(const std::vector<std::string>& items, bool& commaItem);
std::string_view xlsxValidationOperator(std::string_view op);
// The dataValidations element of a list of records; "" when none is written. Formulas name renamed
// sheets and tables by their new names.
std::string dataValidationsXml(const core::Json& records, formula::ScopedRenames renames = {});

}  // namespace brivane::io
