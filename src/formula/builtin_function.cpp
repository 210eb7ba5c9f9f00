// The index of the built-in rows by English name and Spanish alias, built on first use.
#include "formula/builtin_function.h"

#include <unordered_map>

namespace brivane::formula {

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

}  // namespace brivane::formula
