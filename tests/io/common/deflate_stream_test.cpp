#include "io/common/deflate_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace brivane::io {
namespace {

// Text that compresses, but not to nothing.
std::string sampleText(std::size_t size) {
  std::string text;
  std::uint32_t state = 12345;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += "<c r=\"A" + std::to_string(state % 100000) + "\"><v>" + std::to_string(state >> 8) + "</v></c>";
  }
  text.resize(size);
  return text;
}

// zlib's own decoder (window bits -15 raw, 31 gzip), independent of how the data were cut.
std::string inflated(const std::string& data, int windowBits) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, windowBits), Z_OK);
  std::string out;
  char buffer[65'536];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  EXPECT_EQ(status, Z_STREAM_END);
  EXPECT_EQ(stream.avail_in, 0u);
  inflateEnd(&stream);
  return out;
}

std::string deflated(const std::vector<std::string_view>& pieces, int level, DeflateStream::Framing framing) {
  StringSink sink;
  DeflateStream stream(level, framing, sink);
  for (std::string_view piece : pieces) stream.feed(piece);
  EXPECT_TRUE(stream.finish());
  return sink.take();
}

// However the text is cut, the stream is the one of the whole text, and it inflates back to it.
TEST(DeflateStream, PiecesGiveTheBytesOfTheWholeText) {
  const std::string text = sampleText(3'000'000);  // several output buffers and input pieces
  const std::string_view all = text;
  for (const auto framing : {DeflateStream::Framing::Raw, DeflateStream::Framing::Gzip}) {
    for (const int level : {1, 6}) {
      const std::string whole = deflated({all}, level, framing);
      EXPECT_EQ(deflated({all.substr(0, 1), all.substr(1, 70'000), all.substr(70'001)}, level, framing), whole);
      EXPECT_EQ(inflated(whole, framing == DeflateStream::Framing::Raw ? -15 : 31), text);
    }
  }
  EXPECT_EQ(inflated(deflated({}, 6, DeflateStream::Framing::Gzip), 31), "");
}

// A destination that refuses bytes (a full disk) ends the work: nothing more reaches it and the
// stream reports the failure.
TEST(DeflateStream, ASinkThatRefusesEndsTheStream) {
  class Refusing final : public ByteSink {
   public:
    bool write(std::string_view) override {
      ++calls;
      return false;
    }
    bool overwrite(std::uint64_t, std::string_view) override { return false; }
    bool restart() override { return true; }
    int calls = 0;
  };
  Refusing sink;
  DeflateStream stream(6, DeflateStream::Framing::Raw, sink);
  const std::string text = sampleText(4'000'000);
  stream.feed(text);
  stream.feed(text);
  EXPECT_FALSE(stream.finish());
  EXPECT_EQ(sink.calls, 1);
}

}  // namespace
}  // namespace brivane::io
