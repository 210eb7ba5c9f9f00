/*
 * Checks how functions are registered, found by name and called, both directly on the registry and
 * through evaluated formulas. Tests register small handlers under made-up ZZ names, then look them
 * up, call them or evaluate a formula that uses them. The evaluator sees what is registered
 * through the fixture's reference, so the two share one registry, and each test keeps to names of
 * its own.
 */
#include "formula/registry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "eval_fixture.h"

namespace brivane::formula {
namespace {

// The handlers return different constants so that a result shows which registration ran.
Value answerOne(std::span<const Value>, FunctionContext&) { return 1.0; }
Value answerTwo(std::span<const Value>, FunctionContext&) { return 2.0; }
Value throwsDivZero(std::span<const Value>, FunctionContext&) { throw ErrorSignal{ErrorCode::DivZero}; }
Value throwsOutOfRange(std::span<const Value>, FunctionContext&) { throw std::out_of_range("x"); }
Value answersMissing(std::span<const Value>, FunctionContext&) { return Value::missing(); }
Value countsArguments(std::span<const Value> args, FunctionContext&) { return static_cast<double>(args.size()); }

class Registry : public testing::EvalFixture {
 protected:
  FunctionRegistry& registry = FunctionRegistry::instance();
};

// Comparing pointers shows that the Spanish name and any letter case lead to the same entry, not
// to a copy. Calling an unknown name yields a Name error as a value.
TEST_F(Registry, FindsByAnyWrittenName) {
  const FunctionEntry* sum = registry.find("SUM");
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(registry.find("suma"), sum);
  EXPECT_EQ(registry.find("SUMA"), sum);
  EXPECT_EQ(registry.find("Sum"), sum);
  EXPECT_EQ(registry.findCanonical("SUM"), sum);
  EXPECT_EQ(registry.find("NOSUCHFUNCTION"), nullptr);
  WorkbookContext context(workbook, sheet1, 1, 1);
  EXPECT_EQ(registry.call("NOSUCHFUNCTION", {}, context), Value(ErrorCode::Name));
}

TEST_F(Registry, VolatileNamesAreForced) {
  registry.registerFunction("zzvolatile", 0, 0, answerOne, true);
  registry.registerFunction("zzsteady", 0, 0, answerOne, false);
  EXPECT_TRUE(registry.isVolatile("ZZVOLATILE"));
  EXPECT_FALSE(registry.isVolatile("zzsteady"));
  // RAND is one of the names that are volatile whatever their registration says.
  const FunctionEntry* rand = registry.find("rand");
  ASSERT_NE(rand, nullptr);
  EXPECT_EQ(rand->name, "RAND");
  EXPECT_TRUE(rand->isVolatile);
  EXPECT_TRUE(FunctionRegistry::isVolatileName("NOW"));
  // The static check takes only the canonical upper-case name, while isVolatile on the registry
  // also accepts lower case and translated names, as the last line shows.
  EXPECT_FALSE(FunctionRegistry::isVolatileName("now"));
  EXPECT_FALSE(FunctionRegistry::isVolatileName("SUM"));
  EXPECT_TRUE(registry.isVolatile("ahora"));
}

TEST_F(Registry, LaterRegistrationWins) {
  registry.registerFunction("ZZTWICE", 1, 1, answerOne);
  const FunctionEntry* first = registry.find("ZZTWICE");
  registry.registerFunction("zztwice", 2, 3, answerTwo);
  const FunctionEntry* second = registry.find("ZZTWICE");
  // A pointer obtained before the second registration therefore shows the new handler and limits.
  EXPECT_EQ(first, second);  // replaced in place
  EXPECT_EQ(second->minArgs, 2);
  EXPECT_EQ(second->maxArgs, 3);
  WorkbookContext context(workbook, sheet1, 1, 1);
  // Called with no arguments although the minimum is 2; the handler still runs.
  EXPECT_EQ(registry.call("zztwice", {}, context), Value(2.0));
}

// The alias is resolved at lookup, so it may be registered before its target and starts working
// once the target exists.
TEST_F(Registry, AliasesReachTheirTarget) {
  registry.registerAlias("zzalias", "zztarget");
  EXPECT_EQ(registry.find("ZZALIAS"), nullptr);  // the target need not exist yet
  registry.registerFunction("ZZTARGET", 0, 0, answerOne);
  const FunctionEntry* target = registry.find("ZZTARGET");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(registry.find("zzAlias"), target);
}

// A thrown ErrorSignal keeps its own code, while another exception or a missing value becomes a
// Value error. An entry without a handler answers Name.
TEST_F(Registry, InvokeTurnsFailuresIntoErrors) {
  WorkbookContext context(workbook, sheet1, 1, 1);
  const struct {
    FunctionHandler handler;
    Value expected;
  } cases[] = {
      {throwsDivZero, ErrorCode::DivZero},
      {throwsOutOfRange, ErrorCode::Value},
      {answersMissing, ErrorCode::Value},
      {nullptr, ErrorCode::Name},
  };
  for (const auto& c : cases) {
    FunctionEntry entry;
    entry.name = "ZZ";
    entry.handler = c.handler;
    EXPECT_EQ(FunctionRegistry::invoke(entry, {}, context), c.expected);
  }
}

// The same formula text is evaluated after each change, so a function remembered from an earlier
// evaluation would give the old answer.
TEST_F(Registry, EvaluationSeesLaterRegistrations) {
  EXPECT_EQ(eval("=ZZLATE()"), Value(ErrorCode::Name));
  registry.registerFunction("ZZLATE", 0, 0, answerOne);
  EXPECT_EQ(eval("=ZZLATE()"), Value(1.0));
  registry.registerFunction("ZZLATE", 0, 0, answerTwo);
  EXPECT_EQ(eval("=ZZLATE()"), Value(2.0));
  registry.registerAlias("ZZLATER", "ZZLATE");
  EXPECT_EQ(eval("=ZZLATER()"), Value(2.0));
}

TEST_F(Registry, ArityIsNotEnforced) {
  registry.registerFunction("ZZCOUNT", 2, 2, countsArguments);
  EXPECT_EQ(eval("=ZZCOUNT()"), Value(0.0));
  EXPECT_EQ(eval("=ZZCOUNT(1;2;3;4)"), Value(4.0));
  // The omitted middle argument still takes a place, so the handler receives three.
  EXPECT_EQ(eval("=ZZCOUNT(1;;3)"), Value(3.0));
}

}  // namespace
}  // namespace brivane::formula
