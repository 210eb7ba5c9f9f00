// The source of the parts a workbook read from an .xlsx keeps without holding them: the package's
// archive, still open (its file stays open while the workbook lives, so a file renamed over it in the
// meantime, as a save over the input does, changes nothing), and the entries reserved for them.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/xlsx/package/entry_copy.h"
#include "model/kept_part_source.h"

namespace brivane::io {

class ZipPackage;

class KeptPackage final : public model::KeptPartSource {
 public:
  KeptPackage(std::shared_ptr<const ZipStorage> storage, const std::vector<ZipEntryRef>& entries);

  // The source of the entries the package reserved, or null when it reserved none.
  static std::shared_ptr<const KeptPackage> of(const ZipPackage& package);

  bool holds(std::string_view part) const override { return find(part) != nullptr; }
  bool pour(std::string_view part, const std::function<void(std::string_view)>& consume) const override;

  // The entry kept for the part, by the name the directory gives it; null for none.
  const ZipEntryRef* find(std::string_view part) const;
  const std::shared_ptr<const ZipStorage>& storage() const { return storage_; }

 private:
  std::shared_ptr<const ZipStorage> storage_;
  std::unordered_map<std::string, ZipEntryRef> entries_;
};

// Whether a kept part may be written back under its name as the package stored it: the name is a place
// of its own (keptPartPlaceable), and so is the path that a relationship reaching it resolves to, its
// "%XX" escapes decoded.
bool keptPartWritable(std::string_view name);

// The source as the XLSX writer copies from it, when it is one.
const KeptPackage* keptPackageOf(const model::KeptPartSource* source);

}  // namespace brivane::io
