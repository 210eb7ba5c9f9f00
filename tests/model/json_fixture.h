// JSON values for model tests, written as text.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "core/json.h"

namespace brivane::model {

inline core::Json parse(std::string_view text) {
  auto parsed = core::Json::parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : core::Json();
}

}  // namespace brivane::model
