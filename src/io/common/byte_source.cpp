// Byte sources: an opened stream read from its starting position, and bytes held in memory.
#include "io/common/byte_source.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace brivane::io {

StreamSource::StreamSource(std::istream& stream) : stream_(stream), start_(stream.tellg()) {}

std::size_t StreamSource::read(char* buffer, std::size_t n) {
  if (n == 0) return 0;
  // The stream counts in std::streamsize; larger requests are served in part, as any short read.
  const auto limit = static_cast<std::size_t>(std::numeric_limits<std::streamsize>::max());
  stream_.read(buffer, static_cast<std::streamsize>(n < limit ? n : limit));
  const std::streamsize got = stream_.gcount();
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool StreamSource::rewind() {
  stream_.clear();
  if (start_ == std::streampos(-1)) return false;
  stream_.seekg(start_);
  return !stream_.fail();
}

std::size_t MemorySource::read(char* buffer, std::size_t n) {
  const std::size_t count = std::min({n, pieceSize_, bytes_.size() - offset_});
  if (count > 0) std::memcpy(buffer, bytes_.data() + offset_, count);
  offset_ += count;
  return count;
}

}  // namespace brivane::io
