// Zip archives built byte by byte for the package tests, so that every field a hostile file could
// lie in (sizes, offsets, counts, names, compressed data) can be set on purpose. Deflate comes from
// zlib directly, not from the code under test.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brivane::io::fixture {

struct FixtureEntry {
  FixtureEntry(std::string name, std::string content, bool deflate = true,
               std::optional<std::uint32_t> declaredSize = std::nullopt,
               std::optional<std::string> rawData = std::nullopt,
               std::optional<std::uint32_t> localHeaderOffset = std::nullopt,
               std::optional<std::uint32_t> compressedSize = std::nullopt)
      : name(std::move(name)), content(std::move(content)), deflate(deflate), declaredSize(declaredSize),
        rawData(std::move(rawData)), localHeaderOffset(localHeaderOffset), compressedSize(compressedSize) {}

  std::string name;
  std::string content;
  bool deflate = true;
  // What the central directory claims the entry inflates to; the real size when absent.
  std::optional<std::uint32_t> declaredSize;
  // The stored data as it is, instead of the deflated or stored content.
  std::optional<std::string> rawData;
  // Where the central directory says the local header is; the real offset when absent.
  std::optional<std::uint32_t> localHeaderOffset;
  // What both headers claim the stored data take; their real length when absent.
  std::optional<std::uint32_t> compressedSize;
};

struct FixtureArchive {
  std::vector<FixtureEntry> entries;
  std::string comment;
  // The entry count of the end record; the real count when absent.
  std::optional<std::uint16_t> declaredCount;
  // The central directory offset of the end record; the real one when absent.
  std::optional<std::uint32_t> directoryOffset;
};

inline std::string rawDeflate(std::string_view content, int level = 6) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  return out;
}

// Deflate data that inflates to the first `validBytes` of the content and then fails: a full flush
// ends the good part on a byte boundary, and the next byte starts a block of the reserved type.
inline std::string deflateFailingAfter(std::string_view content, std::size_t validBytes) {
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&stream, static_cast<uLong>(validBytes)) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(validBytes);
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FULL_FLUSH);
  deflateEnd(&stream);
  if (status != Z_OK || stream.avail_in != 0) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  return out + "\x07" + std::string(1000, '\x5A');
}

// Text that deflates about 3:1, the same for every seed.
inline std::string pseudoText(std::size_t size, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::string text;
  text.reserve(size);
  const char* words[] = {"<c r=\"A1\">", "<v>", "</v>", "</c>", "hoja", "celda", "12345", "0,5", " ", "\n"};
  while (text.size() < size) text += words[random() % 10];
  text.resize(size);
  return text;
}

inline void put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

inline std::string buildZipArchive(const FixtureArchive& layout) {
  std::string archive;
  std::string directory;
  for (const FixtureEntry& entry : layout.entries) {
    const std::string data = entry.rawData ? *entry.rawData : entry.deflate ? rawDeflate(entry.content) : entry.content;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()), static_cast<uInt>(entry.content.size())));
    const std::uint32_t declared = entry.declaredSize.value_or(static_cast<std::uint32_t>(entry.content.size()));
    const auto offset = static_cast<std::uint32_t>(archive.size());
    const auto fields = [&](std::string& out) {
      put16(out, 20);                          // version needed
      put16(out, 0x0800);                      // UTF-8 names
      put16(out, entry.deflate ? 8 : 0);       // method
      put16(out, 0);                           // time 00:00:00
      put16(out, (20 << 9) | (1 << 5) | 1);    // date 2000-01-01
      put32(out, crc);
      put32(out, entry.compressedSize.value_or(static_cast<std::uint32_t>(data.size())));
      put32(out, declared);
      put16(out, static_cast<std::uint32_t>(entry.name.size()));
      put16(out, 0);                           // extra field length
    };
    put32(archive, 0x04034b50);
    fields(archive);
    archive += entry.name;
    archive += data;

    put32(directory, 0x02014b50);
    put16(directory, 20);  // version made by
    fields(directory);
    put16(directory, 0);  // comment length
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, entry.localHeaderOffset.value_or(offset));
    directory += entry.name;
  }
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  const std::uint16_t count = layout.declaredCount.value_or(static_cast<std::uint16_t>(layout.entries.size()));
  put32(archive, 0x06054b50);
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, count);
  put16(archive, count);
  put32(archive, static_cast<std::uint32_t>(directory.size()));
  put32(archive, layout.directoryOffset.value_or(directoryOffset));
  put16(archive, static_cast<std::uint32_t>(layout.comment.size()));
  archive += layout.comment;
  return archive;
}

// Where buildZipArchive puts the local header of the named entry (entries with raw data or a given
// compressed size aside).
inline std::uint32_t localHeaderOffsetOf(const std::vector<FixtureEntry>& entries, std::string_view name) {
  std::uint32_t offset = 0;
  for (const FixtureEntry& entry : entries) {
    if (entry.name == name) return offset;
    const std::size_t data = entry.deflate ? rawDeflate(entry.content).size() : entry.content.size();
    offset += static_cast<std::uint32_t>(30 + entry.name.size() + data);
  }
  throw std::runtime_error("localHeaderOffsetOf: no such entry");
}

inline std::string buildZip(std::vector<FixtureEntry> entries) {
  return buildZipArchive(FixtureArchive{std::move(entries), {}, {}, {}});
}

// The same archive brought to exactly `size` bytes: by a comment, and by a stored "pad" entry when
// a comment cannot hold the difference.
inline std::string buildZipOfSize(std::vector<FixtureEntry> entries, std::size_t size) {
  FixtureArchive layout{std::move(entries), {}, {}, {}};
  std::size_t bare = buildZipArchive(layout).size();
  if (bare < size && size - bare > 65'535) {
    layout.entries.push_back({"pad", "", false});
    const std::size_t withPad = buildZipArchive(layout).size();
    if (withPad > size) throw std::runtime_error("buildZipOfSize: size out of reach");
    layout.entries.back().content.assign(size - withPad, 'p');
    bare = size;
  }
  if (bare > size) throw std::runtime_error("buildZipOfSize: size out of reach");
  layout.comment.assign(size - bare, 'c');
  return buildZipArchive(layout);
}

}  // namespace brivane::io::fixture
