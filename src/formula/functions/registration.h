// One row of a group registrar's table: what FunctionRegistry::registerFunction takes, so that each
// registrar is a constant table in registration order plus one loop.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "formula/registry.h"

namespace brivane::formula {

struct RegistrationRow {
  std::string_view name;
  std::int32_t minArgs = 0;
  std::int32_t maxArgs = 0;  // -1: no upper bound
  FunctionHandler handler = nullptr;
  bool isVolatile = false;
};

inline void registerRows(FunctionRegistry& registry, std::span<const RegistrationRow> rows) {
  for (const RegistrationRow& row : rows) {
    registry.registerFunction(row.name, row.minArgs, row.maxArgs, row.handler, row.isVolatile);
  }
}

}  // namespace brivane::formula
