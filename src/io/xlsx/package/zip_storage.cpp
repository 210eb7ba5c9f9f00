#include "io/xlsx/package/zip_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/ascii.h"
#include "core/utf.h"

namespace brivane::io {
namespace {

constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kMaxCommentBytes = 65'535;
constexpr std::size_t kDirectoryHeaderBytes = 46;
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kZip64LocatorBytes = 20;
constexpr std::size_t kZip64EndRecordBytes = 56;
constexpr std::uint32_t kDirectorySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64ExtraId = 0x0001;
constexpr std::uint32_t kSaturated32 = 0xFFFF'FFFFu;

std::uint32_t read16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t read32(std::string_view bytes, std::size_t at) { return read16(bytes, at) | read16(bytes, at + 2) << 16; }

std::uint64_t read64(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint64_t>(read32(bytes, at)) | static_cast<std::uint64_t>(read32(bytes, at + 4)) << 32;
}

// Where the end-of-central-directory record starts: the signature "PK\5\6" searched backwards from
// the last place a record can start down to the earliest one a maximal comment allows.
std::optional<std::size_t> findEndRecord(std::string_view bytes) {
  if (bytes.size() < kEndRecordBytes) return std::nullopt;
  const std::size_t highest = bytes.size() - kEndRecordBytes;
  const std::size_t lowest = highest > kMaxCommentBytes ? highest - kMaxCommentBytes : 0;
  for (std::size_t at = highest + 1; at-- > lowest;) {
    if (bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 5 && bytes[at + 3] == 6) return at;
  }
  return std::nullopt;
}

// The ZIP64 extra field of a directory header holds, in this order, the 64-bit values of the fields
// that are all ones in the header: size, compressed size, local header offset. A value it lacks
// leaves the field as it was, which no archive can satisfy.
void readZip64Sizes(std::string_view extra, ZipStorage::Entry& entry) {
  while (extra.size() >= 4) {
    const std::uint32_t id = read16(extra, 0);
    const std::size_t length = std::min<std::size_t>(read16(extra, 2), extra.size() - 4);
    if (id == kZip64ExtraId) {
      std::string_view values = extra.substr(4, length);
      for (std::uint64_t* field : {&entry.declaredSize, &entry.compressedSize, &entry.localHeaderOffset}) {
        if (*field != kSaturated32) continue;
        if (values.size() < 8) return;
        *field = read64(values, 0);
        values.remove_prefix(8);
      }
      return;
    }
    extra.remove_prefix(4 + length);
  }
}

// Whether a local header (its fixed fields read) says of the entry what its directory header says. A
// header whose flags leave the CRC and sizes to a descriptor after the data holds none of them; a
// ZIP64 header gives its sizes in an extra field, and saturated fields here.
bool localHeaderAgrees(std::string_view local, const ZipStorage::Entry& entry) {
  constexpr std::uint32_t kDescriptorFlag = 1 << 3;
  if (read16(local, 8) != entry.method) return false;
  if (entry.method == 0 && entry.compressedSize != entry.declaredSize) return false;
  if ((read16(local, 6) & kDescriptorFlag) != 0) return true;
  const auto sameSize = [](std::uint32_t field, std::uint64_t size) { return field == kSaturated32 || field == size; };
  return read32(local, 14) == entry.crc && sameSize(read32(local, 18), entry.compressedSize) &&
         sameSize(read32(local, 22), entry.declaredSize);
}

}  // namespace

ZipStorage::~ZipStorage() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<ZipStorage> ZipStorage::inMemory(std::string bytes) {
  const std::optional<std::size_t> endRecord = findEndRecord(bytes);
  if (!endRecord) return nullptr;
  std::unique_ptr<ZipStorage> storage(new ZipStorage());
  storage->size_ = bytes.size();
  storage->held_ = std::move(bytes);
  storage->readDirectory(*endRecord);
  return storage;
}

std::unique_ptr<ZipStorage> ZipStorage::inFile(const std::filesystem::path& path, bool& unreadable) {
  unreadable = true;
  std::unique_ptr<ZipStorage> storage(new ZipStorage());
  storage->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (storage->fd_ < 0 || ::fstat(storage->fd_, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  storage->size_ = static_cast<std::uint64_t>(status.st_size);
  // The end record lies within the last 65,557 bytes.
  const auto tailBytes =
      static_cast<std::size_t>(std::min<std::uint64_t>(storage->size_, kEndRecordBytes + kMaxCommentBytes));
  const std::uint64_t tailStart = storage->size_ - tailBytes;
  std::string scratch;
  const std::string_view tail = storage->bytesAt(tailStart, tailBytes, scratch);
  if (tail.size() != tailBytes) return nullptr;
  unreadable = false;
  const std::optional<std::size_t> endRecord = findEndRecord(tail);
  if (!endRecord) return nullptr;
  storage->readDirectory(tailStart + *endRecord);
  return storage;
}

std::string_view ZipStorage::bytesAt(std::uint64_t offset, std::size_t n, std::string& scratch) const {
  if (offset >= size_) return {};
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
  if (offset >= heldStart_ && offset - heldStart_ <= held_.size() && n <= held_.size() - (offset - heldStart_)) {
    return std::string_view(held_).substr(static_cast<std::size_t>(offset - heldStart_), n);
  }
  if (fd_ < 0) return {};
  scratch.resize(n);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd_, scratch.data() + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return std::string_view(scratch).substr(0, done);
}

void ZipStorage::readDirectory(std::uint64_t endRecord) {
  std::string scratch;
  const std::string_view record = bytesAt(endRecord, kEndRecordBytes, scratch);
  if (record.size() < kEndRecordBytes) return;
  std::uint64_t count = read16(record, 10);
  std::uint64_t offset = read32(record, 16);
  std::uint64_t end = endRecord;
  // A ZIP64 end record (streaming writers always write one) replaces the fields the small one could
  // not hold; a locator that points anywhere else is no such record.
  if (endRecord >= kZip64LocatorBytes) {
    std::string locatorScratch;
    const std::string_view locator = bytesAt(endRecord - kZip64LocatorBytes, kZip64LocatorBytes, locatorScratch);
    const std::uint64_t locatorStart = endRecord - kZip64LocatorBytes;
    if (locator.size() == kZip64LocatorBytes && read32(locator, 0) == kZip64LocatorSignature) {
      const std::uint64_t at = read64(locator, 8);
      std::string recordScratch;
      const std::string_view zip64 = at <= locatorStart && locatorStart - at >= kZip64EndRecordBytes
                                         ? bytesAt(at, kZip64EndRecordBytes, recordScratch)
                                         : std::string_view();
      if (zip64.size() == kZip64EndRecordBytes && read32(zip64, 0) == kZip64EndSignature) {
        count = read64(zip64, 32);
        offset = read64(zip64, 48);
        end = at;
      }
    }
  }
  if (offset > end) return;
  const auto length = static_cast<std::size_t>(end - offset);
  if (fd_ >= 0) {
    // Only the directory is held: names stay views into it, and entries are read from the file.
    held_ = std::string(bytesAt(offset, length, scratch));
    heldStart_ = offset;
  }
  const std::string_view directory =
      fd_ >= 0 ? std::string_view(held_) : std::string_view(held_).substr(static_cast<std::size_t>(offset), length);

  std::size_t at = 0;
  const std::size_t limit = directory.size();
  entries_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, limit / kDirectoryHeaderBytes)));
  for (std::uint64_t i = 0; i < count; ++i) {
    if (at > limit || limit - at < kDirectoryHeaderBytes || read32(directory, at) != kDirectorySignature) break;
    const std::size_t nameLength = read16(directory, at + 28);
    const std::size_t extraLength = read16(directory, at + 30);
    const std::size_t headerLength = kDirectoryHeaderBytes + nameLength + extraLength + read16(directory, at + 32);
    if (limit - at < kDirectoryHeaderBytes + nameLength) break;
    Entry entry;
    entry.name = directory.substr(at + kDirectoryHeaderBytes, nameLength);
    entry.storedName = entry.name;
    if (!core::isValidUtf8(entry.name)) entry.name = ownedTexts_.emplace_back(core::repairUtf8(entry.name));
    entry.foldedName = entry.name;
    if (std::any_of(entry.name.begin(), entry.name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      entry.foldedName = ownedTexts_.emplace_back(core::asciiLowered(entry.name));
    }
    entry.flags = read16(directory, at + 8);
    entry.method = read16(directory, at + 10);
    entry.crc = read32(directory, at + 16);
    entry.compressedSize = read32(directory, at + 20);
    entry.declaredSize = read32(directory, at + 24);
    entry.localHeaderOffset = read32(directory, at + 42);
    if (limit - at - kDirectoryHeaderBytes - nameLength >= extraLength) {
      readZip64Sizes(directory.substr(at + kDirectoryHeaderBytes + nameLength, extraLength), entry);
    }
    entries_.push_back(std::move(entry));
    at += headerLength;
  }
  boundEntries(offset);
}

void ZipStorage::boundEntries(std::uint64_t directoryStart) {
  std::vector<std::size_t> order(entries_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return entries_[a].localHeaderOffset < entries_[b].localHeaderOffset;
  });
  // From the last local header back: each entry ends where the next one starts; of entries that share a
  // header, the first in directory order takes the header's room and the others none.
  std::uint64_t end = directoryStart;
  for (std::size_t k = order.size(); k-- > 0;) {
    std::size_t first = k;
    while (first > 0 && entries_[order[first - 1]].localHeaderOffset == entries_[order[k]].localHeaderOffset) --first;
    entries_[order[first]].endBound = end;
    for (std::size_t i = first + 1; i <= k; ++i) entries_[order[i]].endBound = entries_[order[i]].localHeaderOffset;
    end = entries_[order[first]].localHeaderOffset;
    k = first;
  }
}

std::optional<ZipStorage::Data> ZipStorage::entryData(const Entry& entry, EntryFault* fault) const {
  const auto refuse = [&](EntryFault why) -> std::optional<Data> {
    if (fault != nullptr) *fault = why;
    return std::nullopt;
  };
  if ((entry.flags & 1) != 0 || (entry.method != 0 && entry.method != 8)) return refuse(EntryFault::Unreadable);
  std::string scratch;
  const std::string_view header =
      bytesAt(entry.localHeaderOffset, kLocalHeaderBytes + entry.storedName.size(), scratch);
  if (header.size() < kLocalHeaderBytes || read32(header, 0) != kLocalSignature) return refuse(EntryFault::Unreadable);
  const std::size_t nameLength = read16(header, 26);
  if (nameLength != entry.storedName.size()) return refuse(EntryFault::NameDiffers);
  if (header.size() < kLocalHeaderBytes + nameLength) return refuse(EntryFault::Unreadable);
  if (header.substr(kLocalHeaderBytes) != entry.storedName) return refuse(EntryFault::NameDiffers);
  const std::uint64_t start = entry.localHeaderOffset + kLocalHeaderBytes + nameLength + read16(header, 28);
  if (start > entry.endBound || entry.compressedSize > entry.endBound - start) return refuse(EntryFault::Overlaps);
  if (start > size_) return refuse(EntryFault::Unreadable);
  const std::uint64_t length = std::min(entry.compressedSize, size_ - start);
  return Data{start, length, length == entry.compressedSize, localHeaderAgrees(header, entry)};
}

}  // namespace brivane::io
