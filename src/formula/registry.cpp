// The function registry: registration, look-up by written or canonical name, and the call boundary at
// which errors thrown by handlers become error Values.
#include "formula/registry.h"

#include <algorithm>
#include <exception>

#include "formula/builtin_function.h"
#include "formula/function_names.h"

namespace brivane::formula {

namespace {

// The English names of the volatile built-ins, sorted for binary search.
std::vector<std::string_view> volatileBuiltinNames() {
  // These are views, so the text in the rows must outlive the static list that isVolatileName
  // keeps.
  std::vector<std::string_view> names;
  for (const auto family : builtinFunctionFamilies()) {
    for (const BuiltinFunction& row : family) {
      if (row.flags & kVolatile) names.push_back(row.english);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

FunctionRegistry::FunctionRegistry() { registerBuiltins(); }

FunctionRegistry& FunctionRegistry::instance() {
  // Built on the first call, by a constructor that registers all the built-ins.
  static FunctionRegistry registry;
  return registry;
}

void FunctionRegistry::registerBuiltins() {
  // The registrars get this registry while it is still being constructed, so they must work
  // through the reference: calling instance() here would re-enter the static's initialisation.
  for (const FunctionFamily& family : functionFamilies()) family.registrar(*this);
}

// Call it after the function is registered: an unknown name is ignored, aliases are not followed,
// and registering the name again replaces the whole entry, finish included.
void FunctionRegistry::setRangeFinish(std::string_view canonicalName, RangeFinish finish) {
  const auto found = functions_.find(canonicalName);
  if (found != functions_.end()) found->second.finish = finish;
}

void FunctionRegistry::registerFunction(std::string_view name, std::int32_t minArgs, std::int32_t maxArgs,
                                        FunctionHandler handler, bool isVolatile) {
  FunctionEntry entry;
  entry.name = upperFunctionName(name);
  entry.minArgs = minArgs;
  entry.maxArgs = maxArgs;
  // A name on the built-in volatile list stays volatile even when the caller passes false.
  entry.isVolatile = isVolatile || isVolatileName(entry.name);
  entry.handler = handler;
  const auto found = functions_.find(entry.name);
  if (found != functions_.end()) {
    found->second = std::move(entry);  // in place: pointers handed out earlier stay valid
  } else {
    // The key needs its own copy, since the entry's name moves away with the entry.
    std::string key = entry.name;
    functions_.emplace(std::move(key), std::move(entry));
  }
  refreshVolatileNames();
}

// The target may be registered later, because it is looked up by name at each search.
void FunctionRegistry::registerAlias(std::string_view alias, std::string_view target) {
  aliases_[upperFunctionName(alias)] = upperFunctionName(target);
  refreshVolatileNames();
}

// Rebuilt whole after each change, since registering one function can alter whether the aliases
// pointing at it are volatile. The generation goes up even when the list comes out the same.
void FunctionRegistry::refreshVolatileNames() {
  ++generation_;
  volatileNames_.clear();
  for (const auto& [name, entry] : functions_) {
    if (entry.isVolatile) volatileNames_.push_back(name);
  }
  for (const auto& [alias, target] : aliases_) {
    const FunctionEntry* entry = findCanonical(alias);
    if (entry != nullptr && entry->isVolatile) volatileNames_.push_back(alias);
  }
}

bool FunctionRegistry::isVolatileCanonical(std::string_view canonicalName) const {
  // A linear search, as aliases are appended after the functions and the list is never sorted.
  return std::find(volatileNames_.begin(), volatileNames_.end(), canonicalName) != volatileNames_.end();
}

// A function hides an alias of the same name, and an alias is followed one step only: its target
// must be a function, not another alias.
const FunctionEntry* FunctionRegistry::findCanonical(std::string_view canonicalName) const {
  if (const auto found = functions_.find(canonicalName); found != functions_.end()) return &found->second;
  const auto alias = aliases_.find(canonicalName);
  if (alias == aliases_.end()) return nullptr;
  const auto target = functions_.find(alias->second);
  return target != functions_.end() ? &target->second : nullptr;
}

const FunctionEntry* FunctionRegistry::find(std::string_view name) const {
  return findCanonical(canonicalFunctionName(name));
}

Value FunctionRegistry::invoke(const FunctionEntry& entry, std::span<const Value> args, FunctionContext& context) {
  if (entry.handler == nullptr) return ErrorCode::Name;
  try {
    Value result = entry.handler(args, context);
    if (result.isMissing()) return ErrorCode::Value;  // a function never answers "missing"
    return result;
  } catch (const ErrorSignal& signal) {
    return signal.code;
  } catch (...) {
    // Out-of-range access, allocation failure, bad variant access and the like inside a handler.
    return ErrorCode::Value;
  }
}

Value FunctionRegistry::call(std::string_view name, std::span<const Value> args, FunctionContext& context) const {
  const FunctionEntry* entry = find(name);
  if (entry == nullptr) return ErrorCode::Name;
  return invoke(*entry, args, context);
}

bool FunctionRegistry::isVolatile(std::string_view name) const {
  const FunctionEntry* entry = find(name);
  return entry != nullptr && entry->isVolatile;
}

// Compares exact bytes, so the name must already be the upper-case English one; registerFunction
// passes it after upperFunctionName.
bool FunctionRegistry::isVolatileName(std::string_view name) {
  static const std::vector<std::string_view> names = volatileBuiltinNames();
  return std::binary_search(names.begin(), names.end(), name);
}

}  // namespace brivane::formula
