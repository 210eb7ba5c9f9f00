/*
 * Checks two byte sources, one over a std::istream and one over memory. The tests read until a
 * call returns 0, then in some cases rewind and read again. A short count alone does not mean the
 * end, since a piece limit can also cause it.
 */
#include "io/common/byte_source.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace brivane::io {
namespace {

// The letters repeat every 23 bytes and 65536 is no multiple of 23, so a chunk lost or read twice
// shows up in the comparison.
std::string patternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

TEST(StreamSource, ReadsInChunksThenShortThenNothing) {
  const std::string bytes = patternBytes(150000);
  std::istringstream stream(bytes);
  StreamSource source(stream);
  std::vector<char> chunk(65536);
  std::string got;
  std::vector<std::size_t> counts;
  for (int i = 0; i < 5; ++i) {
    const std::size_t n = source.read(chunk.data(), chunk.size());
    counts.push_back(n);
    got.append(chunk.data(), n);
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{65536, 65536, 18928, 0, 0}));
  EXPECT_EQ(got, bytes);
}

TEST(StreamSource, RewindStartsAgainFromTheStartPosition) {
  const std::string bytes = "skip:" + patternBytes(1000);
  std::istringstream stream(bytes);
  stream.seekg(5);  // the source starts where the stream stands
  StreamSource source(stream);
  char buffer[4096];
  EXPECT_EQ(source.read(buffer, sizeof buffer), 1000u);
  EXPECT_EQ(source.read(buffer, sizeof buffer), 0u);
  // Rewinding has to work after the end was hit, and it goes back to offset 5, so the next letters
  // are "abc" and not "ski".
  ASSERT_TRUE(source.rewind());
  ASSERT_EQ(source.read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST(StreamSource, RefusesRewindWhenThePositionWasUnknown) {
  std::istringstream stream("abc");
  stream.setstate(std::ios::failbit);  // tellg then reports -1
  StreamSource source(stream);
  EXPECT_FALSE(source.rewind());
  char buffer[8];
  EXPECT_EQ(source.read(buffer, sizeof buffer), 3u);  // rewinding cleared the state
}

TEST(StreamSource, DeletesThroughTheBase) {
  std::istringstream stream("x");
  // unique_ptr deletes the object through a ByteSource pointer, which is defined only if the base
  // has a virtual destructor.
  std::unique_ptr<ByteSource> source = std::make_unique<StreamSource>(stream);
  char c = 0;
  EXPECT_EQ(source->read(&c, 1), 1u);
  EXPECT_EQ(c, 'x');
}

TEST(MemorySource, ReadsAndRewinds) {
  MemorySource source("hello");
  char buffer[3];
  EXPECT_EQ(source.read(buffer, 3), 3u);
  EXPECT_EQ(source.read(buffer, 3), 2u);
  EXPECT_EQ(std::string(buffer, 2), "lo");
  EXPECT_EQ(source.read(buffer, 3), 0u);
  EXPECT_TRUE(source.rewind());
  EXPECT_EQ(source.read(buffer, 1), 1u);
  EXPECT_EQ(buffer[0], 'h');
}

TEST(MemorySource, PiecesLimitEachRead) {
  // Seven bytes in pieces of at most 3: first 3, then 2 because the caller asks for less, then the
  // 2 left.
  MemorySource source("abcdefg", 3);
  char buffer[16];
  EXPECT_EQ(source.read(buffer, sizeof buffer), 3u);
  EXPECT_EQ(source.read(buffer, 2), 2u);
  EXPECT_EQ(source.read(buffer, sizeof buffer), 2u);
  EXPECT_EQ(std::string(buffer, 2), "fg");
  EXPECT_EQ(source.read(buffer, sizeof buffer), 0u);
}

}  // namespace
}  // namespace brivane::io
