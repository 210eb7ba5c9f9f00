// Cell decorations: colour texts, and what conditional formats add to a cell (fill, outline, data bar,
// icon).
#include "render/cell/cell_decorations.h"

#include <algorithm>
#include <cmath>

#include "core/ascii.h"
#include "edit/cf_visual.h"

namespace brivane::render {
namespace {

// Works out what a conditional format adds to a cell and paints it. cfDecorationFor merges the
// format's result with the cell's own look into a CfDecoration, turning fill and outline texts
// into opaque colours; the data bar keeps its texts until it is painted. paintCfDecoration then
// lays down fill, outline, data bar and icon in that order, so each may cover the ones before.
// Icons go from set name to IconKind, and from kind and index to shape and colour.
std::optional<std::uint32_t> colourOf(const std::optional<std::string>& text) {
  return text ? parseHexColour(*text) : std::nullopt;
}

// A value that is not a JSON string counts as empty text, so the caller needs only one test for
// both cases.
std::string nonEmptyText(const core::Json& value) {
  return value.kind() == core::Json::Kind::String ? value.stringValue() : std::string();
}

constexpr std::uint32_t kGreen = 0xff3c9e47;
constexpr std::uint32_t kAmber = 0xffeaa800;
constexpr std::uint32_t kRed = 0xffd6504c;
constexpr std::uint32_t kRatingOn = 0xff4472c4;
constexpr std::uint32_t kRatingOff = 0xffd6dce4;

// Unknown also yields 3, so callers must rule it out before trusting the count.
std::int32_t iconCount(IconKind kind) { return kind == IconKind::Arrows5 || kind == IconKind::Ratings ? 5 : 3; }

void fillIconCircle(juce::Graphics& g, const juce::AffineTransform& design, juce::Colour colour) {
  juce::Path circle;
  circle.addEllipse(2.4f, 2.4f, 11.2f, 11.2f);
  circle.applyTransform(design);
  g.setColour(colour);
  g.fillPath(circle);
  g.setColour(juce::Colours::black.withAlpha(0.25f));
  // The path is already in canvas pixels, so this outline stays one pixel wide at any icon size,
  // unlike the marks, whose strokes scale with the icon.
  g.strokePath(circle, juce::PathStrokeType(1.0f));
}

}  // namespace

std::optional<std::uint32_t> parseHexColour(std::string_view text) {
  const std::optional<model::Argb> colour = model::parseColour(text);
  return colour ? std::optional<std::uint32_t>(*colour | 0xff000000u) : std::nullopt;
}

// The fill is the first of three that gives a colour: the format's fill, its colour scale, the
// look's own fill. A text that does not parse falls through to the next. With a null cf only the
// look's fill can remain.
CfDecoration cfDecorationFor(const model::CellLook& look, const edit::CfResult* cf) {
  CfDecoration decoration;
  if (cf != nullptr) {
    decoration.fill = colourOf(cf->format.fill);
    if (!decoration.fill) decoration.fill = colourOf(cf->scaleColor);
    const core::Json& border = cf->format.border;
    if (border.kind() == core::Json::Kind::Object) {
      const std::string style = nonEmptyText(border["style"]);
      const std::string colour = nonEmptyText(border["color"]);
      // Either text is enough for an outline: a colour alone gives a thin line (code 2), a style
      // alone a black one.
      if (!style.empty() || !colour.empty()) {
        BorderSide side;
        side.style = style == "dashed" ? 6 : 2;
        side.colour = parseHexColour(colour).value_or(0xff000000);
        decoration.border = side;
      }
    }
    if (cf->dataBar) {
      const edit::CfDataBar& bar = *cf->dataBar;
      // Filled by position, so the order must follow the fields of CfDecorationBar.
      decoration.dataBar =
          CfDecorationBar{bar.value, bar.color, bar.gradient, bar.negative, bar.centered, bar.negColor};
    }
    if (cf->icon) decoration.icon = CfDecorationIcon{cf->icon->set, cf->icon->index, cf->icon->count};
  }
  if (!decoration.fill && look.fill) decoration.fill = *look.fill | 0xff000000u;
  return decoration;
}

void paintCfDecoration(juce::Graphics& g, juce::Rectangle<float> rect, const CfDecoration& decoration, float zoom) {
  // Written as a negation so that NaN sizes are refused too.
  if (!(rect.getWidth() > 0) || !(rect.getHeight() > 0)) return;
  if (decoration.fill) {
    g.setColour(juce::Colour(*decoration.fill));
    g.fillRect(rect);
  }
  if (decoration.border && decoration.border->style != 0) {
    // Rounded outwards to whole pixels: a cell from 10.3 to 20.2 is outlined from 10 to 21, and
    // the far edge, drawn at right - 1, falls on pixel 20.
    const auto left = static_cast<std::int32_t>(std::floor(rect.getX()));
    const auto top = static_cast<std::int32_t>(std::floor(rect.getY()));
    const auto right = static_cast<std::int32_t>(std::ceil(rect.getRight()));
    const auto bottom = static_cast<std::int32_t>(std::ceil(rect.getBottom()));
    const std::vector<std::int32_t> dashes = dashPattern(decoration.border->style);
    g.setColour(juce::Colour(decoration.border->colour));
    if (right - left > 0) {
      fillDashedRun(g, true, left, right - left, top, 1, dashes, 1);
      fillDashedRun(g, true, left, right - left, bottom - 1, 1, dashes, 1);
    }
    if (bottom - top > 0) {
      fillDashedRun(g, false, top, bottom - top, left, 1, dashes, 1);
      fillDashedRun(g, false, top, bottom - top, right - 1, 1, dashes, 1);
    }
  }
  if (decoration.dataBar) paintDataBar(g, rect, *decoration.dataBar);
  if (decoration.icon) {
    const IconKind kind = iconSetKind(decoration.icon->setName, decoration.icon->count);
    paintCfIcon(g, cfIconRect(rect, zoom), kind, decoration.icon->index);
  }
}

juce::Rectangle<float> cfIconRect(juce::Rectangle<float> cell, float zoom) {
  const float z = zoom > 0 ? zoom : 1;
  // The limits hold at zoom 1 and are scaled afterwards. At zoom 2 a cell 30 high gives 30 / 2 - 2
  // = 13, so a side of 26 set 2 below the top. In a cell lower than 8 the icon overhangs equally
  // above and below.
  const float side = z * std::clamp(cell.getHeight() / z - 2, 8.0f, 16.0f);
  return {cell.getX() + 2 * z, cell.getY() + (cell.getHeight() - side) / 2, side, side};
}

void paintDataBar(juce::Graphics& g, juce::Rectangle<float> rect, const CfDecorationBar& bar) {
  // Zero, negative and NaN values draw nothing; the sign is carried by bar.negative, not by the
  // value.
  if (!(bar.value > 0)) return;
  const double v = std::min(bar.value, 1.0);
  double x0 = rect.getX() + 1.0;
  const double y0 = rect.getY() + 1.0;
  const double width = std::max(0.0, rect.getWidth() - 2.0);
  const double height = std::max(0.0, rect.getHeight() - 2.0);
  double length = width * v;
  // Each half holds one sign. In a cell 102 wide the usable width is 100, so 0.5 gives a length of
  // 25 from the middle, 51 from the left edge; a negative bar runs from 26 to 51 instead.
  if (bar.centred) {
    x0 += width / 2;
    length = width / 2 * v;
    if (bar.negative) x0 -= length;
  }
  // Less than half a pixel is not worth a bar, which would otherwise show as a bare outline.
  if (length < 0.5 || !(height > 0)) return;
  const std::string& text = bar.negative ? bar.negativeColour : bar.colour;
  const juce::Colour plain(parseHexColour(text).value_or(bar.negative ? 0xffff0000 : 0xff638ec6));
  const juce::Rectangle<float> box(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(length),
                                   static_cast<float>(height));
  if (bar.gradient) {
    const std::string hex = "#" + plain.toDisplayString(false).toStdString();
    const auto light = parseHexColour(edit::interpolateColor(hex, "#FFFFFF", 0.75));
    // If the interpolated text cannot be read, JUCE blends the same 75 % of white itself.
    const juce::Colour tip = light ? juce::Colour(*light) : plain.interpolatedWith(juce::Colours::white, 0.75f);
    // The full colour sits at the base and fades towards the tip. For a negative bar the base is
    // its right end, which in a centred bar is the middle of the cell.
    const float base = bar.negative ? box.getRight() : box.getX();
    const float end = bar.negative ? box.getX() : box.getRight();
    g.setGradientFill(juce::ColourGradient(plain, base, box.getY(), tip, end, box.getY(), false));
  } else {
    g.setColour(plain);
  }
  g.fillRect(box);
  // Set again because the gradient is still the current fill; the outline is plain.
  g.setColour(plain);
  g.drawRect(box, 1.0f);
}

IconKind iconSetKind(std::string_view name, std::int32_t count) {
  // Only this name depends on the count: 3 gives the three-arrow set, any other number the
  // five-arrow one.
  if (name == "arrows") return count == 3 ? IconKind::Arrows3 : IconKind::Arrows5;
  if (name == "arrows5" || name == "5arrows") return IconKind::Arrows5;
  if (name == "arrows3" || name == "3arrows") return IconKind::Arrows3;
  if (name == "traffic" || name == "trafficLights3" || name == "3lights" || name == "lights3") {
    return IconKind::TrafficLights;
  }
  if (name == "symbols" || name == "symbols3" || name == "3symbols") return IconKind::Symbols;
  if (name == "flags" || name == "flags3" || name == "3flags") return IconKind::Flags;
  if (name == "ratings" || name == "rating5" || name == "ratings5" || name == "5ratings") return IconKind::Ratings;
  return IconKind::Unknown;
}

juce::Colour iconColour(IconKind kind, std::int32_t index) {
  if (kind == IconKind::Unknown || index < 0 || index >= iconCount(kind)) return juce::Colours::transparentBlack;
  // One colour for the icon as a whole; paintCfIcon colours the bars of a rating one by one.
  if (kind == IconKind::Ratings) return juce::Colour(index < 4 ? kRatingOn : kRatingOff);
  if (index == 0) return juce::Colour(kGreen);
  // The last index is red and those between are amber: index 1 of three, or 1 to 3 of five arrows.
  return juce::Colour(index == iconCount(kind) - 1 ? kRed : kAmber);
}

void paintCfIcon(juce::Graphics& g, juce::Rectangle<float> rect, IconKind kind, std::int32_t index) {
  if (index < 0 || kind == IconKind::Unknown || index >= iconCount(kind)) return;
  if (!(rect.getWidth() > 0) || !(rect.getHeight() > 0)) return;
  // Stroke widths follow the icon's width alone; cfIconRect gives a square, so both directions
  // agree.
  const float unit = rect.getWidth() / 16;
  // Shapes are drawn in a 16 x 16 design square.
  const juce::AffineTransform design =
      juce::AffineTransform::scale(unit, rect.getHeight() / 16).translated(rect.getX(), rect.getY());
  switch (kind) {
    case IconKind::Arrows5:
    case IconKind::Arrows3: {
      juce::Path arrow;
      arrow.startNewSubPath(8, 1.5f);
      for (const auto& [x, y] : {std::pair{13.0f, 7.2f}, {10.0f, 7.2f}, {10.0f, 14.5f}, {6.0f, 14.5f},
                                 {6.0f, 7.2f}, {3.0f, 7.2f}}) {
        arrow.lineTo(x, y);
      }
      arrow.closeSubPath();
      // Index 0 points up and the last one down: five arrows turn by 45 degrees a step (index 2
      // points right), three by 90 (index 1 points right).
      const float step = kind == IconKind::Arrows5 ? 45.0f : 90.0f;
      const float angle = juce::degreesToRadians(step * static_cast<float>(index));
      // Turned about the centre (8, 8) of the design square first; after the scaling that point
      // would no longer be the centre.
      arrow.applyTransform(juce::AffineTransform::rotation(angle, 8, 8).followedBy(design));
      g.setColour(iconColour(kind, index));
      g.fillPath(arrow);
      break;
    }
    case IconKind::TrafficLights:
      fillIconCircle(g, design, iconColour(kind, index));
      break;
    case IconKind::Symbols: {
      fillIconCircle(g, design, iconColour(kind, index));
      juce::Path mark;
      // By index: a tick, an exclamation mark whose dot is added after the stroke, and a cross.
      if (index == 0) {
        mark.startNewSubPath(5, 8.2f);
        mark.lineTo(7.2f, 10.4f);
        mark.lineTo(11, 5.8f);
      } else if (index == 1) {
        mark.startNewSubPath(8, 4.6f);
        mark.lineTo(8, 8.8f);
      } else {
        mark.startNewSubPath(5.6f, 5.6f);
        mark.lineTo(10.4f, 10.4f);
        // A new sub-path, so that no line joins the two strokes of the cross.
        mark.startNewSubPath(10.4f, 5.6f);
        mark.lineTo(5.6f, 10.4f);
      }
      mark.applyTransform(design);
      g.setColour(juce::Colours::white);
      g.strokePath(mark, juce::PathStrokeType(1.6f * unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
      if (index == 1) {
        juce::Path dot;
        dot.addEllipse(7.2f, 10.4f, 1.6f, 1.6f);
        dot.applyTransform(design);
        g.strokePath(dot, juce::PathStrokeType(1.6f * unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
      }
      break;
    }
    case IconKind::Flags: {
      juce::Path pole;
      pole.startNewSubPath(4.2f, 14.5f);
      pole.lineTo(4.2f, 1.8f);
      pole.applyTransform(design);
      // The pole is grey at every index; only the pennant takes the index's colour.
      g.setColour(juce::Colour(0xff8c8c8cu));
      g.strokePath(pole, juce::PathStrokeType(1.3f * unit));
      juce::Path pennant;
      pennant.startNewSubPath(4.9f, 2.2f);
      pennant.lineTo(11.8f, 2.2f);
      pennant.lineTo(9.9f, 5);
      pennant.lineTo(11.8f, 7.8f);
      pennant.lineTo(4.9f, 7.8f);
      pennant.closeSubPath();
      pennant.applyTransform(design);
      g.setColour(iconColour(kind, index));
      g.fillPath(pennant);
      break;
    }
    case IconKind::Ratings:
      // Four bars rise to the right on a common base, since y plus height is 14.2 for every k.
      // Index 0 lights all four, index 1 the first three, index 4 none.
      for (int k = 0; k < 4; ++k) {
        const float x = 1.4f + 3.5f * static_cast<float>(k);
        const float y = 10.2f - 3.2f * static_cast<float>(k);
        const juce::Rectangle<float> bar = juce::Rectangle<float>(x, y, 2.7f, 4 + 3.2f * static_cast<float>(k))
                                               .transformedBy(design);
        g.setColour(juce::Colour(k < 4 - index ? kRatingOn : kRatingOff));
        g.fillRect(bar);
      }
      break;
    case IconKind::Unknown:
      break;
  }
}

}  // namespace brivane::render
