#include "cli/workbook_files.h"

#include <algorithm>
#include <system_error>

#include "cli/output.h"
#include "core/ascii.h"
#include "io/open_save.h"
#include "model/date_serial.h"

namespace brivane::cli {
namespace {

io::OpenOptions commandLineOpenOptions() {
  io::OpenOptions options;
  options.limits = io::DataImportLimits{io::kMaxSheetCells, 1'048'576, 1'024, 50};
  options.xlsxMaxCells = io::kMaxSheetCells;
  options.xmlWholeFileMaxBytes = 4'194'304;
  return options;
}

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
  for (const char c : name) text += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return quoted ? text + "'" : text;
}

// What the import left out, grouped by kind as the file names it: "its sheets 'A', 'B' and its part
// xl/styles.xml". Each group names at most ten, so that a file that lost thousands gives one readable line.
std::string leftOutText(const std::vector<io::LeftOut>& leftOut) {
  constexpr std::size_t kNamed = 10;
  struct Group {
    io::LeftOut::Kind kind;
    const char* one;
    const char* many;
    bool quoted;
  };
  constexpr Group kGroups[] = {{io::LeftOut::Kind::Sheet, "its sheet ", "its sheets ", true},
                               {io::LeftOut::Kind::SheetContent, "part of its sheet ", "part of its sheets ", true},
                               {io::LeftOut::Kind::Part, "its part ", "its parts ", false}};
  std::vector<std::string> groups;
  for (const Group& group : kGroups) {
    std::vector<std::string_view> names;
    for (const io::LeftOut& item : leftOut) {
      if (item.kind == group.kind) names.push_back(item.name);
    }
    if (names.empty()) continue;
    std::string text = names.size() == 1 ? group.one : group.many;
    for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) {
      if (i > 0) text += ", ";
      text += shownName(names[i], group.quoted);
    }
    if (names.size() > kNamed) text += " and " + std::to_string(names.size() - kNamed) + " more";
    groups.push_back(std::move(text));
  }
  std::string text;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i > 0) text += i + 1 == groups.size() ? " and " : ", ";
    text += groups[i];
  }
  return text;
}

}  // namespace

core::Result<OpenedFile> openWorkbook(std::string_view path, bool recalculate) {
  using R = core::Result<OpenedFile>;
  const std::filesystem::path target{std::string(path)};
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(target, ec);
  if (ec || !std::filesystem::exists(status)) return R::failure("file not found: " + std::string(path));
  if (!std::filesystem::is_regular_file(status)) return R::failure("not a file: " + std::string(path));

  io::OpenOptions options = commandLineOpenOptions();
  options.recalculate = recalculate;
  auto opened = io::openWorkbookFile(target, options);
  if (!opened.ok()) return R::failure(std::move(opened).message());
  io::OpenedWorkbook& workbook = opened.value();
  return R::success(OpenedFile{std::move(workbook.session), std::move(workbook.warnings),
                               std::string(io::fileFormatExtension(workbook.format)), workbook.imported,
                               std::move(workbook.leftOut)});
}

std::optional<std::string> saveWorkbook(edit::Session& session, std::string_view path,
                                        const std::optional<std::string>& onlySheet) {
  io::SaveOptions options = commandLineSaveOptions();
  options.xmlSheet = onlySheet;
  auto saved = io::saveWorkbookFile(session, std::filesystem::path{std::string(path)}, options);
  if (!saved.ok()) return std::move(saved).message();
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
  printWarnings(opened.value());
  int exitCode = 0;
  if (!args.applyNow(*opened.value().session, exitCode)) return exitCode;
  return std::move(opened).value();
}

bool isImportLimitWarning(std::string_view warning) {
  // The texts of the delimited-text and XML importers when a row, column or table limit cut the data,
  // or an XML limit on depth, repeats, attributes, side branches or the sampled structure left part of it out; of the
  // XLSX importer when a sheet's rules or validations passed their limit.
  return warning.find(" supera el límite de la hoja: se han importado las primeras ") != std::string_view::npos ||
         warning.find(" el límite de una hoja (") != std::string_view::npos ||
         warning.ends_with(" columnas: las sobrantes se han descartado") ||
         warning.ends_with(" tablas: solo se importan las primeras") ||
         warning.ends_with(": las ramas más profundas se han omitido") ||
         warning.ends_with(": se han omitido las repeticiones sobrantes") ||
         warning.ends_with(" atributos: se han omitido los sobrantes") ||
         warning.starts_with("Se ha omitido una rama grande ") ||
         warning.ends_with(" que solo aparecen más adelante no se importan") ||
         warning.ends_with(": las filas siguientes se han importado sin ellos");
}

std::optional<std::string> unsafeTarget(const OpenedFile& opened, std::string_view input, std::string_view target,
                                        std::string_view hint) {
  if (!samePath(target, input)) return std::nullopt;
  if (!opened.leftOut.empty()) {
    const bool one = opened.leftOut.size() == 1;
    return "'" + std::string(input) + "' was not loaded whole: " + leftOutText(opened.leftOut) +
           (one ? " was" : " were") + " left out; " + std::string(hint);
  }
  const bool cutShort = std::any_of(opened.warnings.begin(), opened.warnings.end(),
                                    [](const std::string& w) { return isImportLimitWarning(w); });
  if (cutShort) return "'" + std::string(input) + "' was not loaded whole; " + std::string(hint);
  return std::nullopt;
}

std::string lowerExtension(const std::filesystem::path& path) {
  std::string extension = io::pathText(path.filename().extension());
  for (char& c : extension) c = core::asciiLower(c);
  return extension;
}

}  // namespace brivane::cli
