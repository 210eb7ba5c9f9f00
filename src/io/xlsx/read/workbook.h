// The XLSX import driver: a package checked to be a spreadsheet, its workbook part (where the package's
// root relationships say, else xl/workbook.xml) and relationships, shared strings, theme and styles,
// every worksheet with its parts, the defined names and the active sheet. Only a package that is no
// usable workbook, or a sheet over the cell limit, fails the import; everything else left behind becomes
// a Spanish warning, and the content the file holds that the workbook lacks is also listed as left out.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "io/common/file_formats.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/read/alternate_content.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace brivane::io {

// The workbook of an .xlsx file with its warnings (first-raised order, each once), or the reason the
// file is not a usable workbook. A workbook name of "Importado.xlsx" becomes the file's name.
core::Result<ImportedWorkbook> importXlsx(const std::filesystem::path& path, XlsxImportOptions options);

// The relationships of the workbook part, targets resolved to package paths.
struct WorkbookRels {
  std::map<std::string, std::string> targetsById;
  std::map<std::string, std::string> typesById;  // each relationship's Type
  std::string stylesPath;
  std::string sharedStringsPath;
  std::string themePath;
};

core::Result<ImportedWorkbook> readWorkbookPackage(ZipPackage& package, const XlsxImportOptions& options);

// The relationships of the workbook part at `workbookPath`, from the tree of its relationships part.
WorkbookRels readWorkbookRels(const XmlNode& root, std::string_view workbookPath = "xl/workbook.xml");
// A print area or print title rows set on the sheet's page setup; true when the name is one of those two.
// The name may hold several references: the first range of a print area and the row span of print
// titles are kept wherever they stand (an area with its sheet when it names another sheet, which prints
// the used range with a warning); further areas, title columns and title rows past the ten the
// page setup repeats are named in `leftOut` (when given).
// `workbook` holds the sheet (null for a sheet alone), through which an area's sheet is found.
bool readXlsxDefinedNames(model::Sheet& sheet, std::string_view name, std::string_view text,
                          std::vector<std::string>* leftOut = nullptr, const model::Workbook* workbook = nullptr);
// The workbook part's settings the workbook keeps among its extra members: the workbook's protection
// (its structure lock and password hash) and its calculation settings; a warning says that iteration
// and precision as displayed are not done here. The other settings elements are kept once the sheets
// are read (workbook_settings.h), and the package's properties beside them (read/document_parts.h).
void readWorkbookSettings(const ChosenElements& elements, model::Workbook& workbook, XlsxWarningList& warnings);
// The attribute through parseLooseInt, or the fallback when it is absent.
std::int32_t intAttribute(const XmlNode& element, std::string_view name, std::int32_t fallback);

}  // namespace brivane::io
