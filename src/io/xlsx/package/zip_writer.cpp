// Writing side of the zip layer: the OOXML part order, the fixed entry date and the limits of a zip
// without Zip64. Entries are laid out as a plain zip of that kind: each local header with its sizes and
// CRC-32 (the data are compressed before the header is written), the UTF-8 name flag on every entry, no
// extra fields, then the central directory and its end record. Compression is zlib's raw deflate.
#include "io/xlsx/package/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <deque>
#include <future>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>

#include "core/ascii.h"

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
constexpr std::uint16_t kVersionNeeded = 10;
constexpr std::uint16_t kVersionMadeBy = 20;
constexpr std::uint16_t kUtf8Names = 1 << 11;

std::uint32_t crcOf(std::string_view text) {
  return static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
}

void put16(std::string& out, std::uint64_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint64_t value) {
  put16(out, value & 0xFFFF);
  put16(out, (value >> 16) & 0xFFFF);
}

// What the local header and the central directory both say of an entry.
struct EntryFields {
  std::string_view name;
  std::uint64_t size;
  std::uint64_t dataSize;
  std::uint32_t crc;
  bool deflated;
  std::uint64_t offset;
};

void putCommonFields(std::string& out, const EntryFields& entry) {
  put16(out, kVersionNeeded);
  put16(out, kUtf8Names);
  put16(out, entry.deflated ? 8 : 0);
  put16(out, kDosTime);
  put16(out, kDosDate);
  put32(out, entry.crc);
  put32(out, entry.dataSize);
  put32(out, entry.size);
  put16(out, entry.name.size());
  put16(out, 0);  // no extra field
}

constexpr std::size_t kBlockBytes = 1'048'576;
constexpr std::size_t kDictionaryBytes = 32'768;  // deflate's whole window

std::size_t deflateThreads() {
  static const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  return threads;
}

// One block of a part's text as raw deflate data: primed with the text before it, and ended by a sync
// flush (which leaves the stream open on a byte boundary) unless it is the last.
std::string deflateBlock(std::string text, std::string dictionary, int level, bool last) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  if (!dictionary.empty()) {
    deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
  }
  // Room for the worst case, left uncleared: only the pages the data reach take memory.
  const std::size_t room = deflateBound(&stream, static_cast<uLong>(text.size())) + 16;
  const std::unique_ptr<Bytef[]> out(new Bytef[room]);
  stream.next_in = reinterpret_cast<Bytef*>(text.data());
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = out.get();
  stream.avail_out = static_cast<uInt>(room);
  const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  const std::size_t produced = room - stream.avail_out;
  const bool complete = stream.avail_in == 0 && stream.avail_out > 0;
  deflateEnd(&stream);
  if (status != (last ? Z_STREAM_END : Z_OK) || !complete) throw std::runtime_error("PartDeflater: the compressor failed");
  return std::string(reinterpret_cast<const char*>(out.get()), produced);
}

// The archive's bytes on their way to the sink, refused once they would pass the size bound.
class BoundedWriter {
 public:
  BoundedWriter(ByteSink& sink, std::uint64_t limit) : sink_(sink), limit_(limit) {}

  ZipWriteFailure write(std::string_view bytes) {
    if (bytes.size() > limit_ - std::min(limit_, position_)) return ZipWriteFailure::TooLarge;
    position_ += bytes.size();
    return sink_.write(bytes) ? ZipWriteFailure::None : ZipWriteFailure::Output;
  }
  std::uint64_t position() const { return position_; }

 private:
  ByteSink& sink_;
  std::uint64_t limit_;
  std::uint64_t position_ = 0;
};

}  // namespace

struct PartDeflater::Pending {
  std::deque<std::future<std::string>> blocks;
};

PartDeflater::PartDeflater(int level)
    : level_(std::clamp(level, 0, 9)), pending_(std::make_unique<Pending>()), crc_(crcOf({})) {}

// Blocks still being deflated are waited for: their threads read this deflater's strings.
PartDeflater::~PartDeflater() {
  for (auto& block : pending_->blocks) {
    if (block.valid()) block.wait();
  }
}

void PartDeflater::append(std::string_view text) {
  size_ += text.size();
  crc_ = static_cast<std::uint32_t>(crc32_z(crc_, reinterpret_cast<const Bytef*>(text.data()), text.size()));
  if (level_ == 0) {
    if (data_.empty()) data_.emplace_back();
    data_.front().append(text);
    return;
  }
  while (!text.empty()) {
    // A full block goes only once more text follows it, so that a text of one block stays one stream.
    if (block_.size() == kBlockBytes) dispatch(false);
    if (block_.capacity() < kBlockBytes) block_.reserve(kBlockBytes);
    const std::size_t piece = std::min(kBlockBytes - block_.size(), text.size());
    block_.append(text.substr(0, piece));
    text.remove_prefix(piece);
  }
}

void PartDeflater::dispatch(bool last) {
  std::deque<std::future<std::string>>& blocks = pending_->blocks;
  if (blocks.size() >= deflateThreads()) {
    data_.push_back(blocks.front().get());
    blocks.pop_front();
  }
  std::string dictionary = std::move(previous_);
  if (!last) previous_.assign(block_, block_.size() - std::min(block_.size(), kDictionaryBytes));
  // On a thread of its own; where no thread can be started, the block is deflated when it is asked for.
  blocks.push_back(std::async(std::launch::async | std::launch::deferred, deflateBlock, std::move(block_),
                              std::move(dictionary), level_, last));
  block_ = std::string();
}

XlsxPart PartDeflater::finish(std::string name) {
  if (level_ > 0) {
    dispatch(true);
    for (auto& block : pending_->blocks) data_.push_back(block.get());
    pending_->blocks.clear();
  }
  return XlsxPart{std::move(name), {}, XlsxPart::Packed{std::move(data_), size_, crc_, level_}};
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
                                ByteSink& sink) {
  if (parts.size() > bounds.maxParts) return ZipWriteFailure::TooManyParts;
  for (const XlsxPart& part : parts) {
    if ((part.packed ? part.packed->size : part.bytes.size()) > bounds.maxPartBytes) {
      return ZipWriteFailure::TooLarge;
    }
  }

  std::vector<std::pair<std::uint64_t, XlsxPart*>> order;
  order.reserve(parts.size());
  for (XlsxPart& part : parts) order.emplace_back(xlsxPartRank(part.name), &part);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  const int level = std::clamp(compressionLevel, 0, 9);
  BoundedWriter out(sink, bounds.maxArchiveBytes);
  std::vector<EntryFields> entries;
  entries.reserve(order.size());
  std::string header;
  for (const auto& [rank, part] : order) {
    if (!part->packed) {
      PartDeflater packer(level);
      packer.append(part->bytes);
      std::string().swap(part->bytes);
      *part = packer.finish(std::move(part->name));
    }
    XlsxPart::Packed& packed = *part->packed;
    std::uint64_t dataSize = 0;
    for (const std::string& piece : packed.data) dataSize += piece.size();
    const EntryFields entry{part->name, packed.size, dataSize, packed.crc, packed.level > 0, out.position()};
    header.clear();
    put32(header, 0x04034b50);
    putCommonFields(header, entry);
    header += entry.name;
    if (const auto failure = out.write(header); failure != ZipWriteFailure::None) return failure;
    for (std::string& piece : packed.data) {
      if (const auto failure = out.write(piece); failure != ZipWriteFailure::None) return failure;
      std::string().swap(piece);
    }
    entries.push_back(entry);
  }

  const std::uint64_t directoryStart = out.position();
  std::string directory;
  for (const EntryFields& entry : entries) {
    put32(directory, 0x02014b50);
    put16(directory, kVersionMadeBy);
    putCommonFields(directory, entry);
    put16(directory, 0);  // comment length
    put16(directory, 0);  // disk number
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, entry.offset);
    directory += entry.name;
  }
  const std::uint64_t directorySize = directory.size();
  put32(directory, 0x06054b50);
  put16(directory, 0);
  put16(directory, 0);
  put16(directory, entries.size());
  put16(directory, entries.size());
  put32(directory, directorySize);
  put32(directory, directoryStart);
  put16(directory, 0);
  return out.write(directory);
}

}  // namespace brivane::io
