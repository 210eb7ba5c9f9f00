// Theme part, colour elements, legacy palette and tint arithmetic of the XLSX import.
#include "io/xlsx/read/theme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/ascii.h"
#include "io/xlsx/text_helpers.h"
#include "io/xlsx/package/part_tree.h"

namespace brivane::io {

namespace {

// A name's position here is its theme index, so the order must match ThemeColors and the default
// colours, light before dark in each pair.
constexpr std::array<std::string_view, 12> kThemeSlots = {
    "lt1", "dk1", "lt2", "dk2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink",
};

// The default indexed palette of SpreadsheetML (0 to 63), then the system foreground and background.
constexpr std::array<std::string_view, 66> kIndexedColors = {
    "000000", "FFFFFF", "FF0000", "00FF00", "0000FF", "FFFF00", "FF00FF", "00FFFF", "000000", "FFFFFF", "FF0000",
    "00FF00", "0000FF", "FFFF00", "FF00FF", "00FFFF", "800000", "008000", "000080", "808000", "800080", "008080",
    "C0C0C0", "808080", "9999FF", "993366", "FFFFCC", "CCFFFF", "660066", "FF8080", "0066CC", "CCCCFF", "000080",
    "FF00FF", "FFFF00", "00FFFF", "800080", "800000", "008080", "0000FF", "00CCFF", "CCFFFF", "CCFFCC", "FFFF99",
    "99CCFF", "FF99CC", "CC99FF", "FFCC99", "3366FF", "33CCCC", "99CC00", "FFCC00", "FF9900", "FF6600", "666699",
    "969696", "003366", "339966", "003300", "333300", "993300", "993366", "333399", "333333", "000000", "FFFFFF",
};

bool isSixHexDigits(std::string_view text) {
  return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return core::asciiHexValue(c) >= 0; });
}

// Walks the tree with its own stack, so deep nesting does not use up the call stack. An element's
// children are tested before any of them is entered, and the last one pushed is entered first.
const XmlNode* findColorScheme(const XmlNode& root) {
  if (root.localName == "clrScheme") return &root;
  std::vector<const XmlNode*> stack{&root};
  while (!stack.empty()) {
    const XmlNode* element = stack.back();
    stack.pop_back();
    for (const XmlNode& child : element->childNodes) {
      if (!child.isElement()) continue;
      if (child.localName == "clrScheme") return &child;
      stack.push_back(&child);
    }
  }
  return nullptr;
}

// The first colour child of a scheme slot that offers six hex digits.
std::optional<std::string> schemeSlotColor(const XmlNode& slot) {
  for (const XmlNode& child : slot.childNodes) {
    if (!child.isElement()) continue;
    // Starts empty for each child, so another kind of element or an unusable value fails the test
    // below and the next child gets its turn.
    std::string offer;
    if (child.localName == "srgbClr") {
      offer = toUpperAscii(child.attribute("val"));
    } else if (child.localName == "sysClr") {
      offer = toUpperAscii(child.attribute("lastClr"));
    }
    if (isSixHexDigits(offer)) return "#" + offer;
  }
  return std::nullopt;
}

// Nearest integer, halves away from zero.
double nearest(double x) { return std::round(x); }

// One channel from the lowest value p, the highest q and a place on the hue circle. Callers pass
// h, or h a third of a turn either way, with h in 0..1, so one correction by 1 is enough: -1/3
// becomes 2/3.
double hueToChannel(double p, double q, double x) {
  if (x < 0) x += 1;
  if (x > 1) x -= 1;
  if (x < 1.0 / 6) return p + (q - p) * 6 * x;
  if (x < 0.5) return q;
  if (x < 2.0 / 3) return p + (q - p) * (2.0 / 3 - x) * 6;
  return p;
}

int channelToByte(double c) { return static_cast<int>(std::clamp(nearest(c * 255), 0.0, 255.0)); }

}  // namespace

std::string formatHexRgb(int r, int g, int b) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", r, g, b);
  return text;
}

const ThemeColors& defaultThemeColors() {
  // accent2 is ED7C31 on purpose: it is what the theme part of our writer says.
  static const ThemeColors colors = {"#FFFFFF", "#000000", "#E7E6E6", "#44546A", "#4472C4", "#ED7C31",
                                     "#A5A5A5", "#FFC000", "#5B9BD5", "#70AD47", "#0563C1", "#954F72"};
  return colors;
}

std::optional<ThemeColors> readXlsxTheme(std::string_view text) {
  const std::unique_ptr<XmlNode> root = parseXlsxTree(text);
  if (root == nullptr) return std::nullopt;
  return readXlsxTheme(*root);
}

std::optional<ThemeColors> readXlsxTheme(const XmlNode& root) {
  const XmlNode* scheme = findColorScheme(root);
  if (scheme == nullptr) return std::nullopt;
  ThemeColors colors = defaultThemeColors();
  for (const XmlNode& slot : scheme->childNodes) {
    if (!slot.isElement()) continue;
    const auto found = std::find(kThemeSlots.begin(), kThemeSlots.end(), slot.localName);
    if (found == kThemeSlots.end()) continue;
    // For a slot listed twice the last readable colour wins, since an unreadable one overwrites
    // nothing.
    if (std::optional<std::string> color = schemeSlotColor(slot)) {
      colors[static_cast<std::size_t>(found - kThemeSlots.begin())] = std::move(*color);
    }
  }
  return colors;
}

std::optional<std::string> readXlsxColor(const XmlNode& element, const ThemeColors& theme) {
  std::string color;
  // The first attribute present decides, in the order rgb, indexed, theme. When its value is
  // unusable there is no colour; the next attribute is not tried.
  if (const std::string* rgb = element.findAttribute("rgb")) {
    std::string digits = toUpperAscii(*rgb);
    // Eight digits carry alpha first, which the model's colours do not hold: "FF4472C4" becomes
    // "4472C4".
    if (digits.size() == 8) digits.erase(0, 2);
    if (!isSixHexDigits(digits)) return std::nullopt;
    color = "#" + digits;
  } else if (const std::string* indexed = element.findAttribute("indexed")) {
    const std::int32_t n = parseXmlInt(*indexed);
    if (n < 0 || n >= static_cast<std::int32_t>(kIndexedColors.size())) return std::nullopt;
    color = "#" + std::string(kIndexedColors[static_cast<std::size_t>(n)]);
  } else if (const std::string* themeIndex = element.findAttribute("theme")) {
    const std::int32_t n = parseXmlInt(*themeIndex);
    if (n < 0 || n >= static_cast<std::int32_t>(theme.size())) return std::nullopt;
    color = toUpperAscii(theme[static_cast<std::size_t>(n)]);
  } else {
    return std::nullopt;
  }
  if (const std::string* tintText = element.findAttribute("tint")) {
    if (const std::optional<double> tint = parseXmlDouble(*tintText)) return applyTint(color, *tint);
  }
  return color;
}

std::string applyTint(std::string_view rgb, double tint) {
  std::string_view digits = rgb;
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  if (!isSixHexDigits(digits)) return std::string(rgb);
  const auto channel = [&](std::size_t at) { return core::asciiHexValue(digits[at]) * 16 + core::asciiHexValue(digits[at + 1]); };
  const int r = channel(0), g = channel(2), b = channel(4);
  // Returning here spares an untinted colour the rounding of the trip through HSL, which could
  // shift a channel. It also puts NaN out of the way before the clamp.
  if (!std::isfinite(tint) || tint == 0) return formatHexRgb(r, g, b);
  const double t = std::clamp(tint, -1.0, 1.0);

  const double red = r / 255.0, green = g / 255.0, blue = b / 255.0;
  const double high = std::max({red, green, blue});
  const double low = std::min({red, green, blue});
  const double spread = high - low;
  const double lightness = (high + low) * 0.5;
  double hue = 0;
  double saturation = 0;
  // A grey has no spread and keeps hue and saturation 0. Black and white are greys too, so neither
  // divisor below can be zero.
  if (spread > 0) {
    saturation = lightness > 0.5 ? spread / (2 - high - low) : spread / (high + low);
    if (high == red) {
      // Hue is counted in sixths of a turn from red; the 6 keeps a red leaning to blue from going
      // negative.
      hue = (green - blue) / spread + (green < blue ? 6 : 0);
    } else if (high == green) {
      hue = (blue - red) / spread + 2;
    } else {
      hue = (red - green) / spread + 4;
    }
    hue /= 6;
  }

  const double h = nearest(hue * 255) / 255;
  const double s = nearest(saturation * 255) / 255;
  const double l255 = nearest(lightness * 255);
  // Lightness is tinted on the 0..255 scale and rounded to a whole step. Black with tint 0.5 gives
  // 127.5, rounded to 128, hence "#808080"; white with tint -0.25 gives 191.25, rounded to 191,
  // hence "#BFBFBF".
  const double tinted = t < 0 ? nearest(l255 * (t + 1)) : nearest((255 - (1 - t) * 255) + (1 - t) * l255);
  const double l = std::clamp(tinted / 255, 0.0, 1.0);

  if (s == 0) {
    const int gray = channelToByte(l);
    return formatHexRgb(gray, gray, gray);
  }
  // q is the highest channel and p the lowest, with l half way between. "#4472C4" with tint -0.5
  // has its lightness go from 132 to 66, so q is about 0.394 and p about 0.124, and the result is
  // "#203864".
  const double q = l < 0.5 ? l * (s + 1) : (l + s) - l * s;
  const double p = 2 * l - q;
  return formatHexRgb(channelToByte(hueToChannel(p, q, h + 1.0 / 3)), channelToByte(hueToChannel(p, q, h)),
                      channelToByte(hueToChannel(p, q, h - 1.0 / 3)));
}

}  // namespace brivane::io
