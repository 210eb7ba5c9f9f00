/*
 * Records which parts the readers took, keyed by partKey, and the relationships they parsed, keyed
 * by the path as given. A read mark outranks a left-out one, whichever comes first.
 */
#include "io/xlsx/read/read_ledger.h"

namespace brivane::io {

void ReadLedger::read(std::string_view path, std::string_view sheetName) {
  if (path.empty()) return;
  Taken& taken = parts_[partKey(path)];
  // A part read by one reader and left out by another is read: what is below it is still walked.
  if (!taken.read) taken.sheetName = sheetName;
  taken.read = true;
}

void ReadLedger::leftOut(std::string_view path) {
  // An existing entry stays as it is, so a part already read remains read.
  if (!path.empty()) parts_.try_emplace(partKey(path));
}

const std::string* ReadLedger::readInSheet(std::string_view path) const {
  const auto found = parts_.find(partKey(path));
  // A part read without a sheet gives a pointer to an empty name, not null.
  return found != parts_.end() && found->second.read ? &found->second.sheetName : nullptr;
}

void ReadLedger::readRelationshipsOf(std::string_view path, const std::vector<PackageRelationship>& relationships) {
  std::vector<PackageRelationship>& kept = relationships_[std::string(path)];
  kept.clear();
  for (const PackageRelationship& rel : relationships) {
    if (!rel.target.empty()) kept.push_back(rel);
  }
}

const std::vector<PackageRelationship>* ReadLedger::relationshipsOf(std::string_view path) const {
  const auto found = relationships_.find(path);
  return found != relationships_.end() ? &found->second : nullptr;
}

}  // namespace brivane::io
