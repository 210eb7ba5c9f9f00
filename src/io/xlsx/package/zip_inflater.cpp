#include "io/xlsx/package/zip_inflater.h"

#include <algorithm>

namespace brivane::io {
namespace {

// Stored bytes handed to zlib at a time: a view of an archive in memory, read from a file otherwise.
constexpr std::size_t kInputChunkBytes = 262'144;

}  // namespace

ZipInflater::ZipInflater(const ZipStorage& storage, const ZipStorage::Data& data, bool deflated,
                         std::function<void(std::string_view)> stored)
    : storage_(storage), data_(data), deflated_(deflated && data.length > 0), stored_(std::move(stored)) {
  if (deflated_) ok_ = inflateInit2(&zlib_, -MAX_WBITS) == Z_OK;
  zlib_.avail_in = 0;
}

ZipInflater::~ZipInflater() {
  if (deflated_ && ok_) inflateEnd(&zlib_);
}

bool ZipInflater::complete() const {
  return data_.whole && !short_ && (deflated_ ? streamEnded_ : position_ == data_.length);
}

std::string_view ZipInflater::nextStored(std::size_t most) {
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(most, data_.length - position_));
  if (short_ || wanted == 0) return {};
  const std::string_view piece = storage_.bytesAt(data_.start + position_, wanted, input_);
  short_ = piece.size() < wanted;
  position_ += piece.size();
  if (stored_ && !piece.empty()) stored_(piece);
  return piece;
}

std::size_t ZipInflater::read(char* chunk) {
  if (!deflated_) {
    const std::string_view piece = nextStored(kReadChunkBytes);
    std::copy(piece.begin(), piece.end(), chunk);
    return piece.size();
  }
  if (finished_) return 0;
  zlib_.next_out = reinterpret_cast<Bytef*>(chunk);
  zlib_.avail_out = static_cast<uInt>(kReadChunkBytes);
  while (zlib_.avail_out > 0) {
    if (zlib_.avail_in == 0) {
      const std::string_view piece = nextStored(kInputChunkBytes);
      zlib_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
      zlib_.avail_in = static_cast<uInt>(piece.size());
    }
    // With the input used up, inflate may still owe the output of a long match; it says
    // Z_BUF_ERROR once it owes nothing more (the data ended before the stream did).
    const int status = inflate(&zlib_, Z_NO_FLUSH);
    if (status != Z_OK) {
      finished_ = true;  // the end of the stream, truncated data or a fault
      streamEnded_ = status == Z_STREAM_END;
      break;
    }
  }
  return kReadChunkBytes - zlib_.avail_out;
}

}  // namespace brivane::io
