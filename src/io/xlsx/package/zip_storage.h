// Where a zip package's bytes come from, and what its central directory lists. The archive is either
// held in memory, or left in its file and read where an entry's data are asked for, so that opening a
// workbook holds only its directory besides what is inflated. The directory is the one the end record
// (or the ZIP64 end record a locator before it points to) names, with every offset and length checked
// against the archive.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::io {

class ZipStorage {
 public:
  // One header of the central directory. Names are views into the directory's bytes, or into the
  // storage's own texts for those repaired to UTF-8 or lower-cased for the index.
  struct Entry {
    std::string_view name;
    std::string_view foldedName;  // ASCII lower-cased
    std::string_view storedName;  // the name's bytes as the directory holds them
    std::uint32_t flags = 0;
    std::uint32_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t declaredSize = 0;
    std::uint64_t localHeaderOffset = 0;
    // Where the entry's bytes must end: the next local header in the archive, or the directory. Of
    // entries that claim one local header, all but the first in directory order end where it starts.
    std::uint64_t endBound = 0;
  };

  // Why an entry's bytes cannot be had.
  enum class EntryFault {
    Unreadable,   // no local header where the directory says, encrypted, or a method other than stored or deflated
    NameDiffers,  // its local header names another entry
    Overlaps,     // its bytes run into another entry's, or into the directory
  };

  // Where an entry's stored bytes lie: `length` of them from `start`, which are all of them unless the
  // archive ends first (`whole` false). `agrees` tells whether the local header says of them what the
  // directory says: the same method and, unless it leaves them to a descriptor after the data, the same
  // CRC-32 and sizes; and for stored data, a size that is their length. An entry of which they say two
  // things cannot be given back as it came, whatever its bytes inflate to.
  struct Data {
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    bool whole = false;
    bool agrees = false;
  };

  // The archive as bytes in memory; null unless they end with an end-of-central-directory record
  // (within the last 65,557 bytes).
  static std::unique_ptr<ZipStorage> inMemory(std::string bytes);
  // The archive in a file, read as needed; null when the file cannot be read (`unreadable` is then set)
  // or holds no end record.
  static std::unique_ptr<ZipStorage> inFile(const std::filesystem::path& path, bool& unreadable);

  ~ZipStorage();
  ZipStorage(const ZipStorage&) = delete;
  ZipStorage& operator=(const ZipStorage&) = delete;

  std::uint64_t size() const { return size_; }
  const std::vector<Entry>& entries() const { return entries_; }

  // Up to `n` bytes of the archive from `offset`: a view of what is held, or of `scratch` into which
  // they were read. Fewer at the end of the archive, or where the file can be read no further.
  std::string_view bytesAt(std::uint64_t offset, std::size_t n, std::string& scratch) const;

  // An entry's stored bytes, or no value and why (in `fault` when given). An archive whose directory
  // points several entries at one local header, or at bytes that overlap, is refused entry by entry,
  // as Python's zipfile refuses it: a few bytes cannot then be read as many parts.
  std::optional<Data> entryData(const Entry& entry, EntryFault* fault = nullptr) const;

 private:
  ZipStorage() = default;
  // Reads the directory that the end record at `endRecord` points to: up to its entry count, stopping
  // at the first header that is not one or does not fit before the directory's end.
  void readDirectory(std::uint64_t endRecord);
  // Sets every entry's endBound, the directory starting at `directoryStart`.
  void boundEntries(std::uint64_t directoryStart);

  int fd_ = -1;             // the file, when the archive was left there
  std::uint64_t size_ = 0;  // the archive's bytes
  std::string held_;        // the whole archive, or the directory's bytes from heldStart_ when in a file
  std::uint64_t heldStart_ = 0;
  std::vector<Entry> entries_;
  std::deque<std::string> ownedTexts_;  // a deque, so that views into its texts stay valid as it grows
};

}  // namespace brivane::io
