// Cell decorations: the colour texts of conditional formats, and the decorations conditional formats add
// to a cell (fill, outline, data bar, icon). Pixels with y down; colours are ARGB.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "model/cell_look.h"
#include "render/cell/cell_borders.h"

namespace brivane::edit {
struct CfResult;
}

namespace brivane::render {

// A colour text read by model::parseColour, made opaque; anything else is no colour.
std::optional<std::uint32_t> parseHexColour(std::string_view text);

struct CfDecorationBar {
  double value = 0;  // length as a fraction of the cell
  std::string colour;
  bool gradient = false;
  bool negative = false;
  bool centred = false;
  std::string negativeColour;
};

struct CfDecorationIcon {
  std::string setName;
  std::int32_t index = 0;  // 0 for the best value
  std::int32_t count = 0;
};

// What conditional formats add to one cell, with the look's own solid fill.
struct CfDecoration {
  std::optional<std::uint32_t> fill;
  std::optional<BorderSide> border;
  std::optional<CfDecorationBar> dataBar;
  std::optional<CfDecorationIcon> icon;
  bool empty() const { return !fill && !border && !dataBar && !icon; }
};

enum class IconKind : std::int32_t { Arrows5 = 0, Arrows3, TrafficLights, Symbols, Flags, Ratings, Unknown };

CfDecoration cfDecorationFor(const model::CellLook& look, const edit::CfResult* cf);
void paintCfDecoration(juce::Graphics& g, juce::Rectangle<float> rect, const CfDecoration& decoration, float zoom);
void paintDataBar(juce::Graphics& g, juce::Rectangle<float> rect, const CfDecorationBar& bar);
IconKind iconSetKind(std::string_view name, std::int32_t count);
// The square an icon takes in a cell: at most 16 and at least 8 pixels at zoom 1, 2 pixels from the left.
juce::Rectangle<float> cfIconRect(juce::Rectangle<float> cell, float zoom);
void paintCfIcon(juce::Graphics& g, juce::Rectangle<float> rect, IconKind kind, std::int32_t index);
// Fully transparent for an index outside the set.
juce::Colour iconColour(IconKind kind, std::int32_t index);

}  // namespace brivane::render
