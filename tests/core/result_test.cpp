/*
 * Checks Result<T>, which holds either a value at index 0 or a message at index 1. Each test
 * builds a result through success() or failure() and reads it back; the first, second and last
 * also ask for the alternative not held, which must throw std::bad_variant_access.
 */
#include "core/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>

namespace brivane::core {
namespace {

TEST(Result, SuccessHoldsTheValue) {
  auto r = Result<int>::success(7);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.index(), 0u);
  EXPECT_EQ(r.value(), 7);
  EXPECT_THROW((void)r.message(), std::bad_variant_access);
}

TEST(Result, FailureHoldsTheMessageUnchanged) {
  auto r = Result<int>::failure("El libro no es válido");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.index(), 1u);
  EXPECT_EQ(r.message(), "El libro no es válido");
  EXPECT_THROW((void)r.value(), std::bad_variant_access);
}

// With T = std::string both alternatives have the same type, so only the index can tell a value
// from a message.
TEST(Result, StringValueAndStringMessageStayApart) {
  auto good = Result<std::string>::success("texto");
  auto bad = Result<std::string>::failure("fallo");
  EXPECT_TRUE(good.ok());
  EXPECT_EQ(good.value(), "texto");
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.message(), "fallo");
}

// A unique_ptr cannot be copied, so value() on an rvalue has to hand the pointer itself over.
TEST(Result, MovesOutMoveOnlyValues) {
  auto r = Result<std::unique_ptr<int>>::success(std::make_unique<int>(3));
  std::unique_ptr<int> taken = std::move(r).value();
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, 3);

  auto failed = Result<std::unique_ptr<int>>::failure("sin valor");
  // Passing a failure on as a failure of another result type.
  auto passed = Result<double>::failure(std::move(failed).message());
  EXPECT_EQ(passed.message(), "sin valor");
}

TEST(Result, VoidResult) {
  auto good = Result<void>::success();
  auto bad = Result<void>::failure("No existe la hoja");
  EXPECT_TRUE(good.ok());
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.message(), "No existe la hoja");
  EXPECT_THROW((void)good.message(), std::bad_variant_access);
}

}  // namespace
}  // namespace brivane::core
