// A cell range of one sheet as a PNG file that looks like the grid on screen: the grid painter paints the
// range onto a software image sized by the grid geometry, and libpng encodes it straight into a file beside
// the target that then replaces it. Images are limited to 32768 pixels a side, 100,000,000 pixels and
// 16,777,216 visible cells; failures carry Spanish messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <juce_graphics/juce_graphics.h>

#include "core/result.h"
#include "layout/font_cache.h"
#include "model/a1.h"

namespace brivane::edit {
class Session;
}
namespace brivane::model {
class Sheet;
}

namespace brivane::render {

struct PngExportOptions {
  std::optional<core::Range> range;  // absent: the sheet's used range
  double scale = 1;                  // limited to 0.1..4
  bool headings = false;
  std::optional<bool> gridlines;     // absent: the sheet's own setting
};

struct PngExportInfo {
  core::Range range;  // the range painted, ordered, whole rows and columns cut to the used range
  double scale = 1;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

inline constexpr double kMaxImageSide = 32768;
inline constexpr double kMaxImagePixels = 100'000'000;
inline constexpr double kMaxImageCells = 16'777'216;

// The range as its first and last cells, "A1:A1" for one cell and "A1:XFD1048575" for a whole sheet, as
// the image's messages and summary name it. The range must lie in the sheet.
std::string imageRangeText(const core::Range& range);

// Non-finite or 0 gives 1; otherwise limited to 0.1..4.
double clampImageScale(double scale);

// An empty sheet id means the session's active sheet.
core::Result<PngExportInfo> exportPng(edit::Session& session, std::string_view sheetId, std::string_view path,
                                      const PngExportOptions& options);
core::Result<juce::Image> renderRangeImage(edit::Session& session, const model::Sheet& sheet,
                                           const PngExportOptions& options, layout::FontCache& fonts,
                                           PngExportInfo* info);

}  // namespace brivane::render
