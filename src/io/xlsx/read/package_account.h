// The closed account of a package: the relationships from the package root, the workbook part and
// each sheet read, each taken for what its type is (content_account.h). A part a relationship reaches
// whose type holds content the import leaves out is recorded with its warning, and so are the charts,
// images and other content below it; a part no relationship reaches is nothing a reader sees. Drawings
// are taken for what they hold: one without an anchor holds nothing, and a VML drawing of notes alone
// is the notes' own, while its buttons, check boxes and other shapes are content.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"

namespace brivane::io {

class PackageAccount {
 public:
  PackageAccount(ZipPackage& package, XlsxWarningList& warnings) : package_(&package), warnings_(&warnings) {}
  // The package root's relationships but the workbook's.
  void accountRoot();
  // The workbook part's relationships but its styles, strings and theme and those its sheet elements
  // name (`sheetIds`: a sheet is read or left out whole, whatever its relationship's type says).
  void accountWorkbook(std::string_view workbookPath, const std::unordered_set<std::string>& sheetIds);
  // A sheet's relationships but its tables' and notes'; records name the sheet.
  void accountSheet(std::string_view sheetName, std::string_view sheetPath);

 private:
  void accountRelationships(std::string_view sourcePath, std::string_view sheetName,
                            const std::unordered_set<std::string>& sheetIds);
  void leaveOut(LeftOut::Kind kind, std::string_view sheetName, const std::string& path, const std::string& warning);
  // The content of kinds the import names below a part left out.
  void accountBelow(const std::string& path, std::string_view sheetName);
  void accountDrawing(std::string_view sheetName, const std::string& path);
  void accountVmlDrawing(std::string_view sheetName, const std::string& path);
  bool firstVisit(std::string_view path);

  ZipPackage* package_;
  XlsxWarningList* warnings_;
  std::unordered_set<std::string> visited_;  // parts whose relationships were walked, as entries compare
};

// The children of the workbook element, and the entries of its extension list, that hold content the
// import does not read: each kind with its warning and record.
void accountWorkbookElement(const XmlNode& root, XlsxWarningList& warnings);

}  // namespace brivane::io
