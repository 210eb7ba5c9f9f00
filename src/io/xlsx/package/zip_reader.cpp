// Reading side of the zip layer: the end record (and its ZIP64 form), the central directory and the
// entries are read here over zlib, with every offset and length checked against the archive, and the
// budgeted read loop inflates in 16 KiB steps, checking each entry's CRC-32 at its end. All sizes are
// unsigned 64-bit, so no cap can wrap around.
//
// JUCE's zip reader is not used for reading: it builds a local time for every entry while it opens
// (a stat of the zone file each, half a second for 65,535 entries), and an entry that declares a
// size of 0 makes its buffered stream refill 32 bytes at a time.
#include "io/xlsx/package/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <type_traits>
#include <unordered_set>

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
constexpr std::size_t kReadChunkBytes = 16'384;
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

// Where the central directory lies and how many headers it holds, as the end record says, or the
// ZIP64 end record that a locator right before it points to (streaming writers always write one; its
// fields replace those the small record could not hold). `end` is where the directory must stop.
struct DirectoryPlace {
  std::uint64_t count = 0;
  std::uint64_t offset = 0;
  std::size_t end = 0;
};

DirectoryPlace directoryPlace(std::string_view bytes, std::size_t endRecord) {
  DirectoryPlace place{read16(bytes, endRecord + 10), read32(bytes, endRecord + 16), endRecord};
  if (endRecord < kZip64LocatorBytes) return place;
  const std::size_t locator = endRecord - kZip64LocatorBytes;
  if (read32(bytes, locator) != kZip64LocatorSignature) return place;
  const std::uint64_t record = read64(bytes, locator + 8);
  if (record > locator || locator - record < kZip64EndRecordBytes || read32(bytes, record) != kZip64EndSignature) {
    return place;
  }
  return DirectoryPlace{read64(bytes, record + 32), read64(bytes, record + 48), static_cast<std::size_t>(record)};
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

std::string_view withoutLeadingSlashes(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

}  // namespace

// The package's own copy of the archive and its central directory. Names are views into the copy,
// or into `ownedTexts` for those that had to be repaired to UTF-8 or lower-cased for the index.
struct ZipStorage {
  struct Entry {
    std::string_view name;
    std::string_view foldedName;
    std::uint32_t flags = 0;
    std::uint32_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t declaredSize = 0;
    std::uint64_t localHeaderOffset = 0;
  };

  explicit ZipStorage(std::string bytes) : archive(std::move(bytes)) {}

  // Reads the directory the end record at `endRecord` points to: up to its entry count, stopping at
  // the first header that is not one or does not fit before the end of the directory.
  void readDirectory(std::size_t endRecord) {
    const std::string_view bytes = archive;
    const DirectoryPlace place = directoryPlace(bytes, endRecord);
    const std::size_t end = place.end;
    if (place.offset > end) return;
    auto at = static_cast<std::size_t>(place.offset);
    entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(place.count, end / kDirectoryHeaderBytes)));
    for (std::uint64_t i = 0; i < place.count; ++i) {
      if (at > end || end - at < kDirectoryHeaderBytes || read32(bytes, at) != kDirectorySignature) break;
      const std::size_t nameLength = read16(bytes, at + 28);
      const std::size_t extraLength = read16(bytes, at + 30);
      const std::size_t headerLength = kDirectoryHeaderBytes + nameLength + extraLength + read16(bytes, at + 32);
      if (end - at < kDirectoryHeaderBytes + nameLength) break;
      Entry entry;
      entry.name = bytes.substr(at + kDirectoryHeaderBytes, nameLength);
      if (!core::isValidUtf8(entry.name)) entry.name = ownedTexts.emplace_back(core::repairUtf8(entry.name));
      entry.foldedName = entry.name;
      if (std::any_of(entry.name.begin(), entry.name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        entry.foldedName = ownedTexts.emplace_back(core::asciiLowered(entry.name));
      }
      entry.flags = read16(bytes, at + 8);
      entry.method = read16(bytes, at + 10);
      entry.crc = read32(bytes, at + 16);
      entry.compressedSize = read32(bytes, at + 20);
      entry.declaredSize = read32(bytes, at + 24);
      entry.localHeaderOffset = read32(bytes, at + 42);
      if (end - at - kDirectoryHeaderBytes - nameLength >= extraLength) {
        readZip64Sizes(bytes.substr(at + kDirectoryHeaderBytes + nameLength, extraLength), entry);
      }
      entries.push_back(std::move(entry));
      at += headerLength;
    }
  }

  // The ZIP64 extra field of a directory header holds, in this order, the 64-bit values of the fields
  // that are all ones in the header: size, compressed size, local header offset. A value it lacks
  // leaves the field as it was, which no archive can satisfy.
  static void readZip64Sizes(std::string_view extra, Entry& entry) {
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

  // The stored bytes of an entry (cut at the end of the archive), or no value when its local header
  // is missing, it is encrypted or its method is neither stored nor deflated.
  std::optional<std::string_view> entryData(const Entry& entry) const {
    const std::string_view bytes = archive;
    const std::uint64_t header = entry.localHeaderOffset;
    if ((entry.flags & 1) != 0 || (entry.method != 0 && entry.method != 8)) return std::nullopt;
    if (header > bytes.size() || bytes.size() - header < kLocalHeaderBytes) return std::nullopt;
    if (read32(bytes, header) != kLocalSignature) return std::nullopt;
    const std::uint64_t start = header + kLocalHeaderBytes + read16(bytes, header + 26) + read16(bytes, header + 28);
    if (start > bytes.size()) return std::nullopt;
    return bytes.substr(start, std::min<std::uint64_t>(entry.compressedSize, bytes.size() - start));
  }

  std::string archive;
  std::vector<Entry> entries;
  std::deque<std::string> ownedTexts;  // a deque, so that views into its texts stay valid as it grows
};

// Hands out an entry's data in chunks of at most 16 KiB: stored bytes as they are, deflated bytes
// inflated. A fault (corrupt or truncated data) ends the stream after the bytes before it; complete()
// then tells it apart from the stream's own end.
class ZipInflater {
 public:
  // `whole`: the data are all the entry's stored bytes, not cut short by the end of the archive. An
  // entry of no stored bytes at all is empty whatever its method says.
  ZipInflater(std::string_view data, bool deflated, bool whole)
      : data_(data), deflated_(deflated && !data.empty()), whole_(whole) {
    if (deflated_) ok_ = inflateInit2(&zlib_, -MAX_WBITS) == Z_OK;
    zlib_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data_.data()));
    zlib_.avail_in = 0;
  }
  ~ZipInflater() {
    if (deflated_ && ok_) inflateEnd(&zlib_);
  }
  ZipInflater(const ZipInflater&) = delete;
  ZipInflater& operator=(const ZipInflater&) = delete;

  bool opened() const { return ok_; }
  // Once read returned 0: whether the data ended as the entry's stream ends, with nothing missing.
  bool complete() const { return whole_ && (deflated_ ? streamEnded_ : position_ == data_.size()); }

  // Fills `chunk` as far as the data goes; 0 at the end or after a fault.
  std::size_t read(char* chunk) {
    if (!deflated_) {
      const std::size_t count = std::min(kReadChunkBytes, data_.size() - position_);
      std::copy_n(data_.data() + position_, count, chunk);
      position_ += count;
      return count;
    }
    if (finished_) return 0;
    zlib_.next_out = reinterpret_cast<Bytef*>(chunk);
    zlib_.avail_out = static_cast<uInt>(kReadChunkBytes);
    while (zlib_.avail_out > 0) {
      if (zlib_.avail_in == 0 && position_ < data_.size()) {
        // zlib counts input in 32 bits: hand it the data in slices.
        const std::size_t slice = std::min<std::size_t>(data_.size() - position_, 1u << 30);
        zlib_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data_.data() + position_));
        zlib_.avail_in = static_cast<uInt>(slice);
        position_ += slice;
      }
      // With the input used up, inflate may still owe the output of a long match; it says
      // Z_BUF_ERROR once it owes nothing more (the data ended before the stream did).
      const int status = inflate(&zlib_, Z_NO_FLUSH);
      if (status != Z_OK) {
        finished_ = true;  // the end of the stream, truncated data or a fault
        streamEnded_ = status == Z_STREAM_END;
        break;
      }
    }
    return kReadChunkBytes - zlib_.avail_out;
  }

 private:
  std::string_view data_;
  bool deflated_;
  bool whole_;
  bool ok_ = true;
  bool finished_ = false;
  bool streamEnded_ = false;
  std::size_t position_ = 0;
  z_stream zlib_{};
};

ZipPackage::ZipPackage(std::unique_ptr<ZipStorage> storage, const ZipLimits& limits, std::uint64_t archiveBytes)
    : storage_(std::move(storage)), limits_(limits), archiveBytes_(archiveBytes) {
  const std::vector<ZipStorage::Entry>& entries = storage_->entries;
  exactIndex_.reserve(entries.size());
  foldedIndex_.reserve(entries.size());
  std::unordered_set<std::string_view> partNames;
  partNames.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view part = withoutLeadingSlashes(entries[i].foldedName);
    if (!repeatedName_ && !part.ends_with('/') && !partNames.insert(part).second) {
      repeatedName_ = std::string(entries[i].name);
    }
    exactIndex_.try_emplace(entries[i].name, static_cast<int>(i));
    if (entries[i].foldedName.data() != entries[i].name.data()) {
      foldedIndex_.try_emplace(entries[i].foldedName, static_cast<int>(i));
    }
  }
}

ZipPackage::~ZipPackage() = default;

std::unique_ptr<ZipPackage> ZipPackage::open(std::string_view bytes, const ZipLimits& limits) {
  if (!findEndRecord(bytes)) return nullptr;
  return open(std::string(bytes), limits);
}

std::unique_ptr<ZipPackage> ZipPackage::open(std::string&& bytes, const ZipLimits& limits) {
  const std::optional<std::size_t> endRecord = findEndRecord(bytes);
  if (!endRecord) return nullptr;
  const std::uint64_t size = bytes.size();
  auto storage = std::make_unique<ZipStorage>(std::move(bytes));
  storage->readDirectory(*endRecord);
  return std::unique_ptr<ZipPackage>(new ZipPackage(std::move(storage), limits, size));
}

std::vector<std::string> ZipPackage::entryNames() const {
  std::vector<std::string> names;
  names.reserve(storage_->entries.size());
  for (const ZipStorage::Entry& entry : storage_->entries) names.emplace_back(entry.name);
  return names;
}

int ZipPackage::findEntry(std::string_view name) const {
  const std::string_view key = withoutLeadingSlashes(name);
  if (const auto exact = exactIndex_.find(key); exact != exactIndex_.end()) return exact->second;
  foldedQuery_.assign(key);
  for (char& c : foldedQuery_) c = core::asciiLower(c);
  // A name without upper-case letters is its own lower-cased form, listed among the exact names only.
  const auto folded = foldedIndex_.find(foldedQuery_);
  const auto lower = exactIndex_.find(foldedQuery_);
  const int first = folded != foldedIndex_.end() ? folded->second : -1;
  const int second = lower != exactIndex_.end() ? lower->second : -1;
  return first < 0 ? second : second < 0 ? first : std::min(first, second);
}

std::uint64_t ZipPackage::remainingBudget() const {
  const std::uint64_t remainingTotal = consumed_ >= limits_.maxTotalBytes ? 0 : limits_.maxTotalBytes - consumed_;
  std::uint64_t budget = std::min(limits_.maxEntryBytes, remainingTotal);
  if (limits_.maxExpansionRatio != 0) {
    const std::uint64_t ratioCap =
        std::max(saturatingProduct(limits_.maxExpansionRatio, archiveBytes_), limits_.minRatioBudget);
    budget = std::min(budget, consumed_ >= ratioCap ? 0 : ratioCap - consumed_);
  }
  return budget;
}

std::unique_ptr<ZipEntryReader> ZipPackage::openEntry(std::string_view name) {
  lastReadOverBudget_ = false;
  const int index = findEntry(name);
  if (index < 0) return nullptr;
  const ZipStorage::Entry& entry = storage_->entries[static_cast<std::size_t>(index)];
  const std::uint64_t budget = remainingBudget();
  if (entry.declaredSize > budget) {
    lastReadOverBudget_ = true;
    return nullptr;
  }
  const std::optional<std::string_view> data = storage_->entryData(entry);
  if (!data) return nullptr;
  auto inflater = std::make_unique<ZipInflater>(*data, entry.method == 8, data->size() == entry.compressedSize);
  if (!inflater->opened()) return nullptr;
  return std::unique_ptr<ZipEntryReader>(
      new ZipEntryReader(*this, std::move(inflater), budget, entry.declaredSize, entry.crc));
}

ZipEntryReader::ZipEntryReader(ZipPackage& package, std::unique_ptr<ZipInflater> inflater, std::uint64_t budget,
                               std::uint64_t declaredSize, std::uint32_t crc)
    : package_(&package), inflater_(std::move(inflater)), budget_(budget), declaredSize_(declaredSize),
      expectedCrc_(crc), crc_(static_cast<std::uint32_t>(crc32_z(0, nullptr, 0))) {}

ZipEntryReader::~ZipEntryReader() = default;

std::size_t ZipEntryReader::step(char* into) {
  if (ended_) return 0;
  const std::size_t got = inflater_->read(into);
  if (got == 0) {
    ended_ = true;
    damaged_ = !inflater_->complete() || crc_ != expectedCrc_;
    return 0;
  }
  if (accepted_ + got > budget_) {
    // More than the budget allows (the declared size was a lie): what was accepted stays charged.
    ended_ = true;
    overBudget_ = true;
    package_->lastReadOverBudget_ = true;
    return 0;
  }
  accepted_ += got;
  package_->consumed_ += got;
  crc_ = static_cast<std::uint32_t>(crc32_z(crc_, reinterpret_cast<const Bytef*>(into), got));
  return got;
}

std::size_t ZipEntryReader::read(char* buffer, std::size_t n) {
  std::size_t filled = 0;
  if (spillAt_ < spill_.size()) {
    filled = std::min(n, spill_.size() - spillAt_);
    std::copy_n(spill_.data() + spillAt_, filled, buffer);
    spillAt_ += filled;
    return filled;
  }
  // Whole steps go straight into the caller's buffer; a request shorter than a step takes one through
  // the spill.
  while (n - filled >= kReadChunkBytes) {
    const std::size_t got = step(buffer + filled);
    filled += got;
    if (got < kReadChunkBytes) return filled;
  }
  if (filled == 0 && n > 0) {
    spill_.resize(kReadChunkBytes);
    spill_.resize(step(spill_.data()));
    spillAt_ = std::min(n, spill_.size());
    std::copy_n(spill_.data(), spillAt_, buffer);
    filled = spillAt_;
  }
  return filled;
}

template <class Bytes>
std::optional<Bytes> ZipPackage::readEntry(std::string_view name) {
  const std::unique_ptr<ZipEntryReader> reader = openEntry(name);
  if (reader == nullptr) return std::nullopt;
  const std::uint64_t budget = reader->budget();
  Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(reader->declaredSize()));
  char chunk[kReadChunkBytes];
  for (;;) {
    const std::size_t got = reader->read(chunk, kReadChunkBytes);
    if (got == 0) break;
    if (bytes.size() + got > bytes.capacity()) {
      // Grow by doubling, but never past the budget: a lying size allocates no more than it may read.
      const std::uint64_t grown = std::max<std::uint64_t>(2 * bytes.capacity(), bytes.size() + got);
      bytes.reserve(static_cast<std::size_t>(std::min(budget, grown)));
    }
    if constexpr (std::is_same_v<Bytes, std::string>) {
      bytes.append(chunk, got);  // the iterator form builds a temporary string per chunk
    } else {
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
  }
  if (reader->overBudget() || reader->damaged()) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::uint8_t>> ZipPackage::readBytes(std::string_view name) {
  return readEntry<std::vector<std::uint8_t>>(name);
}

std::optional<std::string> ZipPackage::read(std::string_view name) { return readEntry<std::string>(name); }

}  // namespace brivane::io
