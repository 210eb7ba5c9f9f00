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

TEST(Base64, WhatIsNoBase64) {
  for (const char* text : {"Zg=", "Zg=a", "Zm9v\n", "Zm 9", "Z===", "Zh==", "Zm9=Zm9v", "Zm-v", "Zm9*", "=Zm9"}) {
    EXPECT_EQ(base64Decode(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace brivane::core
