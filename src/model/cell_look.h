// The typed look of a cell style: what every output draws or writes (screen, print, the XLSX style
// part), read once from the style's Json by one set of rules, so that a cell looks the same everywhere.
// Colours are 32-bit ARGB.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace brivane::model {

using Argb = std::uint32_t;

// The border styles of the file formats, in the order of their codes (0 none .. 13 slantDashDot).
enum class BorderStyle : std::uint8_t {
  None,
  Hair,
  Thin,
  Medium,
  Thick,
  Double,
  Dashed,
  Dotted,
  MediumDashed,
  DashDot,
  MediumDashDot,
  DashDotDot,
  MediumDashDotDot,
  SlantDashDot,
};

// Exact, case-sensitive names; the empty text and "none" are no border, any other name a thin line.
BorderStyle borderStyleFromName(std::string_view name);
// "thin", "mediumDashed", ...; "none" for no border.
std::string_view borderStyleName(BorderStyle style);

struct BorderLine {
  BorderStyle style = BorderStyle::None;
  std::optional<Argb> colour;  // absent: automatic (black)
  friend bool operator==(const BorderLine&, const BorderLine&) = default;
};

// The file formats' horizontal alignments; General leaves it to the kind of value.
enum class HorizontalAlign : std::uint8_t {
  General,
  Left,
  Center,
  Right,
  Fill,
  Justify,
  CenterContinuous,
  Distributed,
};
enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom, Justify, Distributed };

// "general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed".
std::string_view horizontalAlignName(HorizontalAlign horizontal);

// The file formats' underlines; screens and print draw every one as a single line.
enum class UnderlineStyle : std::uint8_t { Single, Double, SingleAccounting, DoubleAccounting };

// "single", "double", "singleAccounting", "doubleAccounting".
std::string_view underlineStyleName(UnderlineStyle style);

struct FontLook {
  std::string family = "Aptos";  // empty: the renderer's default family
  double size = 11;              // points, finite and above 0
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  std::optional<Argb> colour;  // absent: automatic (black)
  UnderlineStyle underlineStyle = UnderlineStyle::Single;  // when underline is set
};

// A fill of a pattern other than solid ("gray125", "lightGrid", ...), kept as the file formats write
// it; screens and print draw its cell in the look's fill colour.
struct FillPattern {
  std::string name;
  std::optional<Argb> foreground;
  std::optional<Argb> background;
};

struct CellLook {
  std::string numFmt = "General";
  FontLook font;
  std::optional<Argb> fill;  // a solid fill's colour, or the colour a pattern fill is drawn in; absent: no fill
  std::optional<FillPattern> pattern;  // only with a fill
  BorderLine top;
  BorderLine right;
  BorderLine bottom;
  BorderLine left;
  BorderLine diagonal;
  HorizontalAlign horizontal = HorizontalAlign::General;
  VerticalAlign vertical = VerticalAlign::Bottom;
  bool wrap = false;
  bool shrink = false;
  std::int32_t indent = 0;    // levels, 0..250
  std::int32_t rotation = 0;  // degrees -90..90 (positive turns counter-clockwise), or 255 stacked
};

// The one reading of a colour text, for every output (the file writer keeps what it reads, and screen and
// print draw the same colour): surrounding spaces, TABs, LFs, CRs and VTs and leading "#" signs dropped,
// then three hex digits (each doubled), six (opaque) or eight (alpha first); anything else is no colour.
std::optional<Argb> parseColour(std::string_view text);

// The look of a style object. Flags follow Json::truthy; colours parseColour; a value of the wrong kind
// or out of range gives the default.
CellLook readCellLook(const core::Json& style);

}  // namespace brivane::model
