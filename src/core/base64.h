// Base64 (RFC 4648, the standard alphabet, padded): how binary data such as a printer's settings rides
// inside a JSON text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brivane::core {

std::string base64Encode(std::string_view bytes);
// The bytes of a padded base64 text; none for a text that is not one (a wrong length, a byte outside
// the alphabet, padding anywhere but at the end). Blanks are not allowed.
std::optional<std::string> base64Decode(std::string_view text);

// The same text for bytes that arrive in pieces: each piece's whole groups of three bytes are written
// as they come, the one or two bytes left over wait for the next piece or for finish.
class Base64Encoder {
 public:
  void append(std::string_view bytes, std::string& out);
  void finish(std::string& out);

 private:
  char held_[2] = {};
  std::size_t heldCount_ = 0;
};

}  // namespace brivane::core
