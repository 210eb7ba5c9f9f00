// The copy of one entry of an archive read earlier, for a writer that gives a kept part back as it
// came: the entry is referred to as the directory listed it when it was kept, and its bytes are
// checked against that as they are copied, so that an archive changed or damaged since gives no part.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "io/xlsx/package/zip_storage.h"

namespace brivane::io {

// An entry kept to be copied later, as the directory listed it.
struct ZipEntryRef {
  std::string name;        // as the directory names it (UTF-8)
  std::size_t index = 0;   // its place in the directory
  std::uint64_t size = 0;  // what it inflates to
  std::uint32_t crc = 0;   // CRC-32 of what it inflates to
};

// Hands the entry's bytes to `consume` in pieces, inflated, or with `stored` as the archive holds them
// (the entry's data, for a copy that packs it as it is), and tells whether they are the entry's as it
// was kept: found where the directory says, under a local header that agrees with it, whole, and
// inflating to its size and CRC-32. Inflating stops at the first byte past the size. Pieces handed on
// before a false result are not the entry.
bool pourZipEntry(const ZipStorage& storage, const ZipEntryRef& entry, bool stored,
                  const std::function<void(std::string_view)>& consume);

}  // namespace brivane::io
