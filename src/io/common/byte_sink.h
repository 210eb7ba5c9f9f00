// The minimal writing interface of the savers that stream: bytes appended in order, bytes already
// written put right in place (a zip entry's header once its sizes are known), or everything dropped to
// start again. A file (ReplacementFile) and a string in memory are the two destinations.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace brivane::io {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Appends the bytes; false once the destination has failed (it keeps its own reason).
  virtual bool write(std::string_view bytes) = 0;
  // Replaces written bytes, starting `offset` bytes from the start; the range lies within what was
  // written. False once the destination has failed.
  virtual bool overwrite(std::uint64_t offset, std::string_view bytes) = 0;
  // Drops everything written, for content that has to be written again in another form.
  virtual bool restart() = 0;
};

// Collects the bytes in a string.
class StringSink final : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }
  bool overwrite(std::uint64_t offset, std::string_view bytes) override {
    if (offset > bytes_.size() || bytes.size() > bytes_.size() - offset) return false;
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
  }
  bool restart() override {
    bytes_.clear();
    return true;
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace brivane::io
