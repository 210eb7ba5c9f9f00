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

StyleTable::StyleTable() : StyleTable(std::vector<Json>{}) {}

StyleTable::StyleTable(const std::vector<Json>& styles) {
  if (styles.empty()) {
    Json style = defaultCellStyle();
    std::string key = core::canonicalJson(style);
    append(std::move(style), std::move(key));
    return;
  }
  styles_.reserve(styles.size());
  const Json base = defaultCellStyle();
  for (const Json& given : styles) {
    Json merged = core::mergeJson(base, given);
    std::string key = core::canonicalJson(merged);
    styles_.push_back(std::move(merged));
    index_.try_emplace(std::move(key), styles_.size() - 1);
  }
}

std::size_t StyleTable::append(Json style, std::string key) {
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

std::size_t StyleTable::applyPatch(std::size_t position, const Json& patch) {
  return intern(core::mergeJson(at(position), patch));
}

const Json& StyleTable::at(std::size_t position) const {
  return position < styles_.size() ? styles_[position] : styles_[0];
}

Json StyleTable::toJson() const { return Json(std::vector<Json>(styles_)); }

}  // namespace brivane::model
