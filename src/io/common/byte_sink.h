// The minimal writing interface of the savers that stream: bytes appended in order, or everything
// dropped to start again. A file (ReplacementFile) and a string in memory are the two destinations.
#pragma once

#include <string>
#include <string_view>

namespace brivane::io {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Appends the bytes; false once the destination has failed (it keeps its own reason).
  virtual bool write(std::string_view bytes) = 0;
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
  bool restart() override {
    bytes_.clear();
    return true;
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace brivane::io
