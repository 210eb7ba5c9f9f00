// A cell canvas that writes down what the cell pass asks of it, one line per call, with positions taken
// from the grid's first lines, so that two grids of the same cells can be compared whatever their origin.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "model/a1.h"
#include "render/cell/cell_canvas.h"
#include "render/cell/cell_grid.h"

namespace brivane::render::testing {

class RecordingCanvas final : public CellCanvas {
 public:
  // `decorations` only sets what drawsDecorations() answers; drawDecoration() records its call
  // either way.
  explicit RecordingCanvas(const CellGrid& grid, bool decorations = true) : grid_(grid), decorations_(decorations) {}

  std::vector<std::string> calls;

  bool drawsDecorations() const override { return decorations_; }
  std::uint32_t defaultTextColour() const override { return 0xff123456; }

  void beginGround(juce::Rectangle<float> clip) override { calls.push_back("begin " + box(clip)); }
  void endGround() override { calls.push_back("end"); }
  void fillRect(juce::Rectangle<float> r, std::uint32_t colour) override {
    calls.push_back("fill " + box(r) + " " + hex(colour));
  }
  void hideInnerGridLines(juce::Rectangle<float> r) override { calls.push_back("hide " + box(r)); }
  void drawCellGridLines(juce::Rectangle<float> r) override { calls.push_back("lines " + box(r)); }
  // Only which parts are present is written, not their values: two fills of different colours give
  // the same line.
  void drawDecoration(juce::Rectangle<float> r, const CfDecoration& d) override {
    calls.push_back("decoration " + box(r) + (d.fill ? " fill" : "") + (d.border ? " outline" : "") +
                    (d.dataBar ? " bar" : "") + (d.icon ? " icon" : ""));
  }
  // "border h 2 0 style 4 ff0000 A2": line 2 of the horizontal ones, along column 0, won by A2's side.
  void drawBorder(const BorderSegment& s, std::size_t owner) override {
    // `owner` is an index into the grid's cells, so the canvas must be given the grid that the
    // pass walks; at() throws if the index is out of range.
    const PlacedCell& cell = grid_.cells.at(owner);
    calls.push_back(std::string("border ") + (s.horizontal ? "h " : "v ") + std::to_string(s.line) + " " +
                    std::to_string(s.cell) + " style " + std::to_string(s.side.style) + " " + hex(s.side.colour) +
                    " " + core::columnLetters(cell.col) + std::to_string(cell.row));
  }
  void endBorders() override { calls.push_back("borders done"); }
  // The flags and the general value are appended only when set, so a plain request ends at its
  // visible box. vAlign is not written: requests that differ only there record the same line.
  void drawText(CellTextRequest request, juce::Rectangle<float> visible) override {
    calls.push_back("text " + request.text.str() + " in " + box(request.rect) + " left " + number(request.overflowLeft) +
                    " right " + number(request.overflowRight) + " turned " + std::to_string(request.rotation) +
                    " align " + std::to_string(request.hAlign) + " " + hex(request.colour) + " shows " + box(visible) +
                    (request.shrink ? " shrink" : "") + (request.bold ? " bold" : "") +
                    (request.general ? " general " + number(*request.general) : ""));
  }

  // The calls that start with `kind`, in order.
  std::vector<std::string> only(const std::string& kind) const {
    // This is a plain prefix match: "border" also finds "borders done", while "border " with its
    // space finds the segments alone.
    std::vector<std::string> found;
    for (const std::string& call : calls) {
      if (call.compare(0, kind.size(), kind) == 0) found.push_back(call);
    }
    return found;
  }

 private:
  static std::string number(double value) {
    char buffer[32];
    // %g keeps six significant digits and drops trailing zeros, so 64.0 gives "64" and tiny
    // rounding differences between two grids vanish.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
  }
  static std::string hex(std::uint32_t colour) {
    char buffer[16];
    // The mask drops the alpha byte: 0xffff0000 is written as "ff0000", and colours that differ
    // only in alpha read alike.
    std::snprintf(buffer, sizeof buffer, "%06x", colour & 0xffffffu);
    return buffer;
  }
  std::string box(juce::Rectangle<float> r) const {
    // Only the corner is shifted, not the size: with first lines at 46 and 21, a 64 by 20 box at
    // 110, 41 becomes "64,20 64x20". A grid without lines on an axis keeps that axis's position as
    // given.
    const double x0 = grid_.columnLines.empty() ? 0 : grid_.columnLines.front();
    const double y0 = grid_.rowLines.empty() ? 0 : grid_.rowLines.front();
    return number(r.getX() - x0) + "," + number(r.getY() - y0) + " " + number(r.getWidth()) + "x" +
           number(r.getHeight());
  }

  // Held by reference, so the grid must outlive the canvas; each call reads its lines and cells as
  // they stand at that moment.
  const CellGrid& grid_;
  bool decorations_;
};

}  // namespace brivane::render::testing
