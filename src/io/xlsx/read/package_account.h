// The closed account of a package, taken once every reader has run: the relationships from the package
// root down, through every part a reader read (the workbook, its sheets, their tables and notes...).
// A part a reader took is read (read_ledger.h); any other part a relationship reaches is taken for
// what it holds: a drawing by its content, whatever the relationship's type says, and otherwise by its
// type (content_account.h): a setting or data rebuilt on saving passes, and whatever else is content
// left out with its warning and record, as are the charts, images and other content below it. A part
// no relationship reaches is nothing a reader sees. Drawings are taken for what they hold: one without
// an anchor holds nothing, and a VML drawing of notes alone is the notes' own, while its buttons, check
// boxes and other shapes, and what its own relationships reach (a note filled with a picture), are content.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "io/xlsx/package/part_names.h"
#include "io/xlsx/package/zip_reader.h"
#include "io/xlsx/read/alternate_content.h"
#include "io/xlsx/read/left_out_parts.h"
#include "io/xlsx/read/read_ledger.h"
#include "io/xlsx/warning_list.h"
#include "io/xml/node.h"

namespace brivane::io {

class PackageAccount {
 public:
  PackageAccount(ZipPackage& package, const ReadLedger& ledger, XlsxWarningList& warnings)
      : package_(&package), ledger_(&ledger), warnings_(&warnings) {}
  // Walks the package from its root relationships and from the workbook part at `workbookPath` (which
  // the import may have found without them). Root relationships that could not be used (`rootFault`)
  // are recorded as left out when the package holds parts the walk did not reach, which they may name.
  void account(std::string_view workbookPath, std::optional<PartFault> rootFault);

 private:
  // The relationships of a part reached, each part they name taken for what it is; a part a reader
  // read is walked in its turn.
  void accountRelationships(std::string_view sourcePath, std::string_view sheetName);
  // A part no reader took.
  void accountUnread(const PackageRelationship& rel, std::string_view sheetName);
  void leaveOut(LeftOut::Kind kind, std::string_view sheetName, const std::string& path, const std::string& warning);
  // The content of kinds the import names below a part left out.
  void accountBelow(const std::string& path, std::string_view sheetName);
  void accountDrawing(std::string_view sheetName, const std::string& path);
  void accountVmlDrawing(std::string_view sheetName, const std::string& path);
  bool firstVisit(std::string_view path);
  // The relationships of a part that name parts (those a reader read, else its relationships part's),
  // each target noted as reached.
  std::vector<PackageRelationship> partRelationships(std::string_view partPath);
  // Whether the package holds a part, besides the content types and relationships parts, that no
  // relationship the walk met names.
  bool partsNotReached() const;

  ZipPackage* package_;
  const ReadLedger* ledger_;
  XlsxWarningList* warnings_;
  std::unordered_set<std::string> visited_;  // parts whose relationships were walked, as entries compare
  std::unordered_set<std::string> reached_;  // parts a relationship names, as entries compare
  std::deque<std::pair<std::string, std::string>> pending_;  // parts read whose relationships are to walk, with their sheet
};

// The children of the workbook element as the readers take them (alternate content by the branch it
// takes), and the entries of its extension list, that hold content the import does not read: each
// kind with its warning and record. A second one of an element read once, and what alternate content
// with no branch to take holds where the lists name it read, is content not read.
void accountWorkbookElement(const ChosenElements& elements, XlsxWarningList& warnings);

}  // namespace brivane::io
