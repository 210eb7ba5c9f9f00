// One registration row of a built-in function and the loop that registers a group's table of them, so
// that each group registrar is a plain table in registration order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "formula/registry.h"

namespace brivane::formula {

struct RegistrationRow {
  std::string_view name;  // upper-case English
  std::int32_t minArgs;
  std::int32_t maxArgs;  // -1: no upper bound
  FunctionHandler handler;
  bool isVolatile;
};

inline void registerRows(FunctionRegistry& registry, std::span<const RegistrationRow> rows) {
  for (const RegistrationRow& row : rows) {
    registry.registerFunction(row.name, row.minArgs, row.maxArgs, row.handler, row.isVolatile);
  }
}

}  // namespace brivane::formula
