// What the export writes beside each worksheet (notes, tables, their relationships and page setup)
// and the sheet rules texts placed inside it. Notes, tables, page setup and the sheet rules are not
// exported yet: the writers below give empty records, so every worksheet gets the default margins
// and no part of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/local_time.h"
#include "io/xlsx/zip_package.h"
#include "model/sheet.h"

namespace brivane::io {

class XlsxStyles;
class XlsxWarningList;

// Numbers of the table and comments parts, counted across the workbook.
struct XlsxPartCounters {
  std::int32_t nextTable = 1;
  std::int32_t nextComments = 1;
};

struct XlsxSheetParts {
  std::vector<XlsxPart> parts;  // the sheet's own parts, in order
  std::vector<std::pair<std::string, std::string>> contentTypeOverrides;  // part name (with "/"), type
  std::string rels;  // the sheet's relationships part; empty when it has none
  bool hasVml = false;
  std::string sheetPr;
  std::string pageSetupXml;
  std::string legacyDrawing;
  std::string tableParts;
  std::vector<std::string> tableRanges;
  std::optional<std::string> printArea;
  std::optional<std::string> printTitles;
};

XlsxSheetParts writeXlsxSheetParts(const model::Sheet& sheet, XlsxPartCounters& counters, XlsxWarningList* warnings);

// A sheet's autofilter, conditional formatting and data validation elements.
struct SheetRulesXml {
  std::string autofilter;
  std::string conditionalFormatting;
  std::string dataValidations;
};

SheetRulesXml writeXlsxSheetRules(const model::Sheet& sheet, XlsxStyles& styles, XlsxWarningList* warnings,
                                  const std::function<core::LocalTime()>& clock);

}  // namespace brivane::io
