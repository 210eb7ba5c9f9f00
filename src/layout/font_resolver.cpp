// Font family resolution through the catalogue.
#include "layout/font_resolver.h"

#include <algorithm>
#include <array>

#include "core/unicode.h"
#include "core/utf.h"
#include "edit/lower_utf8.h"

namespace brivane::layout {
namespace {

// Names stand in the order they are tried. Each of the four lists ends in a generic keyword that
// isGenericKeyword() has to recognise; otherwise resolve() would look the keyword up among the
// installed families.
constexpr std::array<std::string_view, 4> kSerifFallbacks = {"Cambria", "Georgia", "Times New Roman", "serif"};
constexpr std::array<std::string_view, 3> kMonoFallbacks = {"Consolas", "Courier New", "monospace"};
constexpr std::array<std::string_view, 3> kHandwritingFallbacks = {"Segoe Script", "Brush Script MT", "cursive"};
constexpr std::array<std::string_view, 4> kSansFallbacks = {"Aptos", "Calibri", "Segoe UI", "sans-serif"};

// The catalogue's substitutes are families Debian does not ship, while fonts-liberation2 has faces with
// the metrics of these three; without them every Times or Courier request would print in the sans default.
struct MetricTwin {
  std::string_view request;  // lower case
  std::string_view family;
};
constexpr MetricTwin kMetricTwins[] = {
    {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},
    {"courier new", "Liberation Mono"},      {"courier", "Liberation Mono"},
    {"consolas", "Liberation Mono"},
};

// Works on code points because a Unicode space can take several bytes in UTF-8. Text made only of
// spaces comes out empty, which familyCandidates() then treats as no request.
std::string trimUnicodeSpaces(std::string_view text) {
  const std::u32string points = core::utf8ToUtf32(text);
  std::size_t begin = 0;
  std::size_t end = points.size();
  while (begin < end && core::isUnicodeSpace(points[begin])) ++begin;
  while (end > begin && core::isUnicodeSpace(points[end - 1])) --end;
  return core::utf32ToUtf8(std::u32string_view(points).substr(begin, end - begin));
}

bool isGenericKeyword(std::string_view name) {
  return name == "sans-serif" || name == "serif" || name == "monospace" || name == "cursive";
}

template <std::size_t N>
void appendAll(std::vector<std::string>& out, const std::array<std::string_view, N>& names) {
  out.insert(out.end(), names.begin(), names.end());
}

}  // namespace

const FontCatalogEntry* FontResolver::find(std::string_view family) {
  const FontCatalog& catalog = fontCatalog();
  // The catalogue index is searched by lower-case name, so the request is trimmed and lowered
  // first. The pointer returned refers into the catalogue's own entries, and is null for an
  // unknown family.
  const auto it = catalog.index.find(formula::toLowerUtf8(trimUnicodeSpaces(family)));
  return it == catalog.index.end() ? nullptr : &catalog.entries[it->second];
}

// If the catalogue has no entry for "Courier", the list is Courier, Liberation Mono, Aptos,
// Calibri, Segoe UI, sans-serif: the twin is found by the request, and a missing entry counts as
// sans serif.
std::vector<std::string> familyCandidates(std::string_view family, std::string_view fallbackFamily) {
  std::string name = trimUnicodeSpaces(family);
  if (name.empty()) name = std::string(fallbackFamily);
  // Taken before the catalogue's spelling replaces the name, so the metric twins are matched
  // against what was asked for.
  const std::string lowered = formula::toLowerUtf8(name);
  const FontCatalogEntry* entry = FontResolver::find(name);
  if (entry) name = std::string(entry->name);

  // Order is preference here, since resolve() stops at the first installed name: closest matches
  // go in before the broad category lists.
  std::vector<std::string> list{name};
  if (entry && !entry->substitute.empty()) list.emplace_back(entry->substitute);
  for (const MetricTwin& twin : kMetricTwins) {
    if (twin.request == lowered) list.emplace_back(twin.family);
  }
  switch (entry ? entry->category : FontCategory::SansSerif) {
    case FontCategory::Serif: appendAll(list, kSerifFallbacks); break;
    case FontCategory::Monospace: appendAll(list, kMonoFallbacks); break;
    case FontCategory::Handwriting: appendAll(list, kHandwritingFallbacks); break;
    default: appendAll(list, kSansFallbacks); break;
  }

  // A serif request for Georgia meets Georgia again among its fallbacks; only the first,
  // better-placed occurrence is kept. The comparison is exact, so spellings that differ in case
  // both stay.
  std::vector<std::string> unique;
  unique.reserve(list.size());
  for (std::string& candidate : list) {
    if (std::find(unique.begin(), unique.end(), candidate) == unique.end()) unique.push_back(std::move(candidate));
  }
  return unique;
}

FontResolver::FontResolver(std::vector<std::string> installedFamilies, std::string defaultFamily)
    : installed_(std::move(installedFamilies)), defaultFamily_(std::move(defaultFamily)) {
  // Lowering has to come before sorting: resolve() runs a binary search with lower-case names,
  // which needs the order of the lowered text.
  for (std::string& name : installed_) name = formula::toLowerUtf8(name);
  std::sort(installed_.begin(), installed_.end());
}

std::string FontResolver::resolve(std::string_view family) {
  const std::string request(family);
  if (const auto it = cache_.find(request); it != cache_.end()) return it->second;

  // Returned as given when no candidate is installed; it is not itself looked up in the installed
  // list.
  std::string answer = defaultFamily_;
  for (std::string& candidate : familyCandidates(family, "Aptos")) {
    if (isGenericKeyword(candidate)) continue;
    if (std::binary_search(installed_.begin(), installed_.end(), formula::toLowerUtf8(candidate))) {
      // The answer keeps the candidate's spelling, not the lower-case form stored in installed_.
      answer = std::move(candidate);
      break;
    }
  }
  // Fallbacks to the default are remembered too, so an unavailable family is searched for once per
  // request text.
  cache_.emplace(request, answer);
  return answer;
}

}  // namespace brivane::layout
