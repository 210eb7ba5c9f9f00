// The function names of the XLSX formula form that differ from the engine's: the names the file form
// writes behind a prefix ("_xlfn." for functions newer than the file format, "_xlfn._xlws." for two of
// them), and the newer names under which the file form writes functions the engine has by an older
// name (STDEV.S for STDEV). One table serves reading and writing.
#pragma once

#include <string_view>

namespace brivane::formula {

struct FileFunctionName {
  std::string_view name;    // as the file form writes it after its prefix
  std::string_view prefix;  // "_xlfn." or "_xlfn._xlws."
  // For a newer name of a function the engine has: the engine's (English) name of it, which is what
  // every reader reads; empty otherwise. Such a name always holds a dot.
  std::string_view engineName = {};
};

// The row of a name written without its prefix (exact, upper case); null for a name the file form
// writes as it is.
const FileFunctionName* findFileFunctionName(std::string_view name);

// The prefix the file form writes before the (English, upper-case) name; empty when none.
std::string_view fileFunctionPrefix(std::string_view name);

}  // namespace brivane::formula
