#include "core/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace brivane::core {
namespace {

// RFC 4648's test vectors, and texts that are no base64.
TEST(Base64, RoundTripsAndRefusesWhatIsNotBase64) {
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}};
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(base64Encode(bytes), text);
    EXPECT_EQ(base64Decode(text), std::string(bytes));
  }
  const std::string binary("\x00\xff\x80\x7f", 4);
  EXPECT_EQ(base64Decode(base64Encode(binary)), binary);
  for (const std::string_view bad : {"Zg=", "Zg=a", "Z===", "Zm9v YmFy", "Zm9*", "=Zm9"}) {
    EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace brivane::core
