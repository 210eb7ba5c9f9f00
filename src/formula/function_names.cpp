// The function-name table and the operations on it. The table and the maps are built once, on first use.
#include "formula/function_names.h"

#include <unordered_map>
#include <vector>

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf.h"
#include "formula/builtin_function.h"

namespace brivane::formula {

namespace {

// Names that translate although the library has no such function: calling one gives #NAME?.
constexpr FunctionNamePair kNamesWithoutFunction[] = {
    {"EXPANDIR", "EXPAND"}, {"ORDENAR", "SORT"}, {"UNICOS", "UNIQUE"}, {"INFO", "INFO"}};

// A row's own Spanish name goes in before its other Spanish names. Both maps keep the first entry
// they meet for a key, so this order decides which Spanish name an English one translates back to.
std::vector<FunctionNamePair> nameRows() {
  std::vector<FunctionNamePair> rows;
  for (const auto family : builtinFunctionFamilies()) {
    for (const BuiltinFunction& row : family) {
      // Alias rows are left out of the table, so neither map is filled from them.
      if (row.flags & kSpanishAlias) continue;
      rows.push_back({row.spanish, row.english});
      forEachOtherSpanishName(row, [&](std::string_view name) { rows.push_back({name, row.english}); });
    }
  }
  // Placed last so that a built-in with the same name would win in both maps.
  rows.insert(rows.end(), std::begin(kNamesWithoutFunction), std::end(kNamesWithoutFunction));
  return rows;
}

// The vector is never changed after its first use, so spans over it stay valid.
const std::vector<FunctionNamePair>& nameTable() {
  static const std::vector<FunctionNamePair> rows = nameRows();
  return rows;
}

using NameMap = std::unordered_map<std::string_view, std::string_view>;

// Keys and values are views, not copies: the text behind the rows must outlive the map.
const NameMap& spanishToEnglish() {
  static const NameMap map = [] {
    NameMap m;
    for (const auto& row : nameTable()) m.emplace(row.spanish, row.english);  // the first row wins
    return m;
  }();
  return map;
}

const NameMap& englishToSpanish() {
  static const NameMap map = [] {
    NameMap m;
    // Several rows may share one English name; emplace ignores the later ones, which leaves the
    // built-in's main Spanish name.
    for (const auto& row : nameTable()) m.emplace(row.english, row.spanish);
    return m;
  }();
  return map;
}

// Upper case of one code point where it takes more than one, or differs from the simple mapping.
std::u32string_view upperExpansion(char32_t c) {
  switch (c) {
    case 0x00B5: return U"\u039C";
    case 0x00DF: return U"SS";
    case 0x0149: return U"\u02BCN";
    case 0x017F: return U"S";
    case 0xFB00: return U"FF";
    case 0xFB01: return U"FI";
    case 0xFB02: return U"FL";
    case 0xFB03: return U"FFI";
    case 0xFB04: return U"FFL";
    case 0xFB05: return U"ST";
    case 0xFB06: return U"ST";
    // Empty means no special case, and the caller falls back to the simple mapping.
    default: return {};
  }
}

std::optional<std::string_view> lookUp(const NameMap& map, std::string_view name) {
  const auto it = map.find(name);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::span<const FunctionNamePair> functionNameTable() { return nameTable(); }

std::string upperFunctionName(std::string_view name) {
  bool ascii = true;
  for (const char c : name) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
    // pass as ASCII.
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    std::string upper(core::trimAsciiSpace(name));
    for (char& c : upper) c = core::asciiUpper(c);
    return upper;
  }
  // Decoded first, so that trimming and upper-casing see whole code points rather than single
  // UTF-8 bytes.
  const std::u32string decoded = core::utf8ToUtf32(name);
  std::size_t begin = 0;
  std::size_t end = decoded.size();
  while (begin < end && core::isUnicodeSpace(decoded[begin])) ++begin;
  while (end > begin && core::isUnicodeSpace(decoded[end - 1])) --end;
  std::string upper;
  // Only a starting size, since the result can be longer: U+0149 takes two bytes, its expansion
  // three.
  upper.reserve(name.size());
  for (std::size_t i = begin; i < end; ++i) {
    const std::u32string_view expansion = upperExpansion(decoded[i]);
    // The expansion table is asked before the simple mapping, so "straße" becomes "STRASSE".
    if (expansion.empty()) {
      core::appendUtf8(upper, core::toUpperCodePoint(decoded[i]));
    } else {
      for (const char32_t c : expansion) core::appendUtf8(upper, c);
    }
  }
  return upper;
}

std::optional<std::string_view> spanishToEnglishName(std::string_view name) {
  return lookUp(spanishToEnglish(), name);
}

std::optional<std::string_view> englishToSpanishName(std::string_view name) {
  return lookUp(englishToSpanish(), name);
}

// Upper-casing comes first because the look-up is exact: " ordenar " becomes "ORDENAR", then
// "SORT". A name that is not a Spanish name of the table comes back upper-cased, with no sign that
// it was unknown.
std::string canonicalFunctionName(std::string_view name) {
  std::string upper = upperFunctionName(name);
  if (const auto english = spanishToEnglishName(upper)) return std::string(*english);
  return upper;
}

}  // namespace brivane::formula
