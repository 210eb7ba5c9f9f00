#include "io/common/deflate_stream.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace brivane::io {
namespace {

constexpr std::size_t kPieceBytes = 1'048'576;  // fed to zlib at most at a time
constexpr std::size_t kOutputBytes = 65'536;    // handed to the sink at a time

}  // namespace

struct DeflateStream::State {
  z_stream stream{};
  unsigned char out[kOutputBytes];
};

DeflateStream::DeflateStream(int level, Framing framing, ByteSink& sink)
    : state_(new State), sink_(sink) {  // the output buffer needs no clearing
  const int windowBits = framing == Framing::Gzip ? 31 : -15;
  if (deflateInit2(&state_->stream, std::clamp(level, 0, 9), Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
}

DeflateStream::~DeflateStream() { deflateEnd(&state_->stream); }

void DeflateStream::feed(std::string_view text) {
  while (!text.empty() && !sinkFailed_) {
    const std::size_t piece = std::min(kPieceBytes, text.size());
    run(text.substr(0, piece), Z_NO_FLUSH);
    text.remove_prefix(piece);
  }
}

bool DeflateStream::finish() {
  if (!sinkFailed_) run({}, Z_FINISH);
  return !sinkFailed_;
}

bool DeflateStream::run(std::string_view piece, int flush) {
  z_stream& stream = state_->stream;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
  stream.avail_in = static_cast<uInt>(piece.size());
  for (;;) {
    stream.next_out = state_->out;
    stream.avail_out = kOutputBytes;
    const int status = deflate(&stream, flush);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      throw std::runtime_error("DeflateStream: the compressor failed");
    }
    const std::size_t produced = kOutputBytes - stream.avail_out;
    if (produced > 0 && !sink_.write(std::string_view(reinterpret_cast<const char*>(state_->out), produced))) {
      sinkFailed_ = true;
      return false;
    }
    if (status == Z_STREAM_END) return true;
    // Without Z_FINISH, done once the piece is taken and the output had room to spare.
    if (flush == Z_NO_FLUSH && stream.avail_in == 0 && stream.avail_out != 0) return true;
  }
}

}  // namespace brivane::io
