// The workbook-level parts of an XLSX export: xl/workbook.xml (the sheets with their states, the
// active tab, the defined names and the generated filter and print names, and the settings the
// workbook keeps from its file) and its relationships.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/json.h"
#include "formula/reference_renames.h"
#include "io/xlsx/reference_names.h"
#include "io/xlsx/warning_list.h"
#include "io/xlsx/write/kept_parts.h"
#include "io/xlsx/write/sheet_parts.h"
#include "model/workbook.h"

namespace brivane::io {

// The names the sheets are written under. A name the file can hold is kept, unless an earlier sheet
// keeps the same name in another case. Any other sheet gets its name with the characters the file
// form forbids replaced or dropped, cut to 31 UTF-16 units, without blanks at its ends ("Hoja" + N
// for a name left empty), and "_2", "_3", ... after it when that name is taken: a new name never
// takes one that another sheet keeps.
// The positions of the sheets given new names go to `renamed`, in order (an empty name written as
// "Hoja" + N is no new name).
std::vector<std::string> xlsxSheetNames(const model::Workbook& workbook, std::vector<std::size_t>* renamed = nullptr);
// The warning that names a sheet saved under a new name.
std::string sheetRenamedWarning(std::string_view given, std::string_view written);

// The sheets saved under a name other than their own, for the formulas that name them: a sheet is
// renamed for them only when a formula naming it reaches it (an earlier sheet whose name differs only
// in case takes the references).
formula::SheetRenames xlsxSheetRenames(const model::Workbook& workbook, const std::vector<std::string>& sheetNames);


// "$A$1" for row 1, column 1.
std::string absoluteCellRef(std::int32_t row, std::int32_t col);
// The range with both corners absolute ("$A$1:$D$20", a single cell "$A$1"), or "" when no range.
std::string absoluteRangeRef(std::string_view text);
// The name in apostrophes, inner apostrophes doubled.
std::string quotedSheetName(std::string_view name);

// One `definedName` per member whose key is not empty and whose value is a text, in member order, with
// the attributes `attributes` (a nameAttributes member) keeps for it; a key longer than 255 UTF-16
// units, or one the file cannot hold (isXlsxDefinedName), is left out with a warning. The keys go
// upper-cased (ASCII) into `seen` when given. The definitions follow `renames` as formulas of its scope:
// the sheet whose names they are, none for the workbook's.
void writeDefinedNames(std::string& out, const core::Json& names, std::string_view localSheetId,
                       std::unordered_set<std::string>* seen, XlsxWarningList* warnings,
                       formula::ScopedRenames renames = {}, const core::Json& attributes = core::Json());

// `sheetNames` are the names of xlsxSheetNames; `autofilterRefs` and `parts` hold one entry per sheet.
std::string writeWorkbookXml(const model::Workbook& workbook, std::size_t activeTab,
                             const std::vector<std::string>& sheetNames, const std::vector<std::string>& autofilterRefs,
                             const std::vector<XlsxSheetParts>& parts, XlsxWarningList* warnings,
                             const formula::ReferenceRenames* renames = nullptr);
// `kept` are the relationships to the parts kept from the workbook's file (kept_parts.h), after the
// workbook's own.
std::string writeWorkbookRelsXml(std::size_t sheetCount, bool hasSharedStrings,
                                 const std::vector<XlsxRelationship>& kept = {});

}  // namespace brivane::io
