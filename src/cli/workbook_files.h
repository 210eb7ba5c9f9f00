// The command line's side of opening and saving: the path checks, the fixed open settings (import
// limits) and save settings (writer options) every command uses, and the extension text of a path.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/args.h"
#include "core/result.h"
#include "edit/session.h"
#include "io/common/file_formats.h"

namespace brivane::cli {

struct OpenedFile {
  std::unique_ptr<edit::Session> session;
  std::vector<std::string> warnings;
  std::string format;  // ".brivane", ".json", ".xlsx", ".csv", ".tsv" or ".xml"
  bool dataFile = false;  // a data table (CSV, TSV or XML) read into a new workbook
  std::vector<io::LeftOut> leftOut{};  // what of the file the import left out
};

// The path is used as the bytes given; messages and the session's name repeat it as typed. Without
// recalculate, the caller recalculates the workbook itself before it reads any formula's value.
core::Result<OpenedFile> openWorkbook(std::string_view path, bool recalculate = true);
// The input a save may replace, and the hint that ends a refusal to replace it.
struct SaveOverInput {
  std::string_view input;
  std::string_view hint;
};

// The writer's warnings are printed; the error text is returned, not printed. With `onlySheet` (a sheet
// id) a format that writes every sheet (.xml) writes that one alone. With `overInput` and a path that is
// that input, a writer that cuts or leaves out anything refuses the save (unsavedContent) before the file
// is replaced, and the input stays as it was.
std::optional<std::string> saveWorkbook(edit::Session& session, std::string_view path,
                                        const std::optional<std::string>& onlySheet = std::nullopt,
                                        const std::optional<SaveOverInput>& overInput = std::nullopt);
void printWarnings(const OpenedFile& opened);
// What a command that reads a workbook does first: open it, print its load warnings and fix the clock
// of "--now". The opened file, or the exit code once the failing step has printed its message.
std::variant<OpenedFile, int> openForCommand(std::string_view path, const ParsedArgs& args);

// Why saving the opened input to `target` would lose part of the input file, or nothing when it is
// safe: the target is the input itself, and the import left out content of the file (each kind named,
// with the sheets or parts it was in). `hint` ends the text.
std::optional<std::string> unsafeTarget(const OpenedFile& opened, std::string_view input, std::string_view target,
                                        std::string_view hint);
// The refusal of a save over `input` whose writer would cut or leave out what the records name, in the
// words of unsafeTarget.
std::string unsavedContent(const std::vector<io::LeftOut>& leftOut, std::string_view input, std::string_view hint);

// The file name's extension with its dot, A-Z lower-cased; empty when it has none.
std::string lowerExtension(const std::filesystem::path& path);

}  // namespace brivane::cli
