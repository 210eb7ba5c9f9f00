// The formula parser: tokens to a tree of Nodes by recursive descent with precedence climbing, or one
// Spanish error message with its position. Nesting and tree height are bounded, so no walk over a
// parsed tree can run out of stack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formula/node.h"
#include "formula/tokenizer.h"

namespace brivane::formula {

using ParseResult = std::variant<Node, std::string>;

inline constexpr int kMaxFormulaNesting = 128;
inline constexpr int kMaxFormulaHeight = 1024;

// Why a text did not parse: a fault of its syntax, or nesting beyond the limits above.
enum class ParseFailure : std::uint8_t { Syntax, TooNested };

// The text is the formula without its leading "=". Time and memory grow linearly with the text, and
// beyond the tree only with the nesting the limits allow. On failure, `failure` (when given) tells why.
ParseResult parseFormula(std::string_view text, FormulaLocale locale, ParseFailure* failure = nullptr);

// A reference as a formula writes it: the sheet name (absent for the formula's own sheet) and the
// rectangle; a single cell is (row, col, row, col).
struct WrittenReference {
  std::optional<std::string> sheet;
  std::int32_t r1 = 1;
  std::int32_t c1 = 1;
  std::int32_t r2 = 1;
  std::int32_t c2 = 1;

  friend bool operator==(const WrittenReference&, const WrittenReference&) = default;
};

// The cell and range references of a tree in left-to-right order; names are not expanded, and array
// constants and literals contribute nothing.
std::vector<WrittenReference> referencesOf(const Node& node);

}  // namespace brivane::formula
