/*
 * Opens and saves workbooks for the commands under one fixed set of limits and format options, and
 * words the refusals that protect an input file from being overwritten with less than it held.
 * Opening hands back the session together with the import's warnings and its list of left-out
 * content. That list feeds the check before a save over the input; a second check runs inside the
 * save, on what the target format would drop. Both apply only when target and input are the same
 * file, and both build their sentence from the same grouped text. Failures travel as text for the
 * caller to print, except in openForCommand, which prints them and returns an exit code.
 */
#include "cli/workbook_files.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

#include "cli/output.h"
#include "core/ascii.h"
#include "io/open_save.h"
#include "model/date_serial.h"

namespace brivane::cli {
namespace {

io::OpenOptions commandLineOpenOptions() {
  io::OpenOptions options;
  // The values are given by position, so they must stay in the order in which DataImportLimits
  // takes them. The cell limit is the same constant as for xlsx below.
  options.limits = io::DataImportLimits{io::kMaxSheetCells, 1'048'576, 1'024, 50};
  options.xlsxMaxCells = io::kMaxSheetCells;
  options.xmlWholeFileMaxBytes = 4'194'304;
  return options;
}

// Equal text counts as the same path even when no such file exists. Otherwise the file system
// compares the files themselves, so "a.csv" matches "./a.csv" or a link to it. A comparison that
// fails, as with two different paths that do not exist yet, counts as different.
bool samePath(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::error_code ec;
  return std::filesystem::equivalent(std::filesystem::path(std::string(a)), std::filesystem::path(std::string(b)), ec) &&
         !ec;
}

io::SaveOptions commandLineSaveOptions() {
  io::SaveOptions options;
  options.native.jsonIndent = -1;
  options.native.stampModified = true;  // switched off by the session save, which keeps "modifiedAt"
  options.xlsx.clock = model::systemClock();
  options.xlsx.compressionLevel = 6;
  // saveWorkbook changes only xmlSheet and refuseLoss after this, so a CSV is saved with these
  // settings whatever delimiter or encoding the input had.
  options.csv.delimiter = ';';
  options.csv.rawValues = 0;
  options.csv.utf8Bom = true;
  options.csv.crlf = true;
  options.csv.skipHidden = false;
  return options;
}

// A name from the file on the one error line: control characters as blanks.
std::string shownName(std::string_view name, bool quoted) {
  std::string text = quoted ? "'" : "";
  // Where char is signed, the bytes of an accented letter are negative; without the cast they
  // would compare below 0x20 and "é" would come out as two blanks.
  for (const char c : name) text += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return quoted ? text + "'" : text;
}

using Kind = io::LeftOut::Kind;

// How the refusal names each kind of content left out: the sheets and parts by themselves, the rest by
// what they are, with the sheets or parts they were in.
std::string_view kindWords(Kind kind) {
  // Sheet and Part are in the singular because leftOutText adds their "s" by count; the other
  // phrases must read well after "its" as they stand. Without a default label, a compiler can warn
  // when a new kind has no phrase here.
  switch (kind) {
    case Kind::Sheet: return "sheet";
    case Kind::Part: return "part";
    case Kind::Rows: return "rows past the limits";
    case Kind::Columns: return "columns past the limit";
    case Kind::Tables: return "tables past the limit";
    case Kind::DeepBranches: return "elements nested too deep";
    case Kind::Repeats: return "repeated elements past the limit";
    case Kind::SideBranch: return "large branches beside the tables";
    case Kind::LateLists: return "lists past the sampled start";
    case Kind::InheritedFields: return "fields inherited by later rows";
    case Kind::Attributes: return "attributes past the limit";
    case Kind::ConditionalFormats: return "conditional formats";
    case Kind::Validations: return "data validations";
    case Kind::OffGridCells: return "cells past the grid";
    case Kind::Drawings: return "drawings";
    case Kind::Images: return "images";
    case Kind::Charts: return "charts";
    case Kind::Hyperlinks: return "hyperlinks";
    case Kind::Macros: return "macros";
    case Kind::PivotTables: return "pivot tables";
    case Kind::ThreadedComments: return "threaded comments";
    case Kind::ExternalLinks: return "links to other workbooks";
    case Kind::SheetElements: return "sheet elements past the limit";
    case Kind::TableLinks: return "table links to queries or XML maps";
    case Kind::TableDetails: return "table totals and extension data";
    case Kind::Sparklines: return "sparklines";
    case Kind::Slicers: return "slicers and timelines";
    case Kind::Scenarios: return "scenarios";
    case Kind::DataTables: return "what-if data tables";
    case Kind::SharedFormulas: return "shared formulas without their master";
    case Kind::Controls: return "form controls";
    case Kind::EmbeddedObjects: return "embedded objects";
    case Kind::Connections: return "data connections and query tables";
    case Kind::CustomXml: return "custom XML data";
    case Kind::CustomProperties: return "custom document properties";
    case Kind::ProtectedRanges: return "protected ranges";
    case Kind::OtherContent: return "content of kinds not read";
    case Kind::LongTexts: return "text ends past 32,767 characters";
    case Kind::Characters: return "characters the format cannot hold";
    case Kind::DefinedNames: return "defined names the format cannot hold";
    case Kind::UnwrittenTables: return "tables the format cannot hold";
    case Kind::TableHeaders: return "table header values";
    case Kind::RenamedTables: return "INDIRECT texts naming a renamed table";
    case Kind::MergedRanges: return "overlapping merged ranges";
    case Kind::IndirectTexts: return "INDIRECT texts naming a renamed sheet";
    case Kind::Formulas: return "formulas";
    case Kind::UnreadCells: return "cells not read as written";
    case Kind::DocumentMembers: return "members not read";
  }
  return "content";
}

// The distinct names of one group, in the order first met.
class Names {
 public:
  // Only views are stored, so the texts must outlive this object; in leftOutText they belong to
  // the caller's list. An empty name is skipped, since a record need not carry both a sheet and a
  // part.
  void add(std::string_view name) {
    if (!name.empty() && seen_.insert(name).second) order_.push_back(name);
  }
  bool empty() const { return order_.empty(); }
  std::size_t size() const { return order_.size(); }
  // At most ten of them, so that a file that lost thousands gives one readable line: "'A', 'B'" or
  // "p1, p2 and 3 more".
  std::string text(bool quoted) const {
    constexpr std::size_t kNamed = 10;
    std::string text;
    for (std::size_t i = 0; i < order_.size() && i < kNamed; ++i) {
      if (i > 0) text += ", ";
      text += shownName(order_[i], quoted);
    }
    // With 12 distinct names, ten are written out and the text ends in " and 2 more".
    if (order_.size() > kNamed) text += " and " + std::to_string(order_.size() - kNamed) + " more";
    return text;
  }

 private:
  // The vector keeps the order and the set answers whether a name was met before, so thousands of
  // records do not mean a search through the vector for each.
  std::vector<std::string_view> order_;
  std::unordered_set<std::string_view> seen_;
};

// What the import left out, grouped by kind in the order of the kinds: "its sheet 'A', its part
// xl/styles.xml and its hyperlinks in sheet 'B'".
std::string leftOutText(const std::vector<io::LeftOut>& leftOut) {
  std::vector<Kind> kinds;
  for (const io::LeftOut& item : leftOut) {
    if (std::find(kinds.begin(), kinds.end(), item.kind) == kinds.end()) kinds.push_back(item.kind);
  }
  // Sorting by enumerator value makes the order in which LeftOut::Kind declares its kinds the
  // order of the sentence, whatever order the import recorded them in.
  std::sort(kinds.begin(), kinds.end());
  std::string text;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const Kind kind = kinds[k];
    // Fresh for each kind: the whole list is read again, and only the records of this kind add
    // their names.
    Names sheets;
    Names parts;
    for (const io::LeftOut& item : leftOut) {
      if (item.kind != kind) continue;
      sheets.add(item.sheetName);
      parts.add(item.partPath);
    }
    // Of three kinds, the second follows ", " and the third " and ", which gives "its x, its y and
    // its z".
    if (k > 0) text += k + 1 == kinds.size() ? " and " : ", ";
    text += "its ";
    text += kindWords(kind);
    if (kind == Kind::Sheet || kind == Kind::Part) {
      const Names& names = kind == Kind::Sheet ? sheets : parts;
      // The count is of distinct names, so two records of the same sheet still read "sheet 'A'",
      // and two sheets read "sheets 'A', 'B'". Part paths stand without quotes.
      text += (names.size() == 1 ? " " : "s ") + names.text(kind == Kind::Sheet);
      continue;
    }
    if (!sheets.empty()) text += (sheets.size() == 1 ? " in sheet " : " in sheets ") + sheets.text(true);
    if (!parts.empty()) text += " (" + parts.text(false) + ")";
  }
  return text;
}

}  // namespace

core::Result<OpenedFile> openWorkbook(std::string_view path, bool recalculate) {
  using R = core::Result<OpenedFile>;
  const std::filesystem::path target{std::string(path)};
  std::error_code ec;
  // This status follows links, so a link to a regular file can be opened, while a folder or a pipe
  // is refused before the importer sees it. A status that cannot be read is reported as a missing
  // file.
  const std::filesystem::file_status status = std::filesystem::status(target, ec);
  if (ec || !std::filesystem::exists(status)) return R::failure("file not found: " + std::string(path));
  if (!std::filesystem::is_regular_file(status)) return R::failure("not a file: " + std::string(path));

  io::OpenOptions options = commandLineOpenOptions();
  // The recalc command passes false, because it sets its clock first and then runs a full
  // recalculation of its own.
  options.recalculate = recalculate;
  auto opened = io::openWorkbookFile(target, options);
  if (!opened.ok()) return R::failure(std::move(opened).message());
  io::OpenedWorkbook& workbook = opened.value();
  // The members are filled by position. Only the session, the warnings and the left-out list are
  // moved from, so the format and the imported flag can still be read here.
  return R::success(OpenedFile{std::move(workbook.session), std::move(workbook.warnings),
                               std::string(io::fileFormatExtension(workbook.format)), workbook.imported,
                               std::move(workbook.leftOut)});
}

std::optional<std::string> saveWorkbook(edit::Session& session, std::string_view path,
                                        const std::optional<std::string>& onlySheet,
                                        const std::optional<SaveOverInput>& overInput) {
  io::SaveOptions options = commandLineSaveOptions();
  options.xmlSheet = onlySheet;
  // Content that the format cannot hold matters only here: saved elsewhere, the input still has
  // it. The callback holds references, which is sound because it is used within this call, while
  // overInput is alive.
  if (overInput && samePath(path, overInput->input)) {
    options.refuseLoss = [&](const std::vector<io::LeftOut>& leftOut) -> std::optional<std::string> {
      return unsavedContent(leftOut, overInput->input, overInput->hint);
    };
  }
  auto saved = io::saveWorkbookFile(session, std::filesystem::path{std::string(path)}, options);
  if (!saved.ok()) return std::move(saved).message();
  // Reached only after a successful save; on failure the caller gets the error text and prints it.
  for (const std::string& warning : saved.value().warnings) printWarning(warning);
  return std::nullopt;
}

void printWarnings(const OpenedFile& opened) {
  for (const std::string& warning : opened.warnings) printWarning(warning);
}

std::variant<OpenedFile, int> openForCommand(std::string_view path, const ParsedArgs& args) {
  auto opened = openWorkbook(path);
  if (!opened.ok()) {
    printError(opened.message());
    return 1;
  }
  // Printed before the clock is applied, so the warnings appear even when applyNow ends the run.
  printWarnings(opened.value());
  int exitCode = 0;
  if (!args.applyNow(*opened.value().session, exitCode)) return exitCode;
  return std::move(opened).value();
}

std::optional<std::string> unsafeTarget(const OpenedFile& opened, std::string_view input, std::string_view target,
                                        std::string_view hint) {
  // No text means the save may go ahead. The list is tested first, so a file loaded whole costs no
  // file system lookup.
  if (opened.leftOut.empty() || !samePath(target, input)) return std::nullopt;
  // One sheet or one part is named in the singular; every other kind in the plural.
  const io::LeftOut& first = opened.leftOut.front();
  const bool one = opened.leftOut.size() == 1 && (first.kind == Kind::Sheet || first.kind == Kind::Part);
  return "'" + std::string(input) + "' was not loaded whole: " + leftOutText(opened.leftOut) +
         (one ? " was" : " were") + " left out; " + std::string(hint);
}

// The counterpart of unsafeTarget for losses in writing rather than loading. "Would be" fits one
// item or several, so no count is needed.
std::string unsavedContent(const std::vector<io::LeftOut>& leftOut, std::string_view input, std::string_view hint) {
  return "'" + std::string(input) + "' would not be saved whole: " + leftOutText(leftOut) + " would be left out; " +
         std::string(hint);
}

std::string lowerExtension(const std::filesystem::path& path) {
  // Only the last suffix counts, dot included: "Report.v2.PDF" gives ".pdf". A name without a
  // suffix, or one that is just ".pdf", gives an empty text.
  std::string extension = io::pathText(path.filename().extension());
  for (char& c : extension) c = core::asciiLower(c);
  return extension;
}

}  // namespace brivane::cli
