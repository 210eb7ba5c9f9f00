// Saving a workbook as a plain XML data document: a root named after the workbook, one element per
// written row named after its sheet, one element per cell named after its column's header.
// Only cell values are written; formulas, styles and the other workbook features are not.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/common/left_out.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace brivane::io {

struct XmlExport {
  std::string xml;  // the whole file, UTF-8
  std::vector<std::string> warnings;
  std::vector<LeftOut> leftOut;  // what the file leaves out: sheets not written, formulas, characters
};

// Never fails; an empty document gets a warning. With `sheetId` only the sheet of that id is written
// (none when the workbook has no such sheet).
XmlExport exportXml(const model::Workbook& workbook, const std::optional<std::string>& sheetId = std::nullopt);

// A valid element name made from a text: outer blanks trimmed (and a known file extension when
// asked), every character other than letters, digits, '_', '-' and '.' as '_', a '_' in front of a
// name that would not start with a letter or '_' or that starts with "xml". The fallback when nothing
// usable is left.
std::string xmlElementName(std::string_view text, std::string_view fallback, bool stripExtension);

// The text written for a cell; empty for a cell that writes nothing.
std::string cellXmlText(const model::Cell& cell, const model::Sheet& sheet);

std::string exportValueText(const model::CellValue& value);
std::string exportDateText(double serial);
// A plain decimal number in fixed or scientific notation, blanks around it allowed.
std::optional<double> parseExportNumber(std::string_view text);

}  // namespace brivane::io
