// The typed look of a cell style, read once per distinct style by the style table.
#include "model/cell_look.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/ascii.h"
#include "core/number_text.h"

namespace brivane::model {
namespace {

using core::Json;

// The position of a name is its BorderStyle code: borderStyleFromName casts the index and
// borderStyleName looks it up, so the order must follow the enum. The first entry also serves as
// the fallback for codes outside the table.
constexpr std::array<std::string_view, 14> kBorderNames = {
    "none",   "hair",         "thin",    "medium",        "thick",      "double",           "dashed",
    "dotted", "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot",
};

constexpr std::array<std::string_view, 4> kUnderlineNames = {"single", "double", "singleAccounting",
                                                             "doubleAccounting"};

constexpr std::array<std::string_view, 3> kScriptNames = {"baseline", "superscript", "subscript"};

// horizontalOf casts positions in this list to HorizontalAlign, so names and enum values have to
// stay in step.
constexpr std::array<std::string_view, 8> kHorizontalNames = {
    "general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed",
};

// The pointer refers to the string inside the JSON value and is valid only while that value lives.
// Null means that the value is not a string.
const std::string* textOf(const Json& value) {
  return value.kind() == Json::Kind::String ? &value.stringValue() : nullptr;
}

std::optional<Argb> colourOf(const Json& value) {
  const std::string* text = textOf(value);
  return text != nullptr ? parseColour(*text) : std::nullopt;
}

BorderLine borderLineOf(const Json& side) {
  if (side.kind() != Json::Kind::Object) return {};
  const Json& style = side["style"];
  if (!style.truthy()) return {};
  const std::string* name = textOf(style);
  // A style that is truthy but not text still draws a line, as Thin, just as an unknown name does
  // in borderStyleFromName.
  BorderLine line{name != nullptr ? borderStyleFromName(*name) : BorderStyle::Thin, std::nullopt};
  // The colour is read only when there is a line to paint, so a side named "none" stays without
  // one.
  if (line.style != BorderStyle::None) line.colour = colourOf(side["color"]);
  return line;
}

HorizontalAlign horizontalOf(const Json& h) {
  const std::string* text = textOf(h);
  // A missing or empty name means General, while a name that is present but unknown falls through
  // to Left below.
  if (text == nullptr || text->empty()) return HorizontalAlign::General;
  for (std::size_t i = 0; i < kHorizontalNames.size(); ++i) {
    if (kHorizontalNames[i] == *text) return static_cast<HorizontalAlign>(i);
  }
  return HorizontalAlign::Left;  // what the painters have always shown for a name they do not know
}

// Both "middle" and "center" mean Middle. Missing and unknown names alike give Bottom, unlike
// horizontalOf, which tells the two apart.
VerticalAlign verticalOf(const Json& v) {
  const std::string* text = textOf(v);
  if (text == nullptr) return VerticalAlign::Bottom;
  if (*text == "top") return VerticalAlign::Top;
  if (*text == "middle" || *text == "center") return VerticalAlign::Middle;
  if (*text == "justify") return VerticalAlign::Justify;
  if (*text == "distributed") return VerticalAlign::Distributed;
  return VerticalAlign::Bottom;
}

// A finite number rounded half away from zero within [-limit, limit]; anything else none.
std::optional<std::int32_t> wholeNumberOf(const Json& value, double limit) {
  if (value.kind() != Json::Kind::Number) return std::nullopt;
  const double x = value.asNumber(0);
  if (!std::isfinite(x)) return std::nullopt;
  // Clamping before the cast keeps huge numbers from overflowing it, so the limit passed in must
  // itself fit 32 bits.
  return static_cast<std::int32_t>(core::roundHalfAway(std::clamp(x, -limit, limit)));
}

// A built-in number format's id: a whole number from 0 to 163, the ids below the custom ones.
std::optional<std::int32_t> builtinNumFmtOf(const Json& id) {
  if (id.kind() != Json::Kind::Number) return std::nullopt;
  const double x = id.asNumber(-1);
  // The range test is written as a negation so that NaN, for which every comparison is false, is
  // refused as well. Fractions such as 14.5 fail the second half.
  if (!(x >= 0 && x <= 163) || x != std::floor(x)) return std::nullopt;
  return static_cast<std::int32_t>(x);
}

// -90..90 and 255 (stacked) stay; 91..180, the file form of downward angles, become -1..-90.
std::int32_t rotationOf(const Json& rotate) {
  // The limit of 1000 only keeps the conversion in range; clamped values are outside the accepted
  // angles and give 0 anyway.
  const std::optional<std::int32_t> d = wholeNumberOf(rotate, 1000);
  if (!d) return 0;
  if ((*d >= -90 && *d <= 90) || *d == 255) return *d;
  // 135 becomes -45 and 180 becomes -90.
  if (*d >= 91 && *d <= 180) return 90 - *d;
  return 0;
}

FontLook fontOf(const Json& font) {
  FontLook look;
  if (font.kind() != Json::Kind::Object) return look;
  const std::string* family = textOf(font["name"]);
  look.family = family != nullptr ? *family : std::string();
  const double size = font["size"].asNumber(0);
  // A size that is missing, zero, negative or not finite leaves the default of FontLook in place.
  if (std::isfinite(size) && size > 0) look.size = size;
  look.bold = font["bold"].truthy();
  look.italic = font["italic"].truthy();
  look.underline = font["underline"].truthy();
  look.strike = font["strike"].truthy();
  look.colour = colourOf(font["color"]);
  // An unknown name leaves the default style. The "underline" flag is read separately above, so a
  // style can be set while the flag is off.
  if (const std::string* style = textOf(font["underlineStyle"])) {
    for (std::size_t code = 0; code < kUnderlineNames.size(); ++code) {
      if (kUnderlineNames[code] == *style) look.underlineStyle = static_cast<UnderlineStyle>(code);
    }
  }
  if (const std::string* script = textOf(font["vertAlign"])) {
    for (std::size_t code = 0; code < kScriptNames.size(); ++code) {
      if (kScriptNames[code] == *script) look.script = static_cast<FontScript>(code);
    }
  }
  return look;
}

// The type acts as a gate: a missing, empty or "none" type means no fill, whatever colour stands
// next to it. Any other type yields the colour, if it can be read.
std::optional<Argb> fillOf(const Json& fill) {
  if (fill.kind() != Json::Kind::Object) return std::nullopt;
  const std::string* type = textOf(fill["type"]);
  if (type == nullptr || type->empty() || *type == "none") return std::nullopt;
  return colourOf(fill["color"]);
}

// "pattern" names a pattern other than solid and none, with its "patternColor" and "background".
std::optional<FillPattern> patternOf(const Json& fill) {
  if (fill.kind() != Json::Kind::Object) return std::nullopt;
  const std::string* name = textOf(fill["pattern"]);
  if (name == nullptr || name->empty() || *name == "solid" || *name == "none") return std::nullopt;
  return FillPattern{*name, colourOf(fill["patternColor"]), colourOf(fill["background"])};
}

// A fraction of the cell (a stop's position, a path's edge): finite and within 0..1.
std::optional<double> fractionOf(const Json& value) {
  if (value.kind() != Json::Kind::Number) return std::nullopt;
  const double x = value.asNumber(0);
  return std::isfinite(x) && x >= 0 && x <= 1 ? std::optional<double>(x) : std::nullopt;
}

// "gradient": {"type" ("path"; anything else is linear), "degree", "left", "right", "top", "bottom",
// "stops": [{"position", "color"}]}; the stops that do not read are left out, and without one there is
// no gradient.
std::optional<FillGradient> gradientOf(const Json& fill) {
  if (fill.kind() != Json::Kind::Object) return std::nullopt;
  const Json& gradient = fill["gradient"];
  if (gradient.kind() != Json::Kind::Object) return std::nullopt;
  FillGradient out;
  for (const Json& stop : gradient["stops"].elements()) {
    const std::optional<double> position = fractionOf(stop["position"]);
    const std::optional<Argb> colour = colourOf(stop["color"]);
    // A stop needs both parts; one with a readable colour but a position of 1.2 is dropped.
    if (position && colour) out.stops.push_back({*position, *colour});
  }
  if (out.stops.empty()) return std::nullopt;
  const std::string* type = textOf(gradient["type"]);
  out.path = type != nullptr && *type == "path";
  const double degree = gradient["degree"].asNumber(0);
  out.degree = std::isfinite(degree) ? degree : 0;
  out.left = fractionOf(gradient["left"]).value_or(0);
  out.right = fractionOf(gradient["right"]).value_or(0);
  out.top = fractionOf(gradient["top"]).value_or(0);
  out.bottom = fractionOf(gradient["bottom"]).value_or(0);
  return out;
}

}  // namespace

// An empty name means no line, but an unknown one gives Thin, so a border with an unfamiliar style
// still shows.
BorderStyle borderStyleFromName(std::string_view name) {
  if (name.empty()) return BorderStyle::None;
  for (std::size_t code = 0; code < kBorderNames.size(); ++code) {
    if (kBorderNames[code] == name) return static_cast<BorderStyle>(code);
  }
  return BorderStyle::Thin;
}

std::string_view borderStyleName(BorderStyle style) {
  const auto code = static_cast<std::size_t>(style);
  return code < kBorderNames.size() ? kBorderNames[code] : kBorderNames[0];
}

// The fallback here is "single", so the name alone cannot tell that a font has no underline.
std::string_view underlineStyleName(UnderlineStyle style) {
  const auto code = static_cast<std::size_t>(style);
  return code < kUnderlineNames.size() ? kUnderlineNames[code] : kUnderlineNames[0];
}

std::string_view fontScriptName(FontScript script) {
  const auto code = static_cast<std::size_t>(script);
  return code < kScriptNames.size() ? kScriptNames[code] : kScriptNames[0];
}

std::string_view horizontalAlignName(HorizontalAlign horizontal) {
  const auto index = static_cast<std::size_t>(horizontal);
  return index < kHorizontalNames.size() ? kHorizontalNames[index] : kHorizontalNames[0];
}

// Reduces a gradient to the one colour found at its middle, position 0.5, for use as a plain fill.
// readCellLook never passes an empty list, since gradientOf returns nothing when no stop can be
// read.
Argb gradientColour(const FillGradient& gradient) {
  if (gradient.stops.empty()) return 0xFF000000u;
  std::vector<GradientStop> stops = gradient.stops;
  // The stops may come in any order, so a copy is sorted. The stable sort keeps stops at the same
  // position in the order they were written.
  std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
  // This test and the next handle stops that all lie on one side of the middle. Past them, the
  // first stop is below 0.5 and the last above it, so the search below stays inside the list.
  if (stops.front().position >= 0.5) return stops.front().colour;
  if (stops.back().position <= 0.5) return stops.back().colour;
  std::size_t after = 1;
  while (stops[after].position < 0.5) ++after;
  const GradientStop& from = stops[after - 1];
  const GradientStop& to = stops[after];
  // The earlier stop is below 0.5 and the later one at or above it, so the divisor is positive.
  const double t = (0.5 - from.position) / (to.position - from.position);
  Argb colour = 0xFF000000u;
  for (const int shift : {16, 8, 0}) {
    const double a = (from.colour >> shift) & 0xFF;
    const double b = (to.colour >> shift) & 0xFF;
    // Adding 0.5 before the floor rounds to the nearest value. With stops at 0 and 1 and a channel
    // going from 0 to 255, t is 0.5 and 127.5 + 0.5 gives 128. Alpha is not blended: the mixed
    // colour starts out opaque.
    const auto channel = static_cast<Argb>(std::clamp(std::floor(a + (b - a) * t + 0.5), 0.0, 255.0));
    colour |= channel << shift;
  }
  return colour;
}

// Reads three, six or eight hex digits after any number of "#" signs. Eight digits carry alpha
// first; the shorter forms are made opaque. Blanks are trimmed only outside the signs, so "# F80"
// is refused.
std::optional<Argb> parseColour(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\r\v";  // not a form feed
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 3 && text.size() != 6 && text.size() != 8) return std::nullopt;
  Argb value = 0;
  for (const char c : text) {
    const int digit = core::asciiHexValue(c);
    if (digit < 0) return std::nullopt;
    const auto d = static_cast<Argb>(digit);
    // In the short form each digit is doubled: "F80" builds FF, then FF88, then FF8800, and the
    // result is FFFF8800 once alpha is added.
    value = text.size() == 3 ? (value << 8) | (d << 4) | d : (value << 4) | d;
  }
  return text.size() == 8 ? value : 0xff000000u | value;
}

// Anything missing or unreadable leaves a default behind, so a look always comes back, even from a
// style that is not an object.
CellLook readCellLook(const Json& style) {
  CellLook look;
  if (style.kind() != Json::Kind::Object) return look;
  if (const std::string* code = textOf(style["numFmt"]); code != nullptr && !code->empty()) look.numFmt = *code;
  look.builtinNumFmt = builtinNumFmtOf(style["numFmtId"]);
  look.font = fontOf(style["font"]);
  look.fill = fillOf(style["fill"]);
  // Pattern and gradient are read only when fillOf found a colour, so a fill without a usable type
  // and "color" yields neither.
  if (look.fill) {
    look.pattern = patternOf(style["fill"]);
    look.gradient = gradientOf(style["fill"]);
    // The middle colour replaces the plain one, so code that looks only at fill still gets a
    // colour taken from the gradient.
    if (look.gradient) look.fill = gradientColour(*look.gradient);
  }
  if (const Json& border = style["border"]; border.kind() == Json::Kind::Object) {
    look.top = borderLineOf(border["top"]);
    look.right = borderLineOf(border["right"]);
    look.bottom = borderLineOf(border["bottom"]);
    look.left = borderLineOf(border["left"]);
    look.diagonal = borderLineOf(border["diagonal"]);
    // A diagonal that names no direction is drawn downwards: a diagonal the style holds shows.
    if (look.diagonal.style != BorderStyle::None) {
      const Json& diagonal = border["diagonal"];
      // Presence counts here, not truth. A diagonal with only "up" set is not also drawn
      // downwards, and an explicit "down" of false is respected.
      const bool named = diagonal.find("up") != nullptr || diagonal.find("down") != nullptr;
      look.diagonalUp = diagonal["up"].truthy();
      look.diagonalDown = named ? diagonal["down"].truthy() : true;
    }
  }
  if (const Json& align = style["align"]; align.kind() == Json::Kind::Object) {
    look.horizontal = horizontalOf(align["h"]);
    look.vertical = verticalOf(align["v"]);
    look.wrap = align["wrap"].truthy();
    look.shrink = align["shrink"].truthy();
    // The first limit only makes the conversion possible; the indent itself ends within 0 to 250.
    // So 3.5 gives 4, while -2 or a missing value gives 0.
    look.indent = std::clamp(wholeNumberOf(align["indent"], 1e6).value_or(0), 0, 250);
    look.rotation = rotationOf(align["rotate"]);
  }
  if (const Json& protection = style["protection"]; protection.kind() == Json::Kind::Object) {
    // Within a protection object, a missing "locked" means locked, so a style that mentions only
    // "hidden" does not unlock its cells.
    look.locked = protection.find("locked") == nullptr || protection["locked"].truthy();
    look.hidden = protection["hidden"].truthy();
  }
  return look;
}

}  // namespace brivane::model
