// zlib's deflate over a text given in pieces of any size, its output handed to a byte sink as it is
// made, so that neither the text nor its compressed form has to be held whole. zlib's output does not
// depend on how its input is cut: the bytes are those of compressing the whole text at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "io/common/byte_sink.h"

namespace brivane::io {

class DeflateStream {
 public:
  // Raw deflate data, as zip entries hold it, or one gzip member (window bits 31).
  enum class Framing : std::uint8_t { Raw, Gzip };

  // Level 0 to 9, memory level 8, the default strategy. The sink is borrowed.
  DeflateStream(int level, Framing framing, ByteSink& sink);
  ~DeflateStream();
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;

  // Compresses the piece; does nothing once the sink has refused bytes.
  void feed(std::string_view text);
  // Ends the stream; false when the sink refused bytes at any time.
  bool finish();

 private:
  bool run(std::string_view piece, int flush);

  struct State;
  std::unique_ptr<State> state_;
  ByteSink& sink_;
  bool sinkFailed_ = false;
};

}  // namespace brivane::io
