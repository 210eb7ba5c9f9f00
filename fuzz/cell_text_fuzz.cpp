// Cell text layout on arbitrary text and settings: 12 bytes choose the size, box, zoom, alignments,
// wrapping, number flag, indent and rotation; the rest is the text. Every layout must come back with
// coordinates limited to +-1e7 (or NaN), wrapped lines must fit their room unless they hold one
// character, wrapping must keep every non-space character in order, and the widths used for line
// breaking must equal full measurements. The text also goes to the colour reader: what it reads is opaque
// and reads again from its "#RRGGBB" text, and "#rgb" and "#rrggbb" always read as their digits say.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.h"
#include "core/utf.h"
#include "fuzz_require.h"
#include "layout/font_cache.h"
#include "render/cell/cell_decorations.h"
#include "render/cell/cell_text_layout.h"

using brivane::fuzz::require;
namespace render = brivane::render;

namespace {

bool limited(float value) { return std::isnan(value) || std::abs(value) <= 1.0e7f; }

// The colour "#rgb" or "#rrggbb" stands for, by the digits alone; none for any other text.
std::optional<std::uint32_t> plainColour(std::string_view text) {
  if ((text.size() != 4 && text.size() != 7) || text[0] != '#') return std::nullopt;
  std::string digits;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    digits.append(text.size() == 4 ? 2 : 1, text[i]);
  }
  return 0xff000000u | static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
}

std::u32string withoutSpaces(const render::CodePoints& text) {
  std::u32string out;
  for (const auto c : text) {
    const auto point = static_cast<std::uint32_t>(c);
    if (!brivane::core::isUnicodeSpace(point) && c != render::kLineFeed && c != render::kReturn) out.push_back(point);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12 || size > 4096 + 12) return 0;
  static brivane::layout::FontCache fonts = brivane::layout::makeFontCache();
  const double sizes[] = {11, 0, -1, 1e308, 6.5, 72, 400, std::nan("")};
  const float widths[] = {64, 0, 1, 7, 30, 300, 1e30f, INFINITY, -5, NAN};

  render::CellTextRequest request;
  request.size = sizes[data[0] % 8];
  request.rect = {static_cast<float>(data[1]) - 128, 10, widths[data[2] % 10], static_cast<float>(data[3])};
  request.zoom = data[4] % 8 == 0 ? 0.0f : static_cast<float>(data[4] % 8) / 2;
  request.hAlign = data[5] % 4;
  request.vAlign = (data[5] / 4) % 4;
  request.wrap = (data[6] & 1) != 0;
  request.isNumber = (data[6] & 2) != 0;
  request.bold = (data[6] & 4) != 0;
  request.italic = (data[6] & 8) != 0;
  request.family = (data[6] & 16) != 0 ? "Times New Roman" : "";
  request.indent = data[7];
  const std::int32_t rotations[] = {0, 0, 0, 255, 90, -90, 45, -1000, 100000};
  request.rotation = rotations[data[8] % 9];
  request.overflowLeft = static_cast<float>(data[9]);
  request.overflowRight = static_cast<float>(data[10]) * 1e36f;
  request.text = std::string(reinterpret_cast<const char*>(data + 12), size - 12);

  const render::CellTextLayout layout = render::layoutCellText(fonts, request);
  for (const render::TextLine& line : layout.lines) {
    for (const float value : {line.x, line.y, line.width, line.height, line.baseline}) {
      require(limited(value), "line coordinate beyond the layout range");
    }
  }
  for (const float value : {layout.inkBounds.getX(), layout.inkBounds.getY(), layout.inkBounds.getWidth(),
                            layout.inkBounds.getHeight(), layout.centreX, layout.centreY}) {
    require(limited(value), "block coordinate beyond the layout range");
  }

  // Wrapping on its own, with the layout's font and a width from the settings.
  const juce::Font font = fonts.getFont(request.family, request.size, request.bold, request.italic);
  const float width = static_cast<float>(data[11]) * (data[11] > 200 ? 1000.0f : 1.0f);
  const juce::String text = juce::String::fromUTF8(brivane::core::repairUtf8(request.text).c_str());
  const render::CodePoints points = render::codePointsOf(text);
  render::CodePoints joined;
  for (const juce::String& line : render::wrapText(text, font, width)) {
    const render::CodePoints linePoints = render::codePointsOf(line);
    require(linePoints.size() <= 1 || render::measureTextWidth(font, line) <= width, "wrapped line wider than its room");
    joined += linePoints;
  }
  require(withoutSpaces(joined) == withoutSpaces(points), "wrapping lost or reordered characters");

  // Pieces are asked for by the byte offsets where their characters start.
  const std::string utf8 = text.toStdString();
  const render::DrawnText drawn(utf8);
  std::vector<std::size_t> starts{0};
  for (std::size_t at = 0; at < drawn.size();) {
    drawn.next(at);
    starts.push_back(at);
  }
  require(starts.size() == points.size() + 1, "the drawn text's characters differ from JUCE's");
  render::LineGlyphs glyphs(font);
  render::PieceWidths pieces(glyphs, drawn);
  for (std::size_t begin = 0; begin < points.size(); begin += 1 + points.size() / 8) {
    for (std::size_t end = begin; end <= points.size(); end += 1 + points.size() / 16) {
      require(pieces.width(starts[begin], starts[end]) ==
                  render::measureTextWidth(font, render::stringOf(points, begin, end)),
              "piece width differs from a full measurement");
    }
  }

  const std::optional<std::uint32_t> colour = render::parseHexColour(request.text);
  if (colour) {
    require((*colour >> 24) == 0xff, "colour not opaque");
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(*colour & 0xffffffu));
    require(render::parseHexColour(hex) == colour, "colour does not read again from its text");
  }
  if (const std::optional<std::uint32_t> plain = plainColour(request.text)) {
    require(colour == plain, "a plain colour text read wrongly");
  }
  return 0;
}
