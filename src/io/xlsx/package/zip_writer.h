// The writing side of the zip layer under XLSX: named parts packed into a reproducible archive in the
// fixed OOXML part order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/common/byte_sink.h"
#include "io/xlsx/package/entry_copy.h"

namespace brivane::io {

// One part of a package being written: its stored path and its content, or the entry's data once
// packed (PartDeflater).
struct XlsxPart {
  // A packed part: its entry's data in pieces (one per deflated block), the content's length and
  // CRC-32, and the level it was compressed at (0: stored as it is).
  struct Packed {
    std::vector<std::string> data;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    int level = 0;
  };

  // A part copied as it is from an entry of the archive a workbook was read from: its stored data go
  // into the new archive unchanged, checked against the entry as they are copied.
  struct Copied {
    std::shared_ptr<const ZipStorage> archive;
    ZipEntryRef entry;
  };

  // A part whose bytes are handed over as the archive is written, from where the workbook holds them
  // (a document's base64 text, a kept part's source), so that a large part is never held whole beside
  // them: `pour` hands them to its consumer and tells whether they came as they were checked to be,
  // `size` bytes of them.
  struct Poured {
    std::function<bool(const std::function<void(std::string_view)>&)> pour;
    std::uint64_t size = 0;
  };

  std::string name;
  std::string bytes;               // the content; empty once packed
  std::optional<Packed> packed{};
  std::optional<Copied> copied{};
  std::optional<Poured> poured{};
};

// Packs a part as its text is written, so that a large part (a worksheet) is never held whole: the
// text is deflated as it comes, at the level the zip writer would use (clamped to 0..9; 0 stores).
// A text of up to one block (1 MiB) gives the bytes zlib makes of it at once, on the calling thread. A
// longer one is cut into blocks deflated on the run's worker pool (the last on the calling thread), each
// primed with the 32 KiB of text before it and ended by a sync flush, so that together they are one
// deflate stream that depends only on the text.
class PartDeflater {
 public:
  // With a `drain`, the entry's data go to it in order as each block is deflated (or, stored, as the
  // text comes), and are not kept: the deflater then holds a few blocks at most whatever the part's size.
  explicit PartDeflater(int level, std::function<void(std::string_view)> drain = {});
  ~PartDeflater();
  PartDeflater(const PartDeflater&) = delete;
  PartDeflater& operator=(const PartDeflater&) = delete;

  void append(std::string_view text);
  // The packed part; the deflater is spent.
  XlsxPart finish(std::string name);
  // For a drained part: the last data go to the drain; the deflater is spent.
  void finishDrained();
  // The text's length and CRC-32 so far.
  std::uint64_t size() const { return size_; }
  std::uint32_t crc() const { return crc_; }

 private:
  void dispatch();  // a full block that more text follows
  void emit(std::string data);  // a deflated block, to the drain or the data
  void end();  // the last block, and every block still deflating, emitted

  int level_;
  std::function<void(std::string_view)> drain_;
  std::vector<std::string> data_;  // the entry's data so far, when not drained
  std::string block_;     // the text of the block being gathered
  std::string previous_;  // the end of the block before it, its dictionary
  struct Pending;
  std::unique_ptr<Pending> pending_;  // blocks being deflated, in order
  std::uint64_t size_ = 0;
  std::uint32_t crc_;
};

// Why writeZipPackage gave no archive. A zip without Zip64 holds at most 65,535 entries and sizes and
// offsets below 4 GiB.
// The longest name a zip entry may have, in bytes.
inline constexpr std::size_t kMaxZipNameBytes = 65'535;

enum class ZipWriteFailure : std::uint8_t {
  None = 0,
  TooManyParts = 1,  // more than 65,535 parts
  TooLarge = 2,      // a part of 4 GiB or more, or an archive that would reach 4 GiB
  Writer = 3,        // the compressor failed
  Output = 4,        // the byte sink refused the archive's bytes (it keeps the reason)
  Source = 5,        // a copied or poured part no longer gave the bytes it was kept with
  LongName = 6,      // a part's name is longer than a zip entry's name may be (65,535 bytes)
};

struct ZipWriteResult {
  std::optional<std::string> bytes;  // the archive, or no value
  ZipWriteFailure failure = ZipWriteFailure::None;
};

// The bounds writeZipPackage checks; smaller values exist for tests of the checks themselves.
struct ZipWriteBounds {
  std::uint64_t maxParts = 65'535;
  std::uint64_t maxPartBytes = 0xFFFF'FFFFu;
  std::uint64_t maxArchiveBytes = 0xFFFF'FFFFu;
};

// Packs the parts, sorted stably by xlsxPartRank, each dated 2000-01-01 00:00:00 and compressed at
// the level clamped to 0..9 (0 stores); packed parts keep the level they were packed at. Two calls with
// the same parts give the same bytes. An archive that would pass the bounds is refused: no bytes, or
// for a sink, no bytes beyond the entries that fitted.
ZipWriteResult writeZipPackage(std::vector<XlsxPart> parts, int compressionLevel);
ZipWriteResult writeZipPackage(std::vector<XlsxPart> parts, int compressionLevel, const ZipWriteBounds& bounds);
// The same archive handed to `sink` entry by entry; each part's text is let go once it is written. A
// copied or poured part that fails its check gives Source; the part at fault (of Source, LongName, or a
// compressor that failed on it) goes to `failedPart` when given.
ZipWriteFailure writeZipPackage(std::vector<XlsxPart> parts, int compressionLevel, const ZipWriteBounds& bounds,
                                ByteSink& sink, std::string* failedPart = nullptr);

// The length of a part's content, whichever form it is in.
std::uint64_t xlsxPartSize(const XlsxPart& part);

// Sort key of a part name: 0 to 8 for the fixed package parts, 9 + n for xl/worksheets/sheet<n>.xml,
// and the largest value for every other name.
std::uint64_t xlsxPartRank(std::string_view name);

}  // namespace brivane::io
