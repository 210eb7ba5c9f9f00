// The writing side of the zip layer under XLSX: named parts packed into a reproducible archive in the
// fixed OOXML part order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::io {

// One part of a package being written: its stored path and its content.
struct XlsxPart {
  std::string name;
  std::string bytes;
};

// Why writeZipPackage gave no archive. A zip without Zip64 holds at most 65,535 entries and sizes and
// offsets below 4 GiB.
enum class ZipWriteFailure : std::uint8_t {
  None = 0,
  TooManyParts = 1,  // more than 65,535 parts
  TooLarge = 2,      // a part of 4 GiB or more, or an archive that would reach 4 GiB
  Writer = 3,        // the zip writer reported a failure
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
// the level clamped to 0..9 (0 stores). Two calls with the same parts give the same bytes.
ZipWriteResult writeZipPackage(std::vector<XlsxPart> parts, int compressionLevel);
ZipWriteResult writeZipPackage(std::vector<XlsxPart> parts, int compressionLevel, const ZipWriteBounds& bounds);

// Sort key of a part name: 0 to 8 for the fixed package parts, 9 + n for xl/worksheets/sheet<n>.xml,
// and the largest value for every other name.
std::uint64_t xlsxPartRank(std::string_view name);

}  // namespace brivane::io
