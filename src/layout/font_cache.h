// The one place where the renderers get fonts: it knows the installed families, picks a default,
// resolves requested families, turns point sizes into pixel heights and keeps every font it has made
// under (family, pixel size, bold, italic). The map is emptied when it reaches 4096 fonts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "layout/font_resolver.h"

namespace brivane::layout {

struct FontRequest {
  std::string family;
  double size = 11;  // points
  bool bold = false;
  bool italic = false;
};

class FontCache {
 public:
  static constexpr std::size_t kMaxFonts = 4096;

  // An empty default family is replaced by pickDefaultFontFamily of the installed names.
  FontCache(std::vector<std::string> installedFamilies, std::string defaultFamily);

  juce::Font getFont(std::string_view family, double points, bool bold, bool italic);
  juce::Font getFont(const FontRequest& request);

  const std::vector<std::string>& installed() const { return installed_; }
  const std::string& defaultFamily() const { return defaultFamily_; }
  FontResolver& resolver() { return resolver_; }
  std::size_t fontCount() const { return fonts_.size(); }

 private:
  juce::Font makeFont(const std::string& family, double pixels, bool bold, bool italic) const;

  std::vector<std::string> installed_;  // as the platform lists them
  std::string defaultFamily_;
  FontResolver resolver_;
  std::unordered_map<std::string, juce::Font> fonts_;
};

// The installed families and a default picked from them.
FontCache makeFontCache();

// Points to pixel heights (x 4/3, two decimals); a size that is not a positive finite number is 11 points.
double pointsToPixels(double points);

// The map key of a font: the family with A-Z lower-cased, byte 0x01, the pixel size with six decimals,
// then "b" or "-" and "i" or "-".
std::string fontCacheKey(std::string_view resolvedFamily, double pixels, bool bold, bool italic);

// The family names the platform enumerates, gathered once per run.
const std::vector<std::string>& installedFontFamilies();

// The first installed of Segoe UI, Arial, Liberation Sans, DejaVu Sans and Noto Sans (A-Z compared
// without case, answered as installed), else the platform's default sans-serif name.
std::string pickDefaultFontFamily(const std::vector<std::string>& installedFamilies);

}  // namespace brivane::layout
