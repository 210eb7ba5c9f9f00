// Byte sources: an opened stream read from its starting position, and bytes held in memory.
#include "io/byte_source.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace brivane::io {

StreamSource::StreamSource(std::istream& stream) : stream(stream), start(stream.tellg()) {}

std::size_t StreamSource::read(char* buffer, std::size_t n) {
  if (n == 0) return 0;
  // The stream counts in std::streamsize; larger requests are served in part, as any short read.
  const auto limit = static_cast<std::size_t>(std::numeric_limits<std::streamsize>::max());
  stream.read(buffer, static_cast<std::streamsize>(n < limit ? n : limit));
  const std::streamsize got = stream.gcount();
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool StreamSource::rewind() {
  stream.clear();
  if (start == std::streampos(-1)) return false;
  stream.seekg(start);
  return !stream.fail();
}

std::size_t MemorySource::read(char* buffer, std::size_t n) {
  const std::size_t count = std::min({n, pieceSize, bytes.size() - offset});
  if (count > 0) std::memcpy(buffer, bytes.data() + offset, count);
  offset += count;
  return count;
}

}  // namespace brivane::io
