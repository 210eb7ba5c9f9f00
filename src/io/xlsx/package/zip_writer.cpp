// Writing side of the zip layer: the OOXML part order, the fixed entry date and the limits of a zip
// without Zip64. Parts are deflated here (zlib; the blocks of large parts on the run's worker pool) and handed to
// minizip as raw entries, which lays out the headers, the central directory and its end record; its
// output goes to the byte sink through the few file functions below.
#include "io/xlsx/package/zip_writer.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <deque>
#include <future>
#include <limits>

#include "core/ascii.h"
#include "io/common/worker_pool.h"
#include "io/xlsx/package/block_deflate.h"

namespace brivane::io {

namespace {

constexpr std::array<std::string_view, 9> kFixedParts = {
    "[Content_Types].xml", "_rels/.rels",         "docProps/core.xml",    "docProps/app.xml",    "xl/workbook.xml",
    "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/sharedStrings.xml", "xl/theme/theme1.xml",
};
constexpr std::uint64_t kLastRank = std::numeric_limits<std::uint64_t>::max();
constexpr std::string_view kSheetPrefix = "xl/worksheets/sheet";
constexpr std::string_view kSheetSuffix = ".xml";

// 2000-01-01 00:00:00 in the MS-DOS time and date fields every entry carries.
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = 1 | (1 << 5) | ((2000 - 1980) << 9);
constexpr std::uint16_t kVersionMadeBy = 20;
constexpr std::uint16_t kUtf8Names = 1 << 11;

std::uint32_t crcOf(std::string_view text) {
  return static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
}

// minizip's file, over the byte sink: bytes at the end are appended (refused once they would pass the size
// bound); minizip goes back only to fill in an entry's local header once its sizes are known, which the
// sink overwrites in place. A refusal is kept here and never reported to minizip, which would leave
// the entry it was opening allocated; the writer looks at failure() after each call instead.
class ZipOutput {
 public:
  ZipOutput(ByteSink& sink, std::uint64_t limit) : sink_(sink), limit_(limit) {}

  zlib_filefunc64_def functions() {
    zlib_filefunc64_def f{};
    f.zopen64_file = [](voidpf opaque, const void*, int) -> voidpf { return opaque; };
    f.zread_file = [](voidpf, voidpf, void*, uLong) -> uLong { return 0; };
    f.zwrite_file = [](voidpf, voidpf stream, const void* data, uLong size) -> uLong {
      return static_cast<ZipOutput*>(stream)->write(std::string_view(static_cast<const char*>(data), size)) ? size : 0;
    };
    f.ztell64_file = [](voidpf, voidpf stream) -> ZPOS64_T { return static_cast<ZipOutput*>(stream)->at_; };
    f.zseek64_file = [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
      return static_cast<ZipOutput*>(stream)->seek(offset, origin) ? 0 : -1;
    };
    f.zclose_file = [](voidpf, voidpf) -> int { return 0; };
    f.zerror_file = [](voidpf, voidpf) -> int { return 0; };
    f.opaque = this;
    return f;
  }

  ZipWriteFailure failure() const { return failure_; }

 private:
  // True even after a failure (the bytes are dropped), see above.
  bool write(std::string_view bytes) {
    if (failure_ != ZipWriteFailure::None) return true;
    if (at_ == end_) {
      if (bytes.size() > limit_ - std::min(limit_, end_)) return fail(ZipWriteFailure::TooLarge);
      if (!sink_.write(bytes)) return fail(ZipWriteFailure::Output);
      end_ += bytes.size();
      at_ = end_;
      return true;
    }
    if (bytes.size() > end_ - at_ || !sink_.overwrite(at_, bytes)) return fail(ZipWriteFailure::Output);
    at_ += bytes.size();
    return true;
  }

  bool seek(ZPOS64_T offset, int origin) {
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = at_;
    if (origin == ZLIB_FILEFUNC_SEEK_END) base = end_;
    if (offset > end_ - std::min(end_, base)) return false;
    at_ = base + offset;
    return true;
  }

  bool fail(ZipWriteFailure failure) {
    failure_ = failure;
    return true;
  }

  ByteSink& sink_;
  std::uint64_t limit_;
  std::uint64_t at_ = 0;   // where the next bytes go
  std::uint64_t end_ = 0;  // how many bytes the sink holds
  ZipWriteFailure failure_ = ZipWriteFailure::None;
};

// An entry's data into the open entry, in pieces minizip takes; false once minizip or the output failed.
bool writeEntryData(zipFile zip, std::string_view data, const ZipOutput& out) {
  while (!data.empty()) {
    const auto size = static_cast<unsigned>(std::min<std::size_t>(data.size(), kBlockBytes));
    if (zipWriteInFileInZip(zip, data.data(), size) != ZIP_OK || out.failure() != ZipWriteFailure::None) return false;
    data.remove_prefix(size);
  }
  return true;
}

// Opens a raw entry: the data written into it are the entry's as they are, `method` 0 (stored) or
// deflated; the level only sets the header's hint of how hard they were compressed.
bool openRawEntry(zipFile zip, const zip_fileinfo& info, const std::string& name, bool deflated, int level,
                  const ZipOutput& out) {
  return zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, deflated ? Z_DEFLATED : 0,
                                 deflated ? level : 0, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                 kVersionMadeBy, kUtf8Names, 0) == ZIP_OK &&
         out.failure() == ZipWriteFailure::None;
}

// A copied part: its entry's data as they lie in the source archive, written as the new entry's with
// the source's method and checksum, while they are inflated to check them (entry_copy.h).
ZipWriteFailure copyPart(zipFile zip, const zip_fileinfo& info, const XlsxPart& part, const ZipOutput& out) {
  const XlsxPart::Copied& copied = *part.copied;
  const std::vector<ZipStorage::Entry>& entries = copied.archive->entries();
  const bool deflated = copied.entry.index < entries.size() && entries[copied.entry.index].method == 8;
  if (!openRawEntry(zip, info, part.name, deflated, Z_DEFAULT_COMPRESSION, out)) return ZipWriteFailure::Writer;
  bool written = true;
  const bool whole = pourZipEntry(*copied.archive, copied.entry, true, [&](std::string_view piece) {
    written = written && writeEntryData(zip, piece, out);
  });
  if (!written) return ZipWriteFailure::Writer;
  if (!whole) return ZipWriteFailure::Source;
  if (zipCloseFileInZipRaw64(zip, copied.entry.size, copied.entry.crc) != ZIP_OK) return ZipWriteFailure::Writer;
  return ZipWriteFailure::None;
}

// A poured part: deflated at `level` as its bytes come, each block written as it is done.
ZipWriteFailure pourPart(zipFile zip, const zip_fileinfo& info, const XlsxPart& part, int level, const ZipOutput& out) {
  if (!openRawEntry(zip, info, part.name, level > 0, level, out)) return ZipWriteFailure::Writer;
  bool written = true;
  PartDeflater packer(level, [&](std::string_view data) { written = written && writeEntryData(zip, data, out); });
  const bool whole = part.poured->pour([&](std::string_view piece) {
    if (written) packer.append(piece);
  });
  packer.finishDrained();
  if (!written) return ZipWriteFailure::Writer;
  if (!whole || packer.size() != part.poured->size) return ZipWriteFailure::Source;
  if (zipCloseFileInZipRaw64(zip, packer.size(), packer.crc()) != ZIP_OK) return ZipWriteFailure::Writer;
  return ZipWriteFailure::None;
}

}  // namespace

struct PartDeflater::Pending {
  std::deque<std::future<std::string>> blocks;
};

PartDeflater::PartDeflater(int level, std::function<void(std::string_view)> drain)
    : level_(std::clamp(level, 0, 9)), drain_(std::move(drain)), pending_(std::make_unique<Pending>()),
      crc_(crcOf({})) {}

// Blocks still queued own their text and dictionary: nothing of this deflater is read after it goes.
PartDeflater::~PartDeflater() = default;

void PartDeflater::append(std::string_view text) {
  size_ += text.size();
  crc_ = static_cast<std::uint32_t>(crc32_z(crc_, reinterpret_cast<const Bytef*>(text.data()), text.size()));
  if (level_ == 0) {
    if (drain_) {
      if (!text.empty()) drain_(text);
      return;
    }
    if (data_.empty()) data_.emplace_back();
    data_.front().append(text);
    return;
  }
  while (!text.empty()) {
    // A full block goes only once more text follows it, so that a text of one block stays one stream.
    if (block_.size() == kBlockBytes) dispatch();
    if (block_.capacity() < kBlockBytes) block_ = takeBlockBuffer();
    const std::size_t piece = std::min(kBlockBytes - block_.size(), text.size());
    block_.append(text.substr(0, piece));
    text.remove_prefix(piece);
  }
}

void PartDeflater::dispatch() {
  std::deque<std::future<std::string>>& blocks = pending_->blocks;
  WorkerPool& pool = WorkerPool::shared();
  if (blocks.size() >= std::clamp<std::size_t>(pool.workers(), 1, kMostBlocksInFlight)) {
    emit(blocks.front().get());
    blocks.pop_front();
  }
  std::string dictionary = std::move(previous_);
  previous_.assign(block_, block_.size() - std::min(block_.size(), kDictionaryBytes));
  blocks.push_back(pool.submit([text = std::move(block_), dictionary = std::move(dictionary), level = level_]() mutable {
    return deflateBlock(std::move(text), std::move(dictionary), level, false);
  }));
  block_ = std::string();
}

void PartDeflater::emit(std::string data) {
  if (drain_) {
    drain_(data);
  } else {
    data_.push_back(std::move(data));
  }
}

void PartDeflater::end() {
  if (level_ == 0) return;
  // The last block, for most parts the only one, is deflated on this thread while the workers end
  // theirs: a part of one block never waits for a worker.
  std::string last = deflateBlock(std::move(block_), std::move(previous_), level_, true);
  for (auto& block : pending_->blocks) emit(block.get());
  pending_->blocks.clear();
  emit(std::move(last));
}

XlsxPart PartDeflater::finish(std::string name) {
  end();
  return XlsxPart{std::move(name), {}, XlsxPart::Packed{std::move(data_), size_, crc_, level_}};
}

void PartDeflater::finishDrained() { end(); }

std::uint64_t xlsxPartSize(const XlsxPart& part) {
  if (part.copied) return part.copied->entry.size;
  if (part.poured) return part.poured->size;
  return part.packed ? part.packed->size : part.bytes.size();
}

std::uint64_t xlsxPartRank(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  for (std::size_t rank = 0; rank < kFixedParts.size(); ++rank) {
    if (core::equalsIgnoringAsciiCase(name, kFixedParts[rank])) return rank;
  }
  if (name.size() <= kSheetPrefix.size() + kSheetSuffix.size() ||
      !core::equalsIgnoringAsciiCase(name.substr(0, kSheetPrefix.size()), kSheetPrefix) ||
      !core::equalsIgnoringAsciiCase(name.substr(name.size() - kSheetSuffix.size()), kSheetSuffix)) {
    return kLastRank;
  }
  const std::string_view digits = name.substr(kSheetPrefix.size(), name.size() - kSheetPrefix.size() - kSheetSuffix.size());
  // Ranks 0 to 8 are taken, so a sheet number must leave room for the 9 added to it.
  constexpr std::uint64_t kMaxNumber = kLastRank - kFixedParts.size();
  std::uint64_t number = 0;
  for (const char c : digits) {
    if (!core::isAsciiDigit(c)) return kLastRank;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (number > (kMaxNumber - digit) / 10) return kLastRank;
    number = number * 10 + digit;
  }
  return kFixedParts.size() + number;
}

ZipWriteResult writeZipPackage(std::vector<XlsxPart> parts, int compressionLevel) {
  return writeZipPackage(std::move(parts), compressionLevel, ZipWriteBounds{});
}

ZipWriteResult writeZipPackage(std::vector<XlsxPart> parts, int compressionLevel, const ZipWriteBounds& bounds) {
  StringSink sink;
  const ZipWriteFailure failure = writeZipPackage(std::move(parts), compressionLevel, bounds, sink);
  if (failure != ZipWriteFailure::None) return {std::nullopt, failure};
  return {sink.take(), ZipWriteFailure::None};
}

ZipWriteFailure writeZipPackage(std::vector<XlsxPart> parts, int compressionLevel, const ZipWriteBounds& bounds,
                                ByteSink& sink, std::string* failedPart) {
  if (parts.size() > bounds.maxParts) return ZipWriteFailure::TooManyParts;
  for (const XlsxPart& part : parts) {
    if (xlsxPartSize(part) > bounds.maxPartBytes) {
      return ZipWriteFailure::TooLarge;
    }
    if (part.name.size() > kMaxZipNameBytes) {
      if (failedPart != nullptr) *failedPart = part.name;
      return ZipWriteFailure::LongName;
    }
  }

  std::vector<std::pair<std::uint64_t, XlsxPart*>> order;
  order.reserve(parts.size());
  for (XlsxPart& part : parts) order.emplace_back(xlsxPartRank(part.name), &part);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  const int level = std::clamp(compressionLevel, 0, 9);
  ZipOutput out(sink, bounds.maxArchiveBytes);
  zlib_filefunc64_def functions = out.functions();
  zipFile zip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
  if (zip == nullptr) return out.failure() != ZipWriteFailure::None ? out.failure() : ZipWriteFailure::Writer;
  // Lets minizip go (an open entry is closed with it; the output drops every byte by now) and says why:
  // the output's own failure first, else `failure`, the part at fault named.
  XlsxPart* current = nullptr;
  const auto failed = [&](ZipWriteFailure failure = ZipWriteFailure::Writer) {
    if (out.failure() != ZipWriteFailure::None) failure = out.failure();
    if (failedPart != nullptr && current != nullptr && failure != ZipWriteFailure::Output) *failedPart = current->name;
    zipClose(zip, nullptr);
    return failure;
  };
  zip_fileinfo info{};
  info.dosDate = (static_cast<uLong>(kDosDate) << 16) | kDosTime;
  for (const auto& [rank, part] : order) {
    current = part;
    if (part->copied || part->poured) {
      const ZipWriteFailure failure =
          part->copied ? copyPart(zip, info, *part, out) : pourPart(zip, info, *part, level, out);
      if (failure != ZipWriteFailure::None) return failed(failure);
      continue;
    }
    if (!part->packed) {
      PartDeflater packer(level);
      packer.append(part->bytes);
      std::string().swap(part->bytes);
      *part = packer.finish(std::move(part->name));
    }
    XlsxPart::Packed& packed = *part->packed;
    if (!openRawEntry(zip, info, part->name, packed.level > 0, packed.level, out)) return failed();
    for (std::string& piece : packed.data) {
      // A stored part is one piece, which may pass what one call takes.
      if (!writeEntryData(zip, piece, out)) return failed();
      std::string().swap(piece);
    }
    if (zipCloseFileInZipRaw64(zip, packed.size, packed.crc) != ZIP_OK || out.failure() != ZipWriteFailure::None) {
      return failed();
    }
  }
  current = nullptr;
  const int closed = zipClose(zip, nullptr);
  if (out.failure() != ZipWriteFailure::None) return out.failure();
  return closed == ZIP_OK ? ZipWriteFailure::None : ZipWriteFailure::Writer;
}

}  // namespace brivane::io
