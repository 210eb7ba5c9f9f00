// The outcome of an operation that can fail for expected reasons: a value, or a message for the user.
// Readers, parsers and writers return it instead of throwing.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace brivane::core {

// Alternative 0 holds the value (std::monostate for Result<void>), alternative 1 the message.
// Reading the alternative that is not held throws std::bad_variant_access.
template <class T>
class Result {
 public:
  using ValueType = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  static Result success(ValueType value)
    requires(!std::is_void_v<T>)
  {
    return Result(std::in_place_index<0>, std::move(value));
  }
  static Result success()
    requires std::is_void_v<T>
  {
    return Result(std::in_place_index<0>, std::monostate{});
  }
  static Result failure(std::string message) { return Result(std::in_place_index<1>, std::move(message)); }

  bool ok() const noexcept { return state_.index() == 0; }
  std::size_t index() const noexcept { return state_.index(); }

  ValueType& value() &
    requires(!std::is_void_v<T>)
  {
    return std::get<0>(state_);
  }
  const ValueType& value() const&
    requires(!std::is_void_v<T>)
  {
    return std::get<0>(state_);
  }
  ValueType&& value() &&
    requires(!std::is_void_v<T>)
  {
    return std::get<0>(std::move(state_));
  }

  const std::string& message() const& { return std::get<1>(state_); }
  std::string&& message() && { return std::get<1>(std::move(state_)); }

 private:
  template <std::size_t I, class U>
  Result(std::in_place_index_t<I> tag, U&& content) : state_(tag, std::forward<U>(content)) {}

  std::variant<ValueType, std::string> state_;
};

}  // namespace brivane::core
