/*
 * Matches the kept reference against the directory again, then inflates the entry while counting
 * its bytes and running their CRC-32. The verdict comes only after the last piece has gone out, so
 * a caller must hold back its result until this returns.
 */
#include "io/xlsx/package/entry_copy.h"

#include "io/xlsx/package/zip_inflater.h"

namespace brivane::io {

bool pourZipEntry(const ZipStorage& storage, const ZipEntryRef& entry, bool stored,
                  const std::function<void(std::string_view)>& consume) {
  const std::vector<ZipStorage::Entry>& entries = storage.entries();
  if (entry.index >= entries.size()) return false;
  const ZipStorage::Entry& listed = entries[entry.index];
  if (listed.name != entry.name || listed.declaredSize != entry.size || listed.crc != entry.crc) return false;
  const std::optional<ZipStorage::Data> data = storage.entryData(listed);
  if (!data || !data->agrees) return false;
  // With `stored` the inflater is given the consumer and the loop below only counts and checks;
  // otherwise it gets an empty function and the loop hands on each chunk.
  ZipInflater inflater(storage, *data, listed.method == 8, stored ? consume : std::function<void(std::string_view)>());
  if (!inflater.opened()) return false;
  char chunk[kReadChunkBytes];
  std::uint64_t total = 0;
  auto crc = static_cast<std::uint32_t>(crc32_z(0, nullptr, 0));
  for (std::size_t got = inflater.read(chunk); got > 0; got = inflater.read(chunk)) {
    total += got;
    // Tested before the chunk is handed on, so a consumer of inflated bytes never gets more than
    // entry.size of them.
    if (total > entry.size) return false;
    crc = static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(chunk), got));
    if (!stored) consume(std::string_view(chunk, got));
  }
  return inflater.complete() && total == entry.size && crc == entry.crc;
}

}  // namespace brivane::io
