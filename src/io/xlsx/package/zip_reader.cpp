// Reading side of the zip layer: entries found by name in the directory (zip_storage.h) and inflated
// (zip_inflater.h) in 16 KiB steps by the budgeted read loop, each entry's CRC-32 checked at its end. All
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
#include "io/xlsx/package/zip_inflater.h"
#include "io/xlsx/package/zip_storage.h"

namespace brivane::io {

namespace {

std::string_view withoutLeadingSlashes(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

}  // namespace

ZipPackage::ZipPackage(std::shared_ptr<const ZipStorage> storage, const ZipLimits& limits, std::uint64_t archiveBytes)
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

int ZipPackage::usableEntry(std::string_view name, std::optional<ZipStorage::Data>& data) {
  lastReadOverBudget_ = false;
  const int index = findEntry(name);
  if (index < 0) return -1;
  const ZipStorage::Entry& entry = storage_->entries()[static_cast<std::size_t>(index)];
  if (entry.declaredSize > remainingBudget()) {
    lastReadOverBudget_ = true;
    return -1;
  }
  ZipStorage::EntryFault fault = ZipStorage::EntryFault::Unreadable;
  data = storage_->entryData(entry, &fault);
  if (!data) {
    if (fault != ZipStorage::EntryFault::Unreadable && !forgedEntry_) {
      forgedEntry_ = ForgedEntry{std::string(entry.name), fault == ZipStorage::EntryFault::NameDiffers};
    }
    return -1;
  }
  return index;
}

std::unique_ptr<ZipEntryReader> ZipPackage::openEntry(std::string_view name) {
  std::optional<ZipStorage::Data> data;
  const int index = usableEntry(name, data);
  if (index < 0) return nullptr;
  const ZipStorage::Entry& entry = storage_->entries()[static_cast<std::size_t>(index)];
  auto inflater = std::make_unique<ZipInflater>(*storage_, *data, entry.method == 8);
  if (!inflater->opened()) return nullptr;
  return std::unique_ptr<ZipEntryReader>(
      new ZipEntryReader(*this, std::move(inflater), remainingBudget(), entry.declaredSize, entry.crc));
}

std::optional<std::uint64_t> ZipPackage::entrySize(std::string_view name) const {
  const int index = findEntry(name);
  if (index < 0) return std::nullopt;
  return storage_->entries()[static_cast<std::size_t>(index)].declaredSize;
}

std::optional<ZipEntryRef> ZipPackage::reserveEntry(std::string_view name) {
  std::optional<ZipStorage::Data> data;
  const int index = usableEntry(name, data);
  // What the headers tell without inflating: data the archive cuts, or headers that disagree, could
  // never be copied as they came.
  if (index < 0 || !data->whole || !data->agrees) return std::nullopt;
  const ZipStorage::Entry& entry = storage_->entries()[static_cast<std::size_t>(index)];
  consumed_ += entry.declaredSize;
  return reserved_.emplace_back(
      ZipEntryRef{std::string(entry.name), static_cast<std::size_t>(index), entry.declaredSize, entry.crc});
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
