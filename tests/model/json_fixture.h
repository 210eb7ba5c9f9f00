// JSON values for the model and file tests, written as text, and the keys of an object in order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace brivane::model {

inline core::Json parse(std::string_view text) {
  auto parsed = core::Json::parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : core::Json();
}

// An object's keys in their order.
inline std::vector<std::string> keysOf(const core::Json& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.members()) keys.push_back(member.first);
  return keys;
}

}  // namespace brivane::model
