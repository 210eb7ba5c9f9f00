// Reading side of the zip layer: entries found by name in the directory (zip_storage.h) and inflated
// over zlib in 16 KiB steps by the budgeted read loop, each entry's CRC-32 checked at its end. All
// sizes are unsigned 64-bit, so no cap can wrap around.
//
// JUCE's zip reader is not used for reading: it builds a local time for every entry while it opens
// (a stat of the zone file each, half a second for 65,535 entries), and an entry that declares a
// size of 0 makes its buffered stream refill 32 bytes at a time.
#include "io/xlsx/package/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <type_traits>
#include <unordered_set>

#include "core/ascii.h"
#include "io/xlsx/package/part_names.h"
#include "io/xlsx/package/zip_storage.h"

namespace brivane::io {

namespace {

constexpr std::size_t kReadChunkBytes = 16'384;
// Stored bytes handed to zlib at a time: a view of an archive in memory, read from a file otherwise.
constexpr std::size_t kInputChunkBytes = 262'144;

std::string_view withoutLeadingSlashes(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

}  // namespace

// Hands out an entry's data in chunks of at most 16 KiB: stored bytes as they are, deflated bytes
// inflated. A fault (corrupt or truncated data, or a file that can be read no further) ends the stream
// after the bytes before it; complete() then tells it apart from the stream's own end.
class ZipInflater {
 public:
  // An entry of no stored bytes at all is empty whatever its method says.
  ZipInflater(const ZipStorage& storage, const ZipStorage::Data& data, bool deflated)
      : storage_(storage), data_(data), deflated_(deflated && data.length > 0) {
    if (deflated_) ok_ = inflateInit2(&zlib_, -MAX_WBITS) == Z_OK;
    zlib_.avail_in = 0;
  }
  ~ZipInflater() {
    if (deflated_ && ok_) inflateEnd(&zlib_);
  }
  ZipInflater(const ZipInflater&) = delete;
  ZipInflater& operator=(const ZipInflater&) = delete;

  bool opened() const { return ok_; }
  // Once read returned 0: whether the data ended as the entry's stream ends, with nothing missing.
  bool complete() const {
    return data_.whole && !short_ && (deflated_ ? streamEnded_ : position_ == data_.length);
  }

  // Fills `chunk` as far as the data goes; 0 at the end or after a fault.
  std::size_t read(char* chunk) {
    if (!deflated_) {
      const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunkBytes, data_.length - position_));
      if (short_ || wanted == 0) return 0;
      const std::string_view piece = storage_.bytesAt(data_.start + position_, wanted, input_);
      short_ = piece.size() < wanted;
      std::copy(piece.begin(), piece.end(), chunk);
      position_ += piece.size();
      return piece.size();
    }
    if (finished_) return 0;
    zlib_.next_out = reinterpret_cast<Bytef*>(chunk);
    zlib_.avail_out = static_cast<uInt>(kReadChunkBytes);
    while (zlib_.avail_out > 0) {
      if (zlib_.avail_in == 0 && position_ < data_.length && !short_) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(data_.length - position_, kInputChunkBytes));
        const std::string_view piece = storage_.bytesAt(data_.start + position_, wanted, input_);
        short_ = piece.size() < wanted;
        zlib_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        zlib_.avail_in = static_cast<uInt>(piece.size());
        position_ += piece.size();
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
  const ZipStorage& storage_;
  ZipStorage::Data data_;
  bool deflated_;
  bool ok_ = true;
  bool finished_ = false;
  bool streamEnded_ = false;
  bool short_ = false;  // the archive gave fewer bytes than the entry has
  std::uint64_t position_ = 0;
  std::string input_;  // stored bytes read from a file, while zlib takes them
  z_stream zlib_{};
};

ZipPackage::ZipPackage(std::unique_ptr<ZipStorage> storage, const ZipLimits& limits, std::uint64_t archiveBytes)
    : storage_(std::move(storage)), limits_(limits), archiveBytes_(archiveBytes) {
  const std::vector<ZipStorage::Entry>& entries = storage_->entries();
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
    if (entries[i].name.find('%') != std::string_view::npos) {
      std::string decoded = percentDecoded(withoutLeadingSlashes(entries[i].foldedName));
      for (char& c : decoded) c = core::asciiLower(c);
      decodedIndex_.try_emplace(std::move(decoded), static_cast<int>(i));
    }
  }
}

ZipPackage::~ZipPackage() = default;

std::unique_ptr<ZipPackage> ZipPackage::open(std::string_view bytes, const ZipLimits& limits) {
  std::unique_ptr<ZipStorage> storage = ZipStorage::inMemory(std::string(bytes));
  if (storage == nullptr) return nullptr;
  const std::uint64_t size = storage->size();
  return std::unique_ptr<ZipPackage>(new ZipPackage(std::move(storage), limits, size));
}

std::unique_ptr<ZipPackage> ZipPackage::openFile(const std::filesystem::path& path, const ZipLimits& limits,
                                                 bool& unreadable) {
  std::unique_ptr<ZipStorage> storage = ZipStorage::inFile(path, unreadable);
  if (storage == nullptr) return nullptr;
  const std::uint64_t size = storage->size();
  return std::unique_ptr<ZipPackage>(new ZipPackage(std::move(storage), limits, size));
}

std::vector<std::string> ZipPackage::entryNames() const {
  std::vector<std::string> names;
  names.reserve(storage_->entries().size());
  for (const ZipStorage::Entry& entry : storage_->entries()) names.emplace_back(entry.name);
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
  if (first >= 0 || second >= 0) return first < 0 ? second : second < 0 ? first : std::min(first, second);
  // Names are asked for decoded: an entry stored with "%XX" escapes in its name answers to them too.
  if (decodedIndex_.empty()) return -1;
  const auto decoded = decodedIndex_.find(foldedQuery_);
  return decoded != decodedIndex_.end() ? decoded->second : -1;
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
  const ZipStorage::Entry& entry = storage_->entries()[static_cast<std::size_t>(index)];
  const std::uint64_t budget = remainingBudget();
  if (entry.declaredSize > budget) {
    lastReadOverBudget_ = true;
    return nullptr;
  }
  ZipStorage::EntryFault fault = ZipStorage::EntryFault::Unreadable;
  const std::optional<ZipStorage::Data> data = storage_->entryData(entry, &fault);
  if (!data) {
    if (fault != ZipStorage::EntryFault::Unreadable && !forgedEntry_) {
      forgedEntry_ = ForgedEntry{std::string(entry.name), fault == ZipStorage::EntryFault::NameDiffers};
    }
    return nullptr;
  }
  auto inflater = std::make_unique<ZipInflater>(*storage_, *data, entry.method == 8);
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
