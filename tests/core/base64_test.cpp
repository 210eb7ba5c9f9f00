// Base64 as RFC 4648 gives it: its test vectors both ways, and texts that are no base64 refused.
#include "core/base64.h"

#include <gtest/gtest.h>

namespace brivane::core {
namespace {

TEST(Base64, TheVectorsOfItsStandard) {
  const struct {
    const char* bytes;
    const char* text;
  } vectors[] = {{"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& v : vectors) {
    EXPECT_EQ(base64Encode(v.bytes), v.text);
    EXPECT_EQ(base64Decode(v.text), std::optional<std::string>(v.bytes)) << v.text;
  }
  std::string every;
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  EXPECT_EQ(base64Decode(base64Encode(every)), std::optional<std::string>(every));
}

// Bytes that arrive in pieces give the text of all of them, wherever the pieces are cut.
TEST(Base64, InPieces) {
  const struct {
    const char* bytes;
    const char* text;
  } vectors[] = {{"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& v : vectors) {
    const std::string_view bytes = v.bytes;
    for (std::size_t first = 0; first <= bytes.size(); ++first) {
      for (std::size_t second = first; second <= bytes.size(); ++second) {
        Base64Encoder encoder;
        std::string text;
        encoder.append(bytes.substr(0, first), text);
        encoder.append(bytes.substr(first, second - first), text);
        encoder.append(bytes.substr(second), text);
        encoder.finish(text);
        EXPECT_EQ(text, v.text) << v.bytes << " cut at " << first << " and " << second;
      }
    }
  }
  Base64Encoder one;
  std::string text;
  for (const char c : std::string_view("foobar")) one.append(std::string_view(&c, 1), text);
  one.finish(text);
  EXPECT_EQ(text, "Zm9vYmFy");
}

TEST(Base64, WhatIsNoBase64) {
  for (const char* text : {"Zg=", "Zg=a", "Zm9v\n", "Zm 9", "Z===", "Zh==", "Zm9=Zm9v", "Zm-v", "Zm9*", "=Zm9"}) {
    EXPECT_EQ(base64Decode(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace brivane::core
