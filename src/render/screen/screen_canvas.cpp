// The screen's cell canvas.
#include "render/screen/screen_canvas.h"

#include <algorithm>

namespace brivane::render {
namespace {

constexpr std::uint32_t kDefaultTextColour = 0xff201f1e;

// Grid lines on screen lie on whole pixels.
std::int32_t edge(const std::vector<double>& lines, std::size_t at) { return static_cast<std::int32_t>(lines[at]); }

}  // namespace

std::uint32_t GraphicsCellCanvas::defaultTextColour() const { return kDefaultTextColour; }

void GraphicsCellCanvas::fillRect(juce::Rectangle<float> r, std::uint32_t colour) {
  g_.setColour(juce::Colour(colour));
  g_.fillRect(r);
}

void GraphicsCellCanvas::hideInnerGridLines(juce::Rectangle<float> box) {
  // The range's right and bottom grid lines, its last pixel column and row, stay.
  g_.setColour(juce::Colours::white);
  g_.fillRect(box.getX(), box.getY(), std::max(0.0f, box.getWidth() - 1), std::max(0.0f, box.getHeight() - 1));
}

void GraphicsCellCanvas::drawDecoration(juce::Rectangle<float> box, const CfDecoration& decoration) {
  paintCfDecoration(g_, box, decoration, grid_.zoom);
}

void GraphicsCellCanvas::drawBorder(const BorderSegment& s, std::size_t) {
  const std::vector<double>& along = s.horizontal ? grid_.columnLines : grid_.rowLines;
  const std::vector<double>& across = s.horizontal ? grid_.rowLines : grid_.columnLines;
  drawBorderSegment(g_, s.horizontal, edge(along, s.cell), edge(along, s.cell + 1), edge(across, s.line), s.side,
                    grid_.zoom);
}

void GraphicsCellCanvas::drawText(CellTextRequest request, juce::Rectangle<float>) {
  if (collected_ != nullptr) collected_->push_back(request.text.str());
  // Laid out through the pane's window rather than the cell's: one layout then serves every cell with
  // the same request, and the pane's clip cuts the text as the cell's would.
  texts_.drawCellText(g_, std::move(request), window_);
}

}  // namespace brivane::render
