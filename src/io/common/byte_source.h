// The minimal reading interface of the streaming XML import: the next bytes, or back to the start.
// A large file is read more than once (head, sampling pass, row pass) through one of these.
#pragma once

#include <cstddef>
#include <istream>
#include <string_view>

namespace brivane::io {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to n next bytes into the buffer and returns how many; 0 once the data ends or fails.
  virtual std::size_t read(char* buffer, std::size_t n) = 0;
  // Makes the next read start again at the first byte; false when that is impossible.
  virtual bool rewind() = 0;
};

// Reads an opened stream from the position it had when the source was made. The stream is borrowed.
class StreamSource final : public ByteSource {
 public:
  explicit StreamSource(std::istream& stream);

  std::size_t read(char* buffer, std::size_t n) override;
  bool rewind() override;

 private:
  std::istream& stream_;
  std::streampos start_;
};

// Reads bytes held in memory; they are borrowed and must outlive the source. A piece size limits
// every read, as a slow stream would.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t pieceSize = static_cast<std::size_t>(-1))
      : bytes_(bytes), pieceSize_(pieceSize) {}

  std::size_t read(char* buffer, std::size_t n) override;
  bool rewind() override {
    offset_ = 0;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t pieceSize_;
  std::size_t offset_ = 0;
};

}  // namespace brivane::io
