// The two-way results of the coercions: a value or the ErrorCode that stopped the conversion. Reading
// the alternative that is not held throws std::bad_variant_access.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "formula/value.h"

namespace brivane::formula {

template <class T>
class OrError {
 public:
  OrError(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  OrError(ErrorCode code) : state_(std::in_place_index<1>, code) {}

  bool ok() const noexcept { return state_.index() == 0; }
  bool isError() const noexcept { return state_.index() == 1; }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  ErrorCode error() const { return std::get<1>(state_); }

 private:
  std::variant<T, ErrorCode> state_;
};

using NumberResult = OrError<double>;
using TextResult = OrError<std::string>;
using BoolResult = OrError<bool>;
// Never holds a Range.
using ScalarResult = OrError<Value>;
using NumberList = OrError<std::vector<double>>;

}  // namespace brivane::formula
