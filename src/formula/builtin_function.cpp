// The built-in rows as the function library installed them, and their index by English name and Spanish
// alias, built on first use.
#include "formula/builtin_function.h"

#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace brivane::formula {

namespace {

// Constant-initialised, so it reads empty until the library's static initialisation has run.
constinit std::span<const FunctionFamily> installedFamilies;

}  // namespace

void installFunctionFamilies(std::span<const FunctionFamily> families) { installedFamilies = families; }

std::span<const FunctionFamily> functionFamilies() {
  if (installedFamilies.empty()) throw std::logic_error("functionFamilies: no function library is linked in");
  return installedFamilies;
}

std::span<const std::span<const BuiltinFunction>> builtinFunctionFamilies() {
  static const std::vector<std::span<const BuiltinFunction>> families = [] {
    std::vector<std::span<const BuiltinFunction>> tables;
    for (const FunctionFamily& family : functionFamilies()) tables.push_back(family.rows());
    return tables;
  }();
  return families;
}

const BuiltinFunction* findBuiltinFunction(std::string_view name) {
  static const std::unordered_map<std::string_view, const BuiltinFunction*> index = [] {
    std::unordered_map<std::string_view, const BuiltinFunction*> map;
    for (const auto family : builtinFunctionFamilies()) {
      for (const BuiltinFunction& row : family) {
        map.emplace(row.english, &row);
        if (row.flags & kSpanishAlias) map.emplace(row.spanish, &row);
      }
    }
    return map;
  }();
  const auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

FunctionFlags builtinFlags(std::string_view name) {
  const BuiltinFunction* row = findBuiltinFunction(name);
  return row == nullptr ? kNoFlags : row->flags;
}

}  // namespace brivane::formula
