// The parts a workbook kept from its file that stand alone (custom document properties, custom XML
// data, with their own relationships parts), written back byte for byte under their names, with the
// relationships that reach them from the package and from the workbook part and their content types.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "io/xlsx/package/zip_writer.h"
#include "io/xlsx/warning_list.h"
#include "model/workbook.h"

namespace brivane::io {

// A relationship to write: its Type and its Target, relative to the part that holds it.
struct XlsxRelationship {
  std::string type;
  std::string target;
};

struct XlsxKeptParts {
  std::vector<XlsxPart> parts;
  std::vector<std::pair<std::string, std::string>> contentTypeOverrides;  // part name (with "/"), type
  std::vector<XlsxRelationship> packageRelationships;
  std::vector<XlsxRelationship> workbookRelationships;  // from xl/workbook.xml
};

// What the workbook's keptParts member holds that can be written: a part whose name is taken, or
// whose data or content type does not read, is left out with a warning, and so is a relationship to
// a part not written.
XlsxKeptParts writeKeptParts(const model::Workbook& workbook, XlsxWarningList* warnings);

}  // namespace brivane::io
