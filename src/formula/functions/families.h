// The function library's hand-over to the formula layer below it, which cannot name the library: every
// program calls it once at its entry, before it reads any formula.
#pragma once

namespace brivane::formula {

// Gives the formula layer the library's families, in registration order.
void installBuiltinFunctions();

}  // namespace brivane::formula
