// The print path shared by render, convert and new: a workbook to a paged PDF (one sheet or every
// visible sheet) or a sheet to a PNG image, chosen by the target's extension.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/args.h"

namespace brivane::edit {
class Session;
}
namespace brivane::model {
class Sheet;
}

namespace brivane::cli {

// A PDF never holds more pages than this; a larger print is refused before anything is written.
inline constexpr long long kMaxPdfPages = 100'000;
// Nor more chart image pixels than this, over all its pages.
inline constexpr std::uint64_t kMaxChartRasterPixels = 200'000'000;

// The extension, in any letter case, is ".pdf" or ".png".
bool isRenderTarget(std::string_view path);
// Prints to the path by its extension; the exit code.
int renderToFile(edit::Session& session, std::string_view path, const ParsedArgs& args);
// The sheet of that name (trimmed, any letter case); null after printing the error when there is none.
model::Sheet* resolveSheet(edit::Session& session, const std::string& name);

}  // namespace brivane::cli
