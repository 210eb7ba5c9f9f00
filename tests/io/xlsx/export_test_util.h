// Small helpers the XLSX export tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/json.h"

namespace brivane::io::test {

inline bool contains(const std::string& text, std::string_view piece) { return text.find(piece) != std::string::npos; }

// The Json of a text the test itself writes; a failure when it does not parse.
inline core::Json parse(std::string_view text) {
  auto parsed = core::Json::parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : core::Json();
}

}  // namespace brivane::io::test
