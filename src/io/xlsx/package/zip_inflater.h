// The inflating of one zip entry's stored data over zlib, in steps of at most 16 KiB, read from the
// archive (zip_storage.h) as it goes: what the budgeted reader of a package and the copy of a kept
// entry both stand on.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "io/xlsx/package/zip_storage.h"

namespace brivane::io {

inline constexpr std::size_t kReadChunkBytes = 16'384;

// Hands out an entry's data in chunks of at most 16 KiB: stored bytes as they are, deflated bytes
// inflated. A fault (corrupt or truncated data, or a file that can be read no further) ends the stream
// after the bytes before it; complete() then tells it apart from the stream's own end.
class ZipInflater {
 public:
  // An entry of no stored bytes at all is empty whatever its method says. `stored`, when given, sees
  // each piece of the entry's data as the archive holds it, before that piece is inflated.
  ZipInflater(const ZipStorage& storage, const ZipStorage::Data& data, bool deflated,
              std::function<void(std::string_view)> stored = {});
  ~ZipInflater();
  ZipInflater(const ZipInflater&) = delete;
  ZipInflater& operator=(const ZipInflater&) = delete;

  bool opened() const { return ok_; }
  // Once read returned 0: whether the data ended as the entry's stream ends, with nothing missing.
  bool complete() const;
  // Fills `chunk` (room for kReadChunkBytes) as far as the data goes; 0 at the end or after a fault.
  std::size_t read(char* chunk);

 private:
  // The next piece of stored data, at most `most` bytes; empty at its end or where the archive ends.
  std::string_view nextStored(std::size_t most);

  const ZipStorage& storage_;
  ZipStorage::Data data_;
  bool deflated_;
  std::function<void(std::string_view)> stored_;
  bool ok_ = true;
  bool finished_ = false;
  bool streamEnded_ = false;
  bool short_ = false;  // the archive gave fewer bytes than the entry has
  std::uint64_t position_ = 0;
  std::string input_;  // stored bytes read from a file, while zlib takes them
  z_stream zlib_{};
};

}  // namespace brivane::io
