// The number text that function arguments and defined names accept, wider than the operators' own.
#pragma once

#include <optional>
#include <string_view>

namespace brivane::formula {

// Spanish style ("1.234,5", "12,5", "50%") with the dot-decimal form ("1.5", ".5E2") as alternative.
std::optional<double> parseNumberText(std::string_view text);

}  // namespace brivane::formula
