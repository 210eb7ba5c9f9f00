// The built-in families as the program's entry handed them over, and the index of their rows by English
// name and Spanish alias, built on first use.
#include "formula/builtin_function.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace brivane::formula {

namespace {

// Constant data until the entry's hand-over, which comes before any other thread starts.
constinit std::span<const FunctionFamily> installedFamilies;

}  // namespace

void installFunctionFamilies(std::span<const FunctionFamily> families) { installedFamilies = families; }

std::span<const FunctionFamily> functionFamilies() {
  if (installedFamilies.empty()) {
    // A programming error no input can reach; an exception could end up as an error value in a cell.
    std::fputs("brivane: the function families were not handed over before the first formula "
               "(installBuiltinFunctions at the program's entry)\n", stderr);
    std::abort();
  }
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
