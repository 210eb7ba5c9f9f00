// Fonts made once per (family, pixel size, bold, italic).
#include "layout/font_cache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/ascii.h"
#include "edit/lower_utf8.h"

namespace brivane::layout {
namespace {

// Six decimals as "%f" prints them, but independent of the C locale; a size near the largest double
// prints over 300 digits, so the text grows as needed.
std::string fixedSixDecimals(double value) {
  std::string text(32, '\0');
  for (;;) {
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 6);
    if (error == std::errc()) {
      text.resize(static_cast<std::size_t>(end - text.data()));
      return text;
    }
    text.resize(text.size() * 4);
  }
}

// JUCE keeps font heights within 0.1..10000 itself; limiting before the conversion keeps a pixel size
// beyond the float range from ever becoming a float.
float fontHeight(double pixels) { return static_cast<float>(std::clamp(pixels, 0.1, 10000.0)); }

// JUCE on Linux finds a face only by its exact family spelling and style name: a resolved family is
// given in the form it is installed under, and an italic asked of a family that names its slanted
// faces "Oblique" (or has none) gets the nearest face the family has.
juce::String installedSpelling(const std::vector<std::string>& installed, const std::string& family) {
  const std::string lowered = formula::toLowerUtf8(family);
  for (const std::string& name : installed) {
    if (formula::toLowerUtf8(name) == lowered) return juce::String::fromUTF8(name.data(), static_cast<int>(name.size()));
  }
  return juce::String::fromUTF8(family.data(), static_cast<int>(family.size()));
}

void chooseSlantedStyle(juce::Font& font, bool bold) {
  const juce::StringArray styles = juce::Font::findAllTypefaceStyles(font.getTypefaceName());
  if (styles.isEmpty() || styles.contains(font.getTypefaceStyle())) return;
  const juce::StringArray nearest = bold ? juce::StringArray("Bold Oblique", "Bold") : juce::StringArray("Oblique");
  for (const juce::String& style : nearest) {
    if (styles.contains(style)) {
      font.setTypefaceStyle(style);
      return;
    }
  }
}

}  // namespace

double pointsToPixels(double points) {
  if (!std::isfinite(points) || points <= 0) points = 11;
  double pixels = points * 4 / 3;
  if (!std::isfinite(pixels)) pixels = points * 1.3333333333333333;
  if (std::isfinite(pixels * 100)) pixels = std::round(pixels * 100) / 100;
  return pixels;
}

std::string fontCacheKey(std::string_view resolvedFamily, double pixels, bool bold, bool italic) {
  std::string key = core::asciiLowered(resolvedFamily);
  key += '\x01';
  key += fixedSixDecimals(pixels);
  key += bold ? 'b' : '-';
  key += italic ? 'i' : '-';
  return key;
}

const std::vector<std::string>& installedFontFamilies() {
  static const std::vector<std::string> families = [] {
    std::vector<std::string> names;
    for (const juce::String& name : juce::Font::findAllTypefaceNames()) names.push_back(name.toStdString());
    return names;
  }();
  return families;
}

std::string pickDefaultFontFamily(const std::vector<std::string>& installedFamilies) {
  for (const std::string_view preferred : {"Segoe UI", "Arial", "Liberation Sans", "DejaVu Sans", "Noto Sans"}) {
    for (const std::string& name : installedFamilies) {
      if (core::equalsIgnoringAsciiCase(name, preferred)) return name;
    }
  }
  return juce::Font::getDefaultSansSerifFontName().toStdString();
}

FontCache::FontCache(std::vector<std::string> installedFamilies, std::string defaultFamily)
    : installed_(std::move(installedFamilies)),
      defaultFamily_(defaultFamily.empty() ? pickDefaultFontFamily(installed_) : std::move(defaultFamily)),
      resolver_(installed_, defaultFamily_) {}

FontCache makeFontCache() { return FontCache(installedFontFamilies(), std::string()); }

juce::Font FontCache::getFont(std::string_view family, double points, bool bold, bool italic) {
  const std::string name = resolver_.resolve(family);
  const double pixels = pointsToPixels(points);
  std::string key = fontCacheKey(name, pixels, bold, italic);
  if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;

  juce::Font font = makeFont(name, pixels, bold, italic);
  if (fonts_.size() >= kMaxFonts) fonts_.clear();
  fonts_.emplace(std::move(key), font);
  return font;
}

juce::Font FontCache::getFont(const FontRequest& request) {
  return getFont(request.family, request.size, request.bold, request.italic);
}

juce::Font FontCache::makeFont(const std::string& family, double pixels, bool bold, bool italic) const {
  const int flags = (bold ? juce::Font::bold : 0) | (italic ? juce::Font::italic : 0);
  juce::Font font(installedSpelling(installed_, family), fontHeight(pixels), flags);
  if (italic) chooseSlantedStyle(font, bold);
  return font;
}

}  // namespace brivane::layout
