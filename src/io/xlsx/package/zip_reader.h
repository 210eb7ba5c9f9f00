// The reading side of the zip layer under XLSX: a read-only package, held in memory or read from its
// file, that hands out entries by name within fixed inflate budgets, so a zip bomb is refused, never
// inflated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/common/byte_source.h"
#include "io/xlsx/package/entry_copy.h"

namespace brivane::io {

// Inflate caps of one package, all in bytes except the ratio.
struct ZipLimits {
  std::uint64_t maxEntryBytes = 0;      // one entry
  std::uint64_t maxTotalBytes = 0;      // all reads of the package together
  std::uint64_t maxExpansionRatio = 0;  // the total may not pass this many times the archive; 0: no ratio cap
  std::uint64_t minRatioBudget = 0;     // floor of the ratio cap, for small archives
};

// The caps every XLSX import opens its package with: 256 MiB per entry, 1 GiB in all, 1000 times the
// archive but at least 16 MiB.
inline constexpr ZipLimits kXlsxImportZipLimits{268'435'456, 1'073'741'824, 1000, 16'777'216};

// Where the archive's bytes come from, with its central directory (zip_storage.h), and the inflating of
// one entry (zip_inflater.h).
class ZipStorage;
class ZipInflater;
class ZipPackage;

// One entry's bytes handed out as they are inflated, in 16 KiB steps, within the budget the package had
// left when the entry was opened. Every step is charged to the package as it is read, and the step that
// would pass the budget ends the entry instead (overBudget() then tells). A fault in the data ends it
// after the bytes before the fault; at the end, damaged() tells whether the bytes are not the entry's
// (a fault, data cut short, or a CRC-32 other than the directory's), so a reader that took them as
// they came can drop what it made of them. Only one entry of a package is read at a time, and the
// package must outlive its readers.
class ZipEntryReader final : public ByteSource {
 public:
  ~ZipEntryReader() override;
  ZipEntryReader(const ZipEntryReader&) = delete;
  ZipEntryReader& operator=(const ZipEntryReader&) = delete;

  std::size_t read(char* buffer, std::size_t n) override;
  bool rewind() override { return false; }
  bool overBudget() const { return overBudget_; }
  // Known once a read returned 0 without passing the budget.
  bool damaged() const { return damaged_; }
  // The most the entry may inflate to, and what its directory says it holds.
  std::uint64_t budget() const { return budget_; }
  std::uint64_t declaredSize() const { return declaredSize_; }

 private:
  friend class ZipPackage;
  ZipEntryReader(ZipPackage& package, std::unique_ptr<ZipInflater> inflater, std::uint64_t budget,
                 std::uint64_t declaredSize, std::uint32_t crc);
  // One step into `into` (16 KiB of room); 0 at the end, at a fault or past the budget.
  std::size_t step(char* into);

  ZipPackage* package_;
  std::unique_ptr<ZipInflater> inflater_;
  std::uint64_t budget_;
  std::uint64_t declaredSize_;
  std::uint64_t accepted_ = 0;
  std::uint32_t expectedCrc_;
  std::uint32_t crc_;
  bool ended_ = false;
  bool overBudget_ = false;
  bool damaged_ = false;
  std::vector<char> spill_;  // a step's bytes beyond what a short read asked for
  std::size_t spillAt_ = 0;
};

class ZipPackage {
 public:
  // Null unless the bytes end with a zip end-of-central-directory record (within the last 65,557
  // bytes); a ZIP64 end record that a locator before it points to is read too. The bytes are copied:
  // the caller may free its buffer as soon as this returns.
  static std::unique_ptr<ZipPackage> open(std::string_view bytes, const ZipLimits& limits);
  // The archive of a file, left there: only its central directory is held, and an entry's bytes are
  // read from the file as it is inflated. Null when the file cannot be read (`unreadable` is then set)
  // or is no zip archive. The file is kept open while the package lives; one replaced by a rename in
  // the meantime is still the one read.
  static std::unique_ptr<ZipPackage> openFile(const std::filesystem::path& path, const ZipLimits& limits,
                                              bool& unreadable);

  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  // Every entry name in directory order, as stored (UTF-8). Inflates nothing.
  std::vector<std::string> entryNames() const;
  // The second of two entries whose names are equal apart from leading "/" and ASCII case, as
  // stored, when there is one: such a package names one part twice and a read cannot tell which.
  const std::optional<std::string>& repeatedName() const { return repeatedName_; }

  // The inflated bytes of the named entry, or no value when there is no such entry (leading "/" are
  // ignored; an exact name wins over one equal apart from ASCII case, and that over one whose stored
  // name is equal once its "%XX" escapes are decoded; of equal names the first), when
  // its declared size is over the remaining budget, when it inflates past that budget, or when its
  // bytes are damaged (see ZipEntryReader). Every read, refused or not, is charged with the bytes it
  // inflated.
  std::optional<std::vector<std::uint8_t>> readBytes(std::string_view name);
  std::optional<std::string> read(std::string_view name);
  // The same entry as a reader of its bytes as they are inflated, so that a large part never lies
  // whole in memory; null where read would give no value before inflating anything. What it reads is
  // charged as read charges it.
  std::unique_ptr<ZipEntryReader> openEntry(std::string_view name);
  // Whether the last read gave no value because the entry passed its budget (a missing or damaged
  // entry is no such case).
  bool lastReadOverBudget() const { return lastReadOverBudget_; }
  // Whether the directory lists the entry a read of `name` would find (leading "/" and ASCII case as
  // read takes them); inflates nothing.
  bool hasEntry(std::string_view name) const { return findEntry(name) >= 0; }

  // The entry a read of `name` finds, kept to be copied later (entry_copy.h) instead of read now. Its
  // declared size is charged as a read of it would be charged, so that what a workbook keeps counts
  // against the caps with what it reads. No value where a read would give none before inflating
  // anything (no such entry, a declared size over the remaining budget, which lastReadOverBudget() then
  // tells, data not where the directory says), nor where the headers tell that the entry cannot be
  // copied as it came: data the archive cuts short, a local header that disagrees with the directory
  // (ZipStorage::Data::agrees).
  std::optional<ZipEntryRef> reserveEntry(std::string_view name);
  // The size the directory declares for the entry a read of `name` finds; none when there is none.
  std::optional<std::uint64_t> entrySize(std::string_view name) const;
  // The entries reserved so far, in order.
  const std::vector<ZipEntryRef>& reservedEntries() const { return reserved_; }
  // The archive, for copies of reserved entries made after the package is gone.
  std::shared_ptr<const ZipStorage> storage() const { return storage_; }

  // An entry a read refused because the archive lies about it: its local header names another entry,
  // or its bytes overlap another entry's (many directory entries pointing at one local entry make a
  // small archive inflate to many parts). Such an archive is no package to read on.
  struct ForgedEntry {
    std::string name;  // as the directory names it
    bool nameDiffers = false;  // else its bytes overlap
  };
  // The first such entry a read met, if any.
  const std::optional<ForgedEntry>& forgedEntry() const { return forgedEntry_; }

  // The most bytes the next read may inflate, by the per-entry, total and ratio caps.
  std::uint64_t remainingBudget() const;
  std::uint64_t consumedBytes() const { return consumed_; }
  std::uint64_t archiveBytes() const { return archiveBytes_; }

 private:
  friend class ZipEntryReader;
  ZipPackage(std::shared_ptr<const ZipStorage> storage, const ZipLimits& limits, std::uint64_t archiveBytes);

  // The directory index of the entry a read names, or -1.
  int findEntry(std::string_view name) const;
  template <class Bytes>
  std::optional<Bytes> readEntry(std::string_view name);

  // Entries a read of `name` would find whose data lie where the directory says (a forged one is
  // recorded); -1 otherwise.
  int usableEntry(std::string_view name, std::optional<ZipStorage::Data>& data);

  std::shared_ptr<const ZipStorage> storage_;
  std::vector<ZipEntryRef> reserved_;
  ZipLimits limits_;
  std::uint64_t archiveBytes_ = 0;
  std::uint64_t consumed_ = 0;
  bool lastReadOverBudget_ = false;
  std::optional<std::string> repeatedName_;
  std::optional<ForgedEntry> forgedEntry_;
  // Exact names, and the ASCII-lower-cased names of those that have upper-case letters, each to the
  // first directory index that has it; the keys point into the storage.
  std::unordered_map<std::string_view, int> exactIndex_;
  std::unordered_map<std::string_view, int> foldedIndex_;
  // The names with "%XX" escapes, decoded and lower-cased, each to the first index that has it.
  std::unordered_map<std::string, int> decodedIndex_;
  mutable std::string foldedQuery_;  // reused by every lookup
};

}  // namespace brivane::io
