// Maps a requested font family to one installed on this machine: the family itself, its catalogue
// look-alike, a metric-compatible Liberation face, then the fallbacks of its category; when none is
// installed, the default family. Answers are kept per request text for the life of the resolver.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "layout/font_catalog.h"

namespace brivane::layout {

class FontResolver {
 public:
  FontResolver(std::vector<std::string> installedFamilies, std::string defaultFamily);

  std::string resolve(std::string_view family);
  // The catalogue entry of a request, trimmed of Unicode spaces and compared case-insensitively.
  static const FontCatalogEntry* find(std::string_view family);

 private:
  std::vector<std::string> installed_;  // lower-cased, sorted by byte order
  std::string defaultFamily_;
  std::unordered_map<std::string, std::string> cache_;  // request exactly as given -> answer
};

// The families tried for a request, in order; an empty request stands for the fallback family.
std::vector<std::string> familyCandidates(std::string_view family, std::string_view fallbackFamily);

}  // namespace brivane::layout
