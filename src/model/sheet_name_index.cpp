#include "model/sheet_name_index.h"

#include "model/sheet.h"
#include "model/workbook.h"

namespace brivane::model {

void SheetNameIndex::clear() {
  built_ = false;
  indexed_.clear();
  first_.clear();
}

void SheetNameIndex::add(std::size_t position) {
  first_.try_emplace(foldSheetName(indexed_[position].name), position);
}

void SheetNameIndex::build(const std::vector<std::unique_ptr<Sheet>>& sheets) {
  clear();
  indexed_.reserve(sheets.size());
  first_.reserve(sheets.size());
  for (const auto& sheet : sheets) {
    indexed_.push_back({sheet.get(), sheet->name});
    add(indexed_.size() - 1);
  }
  built_ = true;
}

void SheetNameIndex::appended(const std::vector<std::unique_ptr<Sheet>>& sheets) {
  if (!built_) return;
  if (indexed_.size() + 1 != sheets.size()) {
    clear();
    return;
  }
  indexed_.push_back({sheets.back().get(), sheets.back()->name});
  add(indexed_.size() - 1);
}

bool SheetNameIndex::unchanged(const std::vector<std::unique_ptr<Sheet>>& sheets) const {
  if (sheets.size() != indexed_.size()) return false;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (sheets[i].get() != indexed_[i].sheet || sheets[i]->name != indexed_[i].name) return false;
  }
  return true;
}

Sheet* SheetNameIndex::find(std::string_view folded, const std::vector<std::unique_ptr<Sheet>>& sheets) {
  if (!built_) build(sheets);
  auto found = first_.find(folded);
  const bool current = found != first_.end() ? sheets[found->second]->name == indexed_[found->second].name
                                              : unchanged(sheets);
  if (!current) {
    build(sheets);
    found = first_.find(folded);
  }
  return found != first_.end() ? sheets[found->second].get() : nullptr;
}

}  // namespace brivane::model
