// Which written references of a formula supply only a position, a size or a sheet to the function they
// are passed to (ROW(A2), ROWS(A:A), CELL("fila"; A8)): such a reference reads no cell, so it is no
// dependency, and a formula that names its own cell that way is not circular.
#pragma once

#include <cstddef>

#include "formula/builtin_function.h"
#include "formula/node.h"

namespace brivane::formula {

// Whether the argument at index of the call is passed for its position only, by the flags of the called
// function (its row's flags). What that spares is the reference written as that argument, or the
// reference a call there answers (ROW(INDIRECT("A2"))); references inside a computed argument are read
// as any other.
bool suppliesOnlyPosition(const Node& call, FunctionFlags flags, std::size_t index);

}  // namespace brivane::formula
