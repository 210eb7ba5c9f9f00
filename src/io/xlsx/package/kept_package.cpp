/*
 * Indexes the package's reserved entries by name and streams a requested one from the shared
 * archive, leaving the checks on its bytes to pourZipEntry.
 */
#include "io/xlsx/package/kept_package.h"

#include "io/xlsx/document_parts.h"
#include "io/xlsx/package/part_names.h"
#include "io/xlsx/package/zip_reader.h"

namespace brivane::io {

KeptPackage::KeptPackage(std::shared_ptr<const ZipStorage> storage, const std::vector<ZipEntryRef>& entries)
    : storage_(std::move(storage)) {
  // When a name repeats, try_emplace keeps the first entry and ignores the later ones.
  for (const ZipEntryRef& entry : entries) entries_.try_emplace(entry.name, entry);
}

std::shared_ptr<const KeptPackage> KeptPackage::of(const ZipPackage& package) {
  if (package.reservedEntries().empty()) return nullptr;
  return std::make_shared<KeptPackage>(package.storage(), package.reservedEntries());
}

const ZipEntryRef* KeptPackage::find(std::string_view part) const {
  // The match is exact, letter case included: the name does not go through partKey.
  const auto found = entries_.find(std::string(part));
  return found != entries_.end() ? &found->second : nullptr;
}

bool KeptPackage::pour(std::string_view part, const std::function<void(std::string_view)>& consume) const {
  const ZipEntryRef* entry = find(part);
  return entry != nullptr && pourZipEntry(*storage_, *entry, false, consume);
}

bool keptPartWritable(std::string_view name) {
  // The two spellings can differ: "xl/a%2Fb.xml" has one folder as stored, but its key is
  // "xl/a/b.xml", with two.
  return keptPartPlaceable(name) && keptPartPlaceable(storedPartKey(name));
}

const KeptPackage* keptPackageOf(const model::KeptPartSource* source) {
  // A null source, or one of another class, gives null.
  return dynamic_cast<const KeptPackage*>(source);
}

}  // namespace brivane::io
