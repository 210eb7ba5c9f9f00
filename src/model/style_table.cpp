/*
 * Keeps a list of complete cell styles that callers refer to by position. A style coming in is
 * merged over the default, turned into canonical text and looked up by that text; intern appends
 * it only when the text is new. styles_ and looks_ grow together, since one position indexes both,
 * and entries are not changed afterwards, so positions given out keep their meaning.
 */
#include "model/style_table.h"

#include "model/json_merge.h"

namespace brivane::model {

using core::Json;

Json noneStyleJson() { return Json{{"type", "none"}, {"color", Json()}}; }

Json defaultCellStyle() {
  return Json{
      {"numFmt", "General"},
      {"font", Json{{"bold", false},
                    {"italic", false},
                    {"underline", false},
                    {"strike", false},
                    {"color", "#000000"},
                    {"name", "Aptos"},
                    {"size", 11}}},
      {"fill", noneStyleJson()},
      {"border", Json{{"top", Json()}, {"bottom", Json()}, {"left", Json()}, {"right", Json()}, {"diagonal", Json()}}},
      {"align", Json{{"h", "general"}, {"v", "bottom"}, {"wrap", false}, {"shrink", false}, {"indent", 0}, {"rotate", 0}}},
  };
}

namespace {

const std::string& defaultKey() {
  static const std::string key = core::canonicalJson(defaultCellStyle());
  return key;
}

}  // namespace

std::shared_ptr<const CellLook> StyleTable::lookOf(const Json& style, const std::string& key) {
  // Built on first use and kept for the whole run, so the default style is not read again for each
  // table.
  static const auto kDefaultLook = std::make_shared<const CellLook>(readCellLook(defaultCellStyle()));
  return key == defaultKey() ? kDefaultLook : std::make_shared<const CellLook>(readCellLook(style));
}

StyleTable::StyleTable() : StyleTable(std::vector<Json>{}) {}

StyleTable::StyleTable(const std::vector<Json>& styles) {
  if (styles.empty()) {
    append(defaultCellStyle(), defaultKey());
    return;
  }
  styles_.reserve(styles.size());
  looks_.reserve(styles.size());
  const Json base = defaultCellStyle();
  for (const Json& given : styles) {
    Json merged = core::mergeJson(base, given);
    std::string key = core::canonicalJson(merged);
    // A repeat shares the look of its first copy.
    const auto [found, added] = index_.try_emplace(key, styles_.size());
    // Repeats keep an entry of their own so that later positions do not shift: styles A, B, A fill
    // positions 0 to 2, while index_ leads A to 0.
    looks_.push_back(added ? lookOf(merged, key) : looks_[found->second]);
    styles_.push_back(std::move(merged));
  }
}

std::size_t StyleTable::append(Json style, std::string key) {
  // The look is read before the lines below move style and key away.
  looks_.push_back(lookOf(style, key));
  styles_.push_back(std::move(style));
  index_.emplace(std::move(key), styles_.size() - 1);
  return styles_.size() - 1;
}

std::size_t StyleTable::intern(const Json& style) {
  Json merged = core::mergeJson(defaultCellStyle(), style);
  std::string key = core::canonicalJson(merged);
  if (const auto found = index_.find(key); found != index_.end()) return static_cast<std::size_t>(found->second);
  return append(std::move(merged), std::move(key));
}

// The style at position stays as it is for its other users; the patched copy gets the position of
// an equal style or a new one.
std::size_t StyleTable::applyPatch(std::size_t position, const Json& patch) {
  return intern(core::mergeJson(at(position), patch));
}

const Json& StyleTable::at(std::size_t position) const {
  return position < styles_.size() ? styles_[position] : styles_[0];
}

Json StyleTable::toJson() const { return Json(std::vector<Json>(styles_)); }

}  // namespace brivane::model
