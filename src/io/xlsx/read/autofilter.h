// The import of a worksheet's autofilter: its range and, per column, the criteria the model's filter
// can express (accepted values, one number comparison or range, a contains or starts-with text).
// Every other criterion, and the sorting, is dropped with a warning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"
#include "model/sheet_objects.h"

namespace brivane::io {

// {"range", "filters"}, or null when `ref` is blank (then nothing else is read or warned about).
core::Json readXlsxAutoFilter(const XmlNode& autoFilter, XlsxWarningList& warnings);

// The criterion of one `filterColumn`, when the model can hold it.
std::optional<model::AutoFilterColumn> readFilterColumnCriterion(const XmlNode& filterColumn);

// The `operator` attribute, "equal" when absent or empty.
std::string customFilterOperator(const XmlNode& customFilter);

// True when the text holds "*", "?" or "~".
bool hasFilterWildcard(std::string_view text);

// The criterion's Json; null for a kind other than values, number or text.
core::Json filterColumnToJson(const model::AutoFilterColumn& column);

// `column` counts from 1.
std::string filterColumnUnsupportedWarning(std::uint64_t column);

}  // namespace brivane::io
