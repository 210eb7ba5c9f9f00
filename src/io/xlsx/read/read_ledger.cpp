#include "io/xlsx/read/read_ledger.h"

#include "core/ascii.h"

namespace brivane::io {

std::string ReadLedger::key(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  return core::asciiLowered(path);
}

void ReadLedger::read(std::string_view path, std::string_view sheetName) {
  if (path.empty()) return;
  Taken& taken = parts_[key(path)];
  // A part read by one reader and left out by another is read: what is below it is still walked.
  if (!taken.read) taken.sheetName = sheetName;
  taken.read = true;
}

void ReadLedger::leftOut(std::string_view path) {
  if (!path.empty()) parts_.try_emplace(key(path));
}

const std::string* ReadLedger::readInSheet(std::string_view path) const {
  const auto found = parts_.find(key(path));
  return found != parts_.end() && found->second.read ? &found->second.sheetName : nullptr;
}

}  // namespace brivane::io
