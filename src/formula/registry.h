// The one table through which formulas reach their built-in functions: canonical upper-case names to
// handlers with their declared arity and volatility, plus Spanish aliases. Built once per process; the
// built-in library fills it through the group registrars of its families, each a loop over its rows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formula/range_summary.h"
#include "formula/value.h"

namespace brivane::formula {

class FunctionContext;

using FunctionHandler = Value (*)(std::span<const Value> args, FunctionContext& context);

struct FunctionEntry {
  std::string name;
  std::int32_t minArgs = 0;
  std::int32_t maxArgs = 0;  // -1: no upper bound
  bool isVolatile = false;
  FunctionHandler handler = nullptr;
  // For a function whose answer over one range follows from the range's summary: that answer.
  RangeFinish finish = nullptr;
};

class FunctionRegistry {
 public:
  // The process-wide registry, built with every built-in on first use.
  static FunctionRegistry& instance();

  FunctionRegistry(const FunctionRegistry&) = delete;
  FunctionRegistry& operator=(const FunctionRegistry&) = delete;

  // Replaces an entry of the same name; the names of the volatile built-ins are always volatile.
  void registerFunction(std::string_view name, std::int32_t minArgs, std::int32_t maxArgs, FunctionHandler handler,
                        bool isVolatile = false);
  void registerAlias(std::string_view alias, std::string_view target);
  // Lets a registered function answer from a range summary (registering it again takes this away).
  void setRangeFinish(std::string_view canonicalName, RangeFinish finish);

  // By a name as a user writes it: any letter case, Spanish or English, or an alias. Null when unknown.
  const FunctionEntry* find(std::string_view name) const;
  // The same for a name that is already canonical (upper case, English), as parsed call nodes hold it:
  // no upper-casing and no name-table step.
  const FunctionEntry* findCanonical(std::string_view canonicalName) const;

  // Runs the handler; errors thrown inside become error Values and nothing escapes.
  static Value invoke(const FunctionEntry& entry, std::span<const Value> args, FunctionContext& context);
  // find + invoke; #NAME? for an unknown name.
  Value call(std::string_view name, std::span<const Value> args, FunctionContext& context) const;

  bool isVolatile(std::string_view name) const;
  // The English name of a volatile built-in, exactly as written (no case folding).
  static bool isVolatileName(std::string_view name);
  // isVolatile for a canonical name, without a look-up: a scan of the few volatile names and aliases.
  bool isVolatileCanonical(std::string_view canonicalName) const;

  // Changes with every registration, so that look-ups remembered elsewhere can tell they are current.
  std::uint64_t generation() const { return generation_; }

  std::size_t functionCount() const { return functions_.size(); }
  std::size_t aliasCount() const { return aliases_.size(); }

 private:
  FunctionRegistry();

  // Runs the registrar of each family the function library installed, in order.
  void registerBuiltins();

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  template <class V>
  using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

  void refreshVolatileNames();

  // Node-based: entry addresses stay valid while names are added or replaced.
  NameMap<FunctionEntry> functions_;
  NameMap<std::string> aliases_;
  // The function and alias names that reach a volatile entry.
  std::vector<std::string> volatileNames_;
  std::uint64_t generation_ = 0;
};

}  // namespace brivane::formula
